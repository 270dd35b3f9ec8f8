// The console's output played onto console cells: what each sequence does
// to the cells, the answers and the looks asked for.
#include "console/terminal/cell_console.h"

#include <gtest/gtest.h>

#include <string>

namespace colordemo {
namespace {

std::string RowText(const CellConsole& cells, int row) {
  std::string text;
  for (int c = 1; c <= cells.Columns(); ++c) {
    text += static_cast<char>(cells.At(row, c).ch < 0x80 ? cells.At(row, c).ch : '?');
  }
  return text;
}

CellConsole Blank(int rows = 4, int columns = 10) {
  return CellConsole(rows, columns, {}, 0x07);
}

TEST(CellConsole, TextInTheSgrColoursAsAttributes) {
  CellConsole cells = Blank();
  // SGR's colour numbers are the ANSI ones: red (1) is the PC's 4.
  cells.Feed("\x1b[2;3H\x1b[31;44mab\x1b[97;40mc\x1b[0md\x1b[7me");
  EXPECT_EQ(RowText(cells, 2), "  abcde   ");
  EXPECT_EQ(cells.At(2, 3).attributes, 0x14);  // red on blue
  EXPECT_EQ(cells.At(2, 5).attributes, 0x0F);  // bright white on black
  EXPECT_EQ(cells.At(2, 6).attributes, 0x07);  // the console's default
  EXPECT_EQ(cells.At(2, 7).attributes, 0x70);  // reversed
  EXPECT_EQ(cells.At(1, 1).attributes, 0x07);
  EXPECT_EQ(cells.TakeChangedRows(), (std::pair{2, 2}));
  EXPECT_EQ(cells.TakeChangedRows(), std::nullopt);
}

TEST(CellConsole, UnicodeGlyphsAndSequencesSplitAcrossWrites) {
  CellConsole cells = Blank();
  const std::string bytes = "\x1b[1;2H\x1b[93m\u2554\u2550\x1b[1;9H\u2557";
  for (char c : bytes) cells.Feed(std::string(1, c));
  EXPECT_EQ(cells.At(1, 2).ch, u'\u2554');
  EXPECT_EQ(cells.At(1, 3).ch, u'\u2550');
  EXPECT_EQ(cells.At(1, 9).ch, u'\u2557');
  EXPECT_EQ(cells.At(1, 9).attributes, 0x0E);  // yellow
}

TEST(CellConsole, ErasesInThePensBackground) {
  CellConsole cells = Blank(3, 6);
  cells.Feed("abcdef\r\nghijkl\r\nmnopqr");
  cells.Feed("\x1b[2;3H\x1b[44m\x1b[K");
  EXPECT_EQ(RowText(cells, 2), "gh    ");
  EXPECT_EQ(cells.At(2, 3).attributes, 0x17);
  cells.Feed("\x1b[1;4H\x1b[1K\x1b[3;2H\x1b[2X");
  EXPECT_EQ(RowText(cells, 1), "    ef");
  EXPECT_EQ(RowText(cells, 3), "m  pqr");
  cells.Feed("\x1b[2J");
  for (int r = 1; r <= 3; ++r) EXPECT_EQ(RowText(cells, r), "      ");
}

TEST(CellConsole, ShiftsScrollsAndWraps) {
  CellConsole cells = Blank(3, 6);
  cells.Feed("abcdef\x1b[1;2H\x1b[2P");
  EXPECT_EQ(RowText(cells, 1), "adef  ");
  cells.Feed("\x1b[1;2H\x1b[1@");
  EXPECT_EQ(RowText(cells, 1), "a def ");
  // A full row leaves the wrap pending; the next character starts the next row.
  cells.Feed("\x1b[2;1H123456");
  EXPECT_EQ(cells.CursorRow(), 2);
  cells.Feed("7");
  EXPECT_EQ(RowText(cells, 3), "7     ");
  // The scroll region moves only its own rows.
  cells.Feed("\x1b[2;3r\x1b[S");
  EXPECT_EQ(RowText(cells, 1), "a def ");
  EXPECT_EQ(RowText(cells, 2), "7     ");
  EXPECT_EQ(RowText(cells, 3), "      ");
  cells.Feed("\x1b[r\x1b[3;1H\n");  // a line feed on the last row scrolls the screen
  EXPECT_EQ(RowText(cells, 1), "7     ");
}

TEST(CellConsole, AnswersTheCursorPositionAndAttributesInOrder) {
  CellConsole cells = Blank();
  cells.Feed("\x1b[3;5H\x1b[6n\x1b[>0q\x1bP$q q\x1b\\\x1b]4;1;?\x1b\\\x1b[c");
  EXPECT_EQ(cells.TakeReplies(), "\x1b[3;5R\x1b[?1;0c");
  EXPECT_EQ(cells.TakeReplies(), "");
  EXPECT_EQ(RowText(cells, 3), "          ");  // the strings skipped whole
}

TEST(CellConsole, CursorLooks) {
  CellConsole cells = Blank();
  EXPECT_EQ(cells.CursorSize(), std::nullopt);
  const auto version = cells.LooksVersion();
  cells.Feed("\x1b[?25l\x1b[4 q");
  EXPECT_FALSE(cells.CursorVisible());
  EXPECT_EQ(cells.CursorSize(), 25);  // the underline
  cells.Feed("\x1b[2 q");
  EXPECT_EQ(cells.CursorSize(), 50);  // the PC's insert cursor, the lower half
  cells.Feed("\x1b[?25h\x1b[0 q");
  EXPECT_TRUE(cells.CursorVisible());
  EXPECT_EQ(cells.CursorSize(), std::nullopt);
  EXPECT_GT(cells.LooksVersion(), version);
}

TEST(CellConsole, ColourTableSetAndReset) {
  CellConsole cells = Blank();
  // ANSI 1 (red) is the PC's 4; ANSI 12 (bright blue) is the PC's 9.
  cells.Feed("\x1b]4;1;rgb:aa/00/00;12;rgb:55/55/ff\x1b\\\x1b]4;3;?\a");
  EXPECT_EQ(cells.ColourTable()[4], (Rgb{0xaa, 0, 0}));
  EXPECT_EQ(cells.ColourTable()[9], (Rgb{0x55, 0x55, 0xff}));
  EXPECT_EQ(cells.ColourTable()[6], std::nullopt);  // a query sets nothing
  cells.Feed("\x1b]104;1\a");
  EXPECT_EQ(cells.ColourTable()[4], std::nullopt);
  EXPECT_EQ(cells.ColourTable()[9], (Rgb{0x55, 0x55, 0xff}));
  cells.Feed("\x1b]104\x1b\\");
  EXPECT_EQ(cells.ColourTable()[9], std::nullopt);
}

TEST(CellConsole, TheAlternateScreenGivesBackTheMainOne) {
  CellConsole cells = Blank(2, 4);
  cells.Feed("ab\x1b[?1049h");
  EXPECT_TRUE(cells.AlternateScreen());
  EXPECT_EQ(RowText(cells, 1), "    ");
  cells.Feed("\x1b[2;1Hxyz\x1b[?1049l");
  EXPECT_FALSE(cells.AlternateScreen());
  EXPECT_EQ(RowText(cells, 1), "ab  ");
  EXPECT_EQ(RowText(cells, 2), "    ");
  EXPECT_EQ(cells.CursorColumn(), 3);
}

}  // namespace
}  // namespace colordemo
