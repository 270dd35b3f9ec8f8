// The screen model's writing, wrapping, scrolling and clearing rules.
#include "console/screen/screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace colordemo {
namespace {

// Columns count from 1 and the result is a whole row of kColumns characters, trailing blanks
// included, so callers compare only a prefix of it.
std::string RowText(const Screen& s, int row) {
  std::string text;
  for (int c = 1; c <= kColumns; ++c) text += static_cast<char>(s.At(row, c).ch);
  return text;
}

// FAIL() returns from this helper only, so a call that does not throw is recorded as a failure and
// the calling test carries on. An exception of another type passes through to the test.
void ExpectFatal5(const std::function<void()>& call) {
  try {
    call();
    FAIL() << "no fatal error";
  } catch (const FatalError& e) {
    EXPECT_EQ(e.Number(), 5);
    EXPECT_STREQ(e.what(), "Illegal function call");
  }
}

TEST(Screen, SetTextModeKeepsEverythingOnAColourTextTerminal) {
  Screen s;
  s.SetColor(3, 1);
  s.Locate(5, 7);
  s.PutText("abc");
  Screen before = s;
  s.SetTextMode();
  EXPECT_EQ(s, before);
}

TEST(Screen, SetTextModeSwitchesATerminalThatCannotShowText) {
  Screen s;
  // The cursor starts away from the top left, so its return to 1,1 below can only come from the
  // mode switch.
  s.AdoptTerminal(10, 10, /*inTextMode=*/false);
  s.SetTextMode();
  EXPECT_EQ(s.At(10, 10), Cell{});
  EXPECT_EQ(s.CursorRow(), 1);
  EXPECT_EQ(s.CursorColumn(), 1);
  EXPECT_EQ(s.Foreground(), 7);
}

TEST(Screen, ClearScreenBlanksAllCellsInTheCurrentColour) {
  Screen s;
  s.SetColor(1, 7);
  // The far corner makes the cursor's move to 1,1 visible; ClearScreen must both fill and home.
  s.Locate(25, 80);
  s.ClearScreen();
  Cell blank{' ', 1, 7, false};
  for (int r = 1; r <= kRows; ++r) {
    for (int c = 1; c <= kColumns; ++c) ASSERT_EQ(s.At(r, c), blank) << r << "," << c;
  }
  EXPECT_EQ(s.CursorRow(), 1);
  EXPECT_EQ(s.CursorColumn(), 1);
}

TEST(Screen, ColourCodesBecomeCellColours) {
  Screen s;
  // Foreground codes from 16 up carry a flag: 20 is 16 + 4, so the cell gets colour 4 and its last
  // member is true.
  s.SetColor(20, 3);
  s.PutText("x");
  EXPECT_EQ(s.At(1, 1), (Cell{'x', 4, 3, true}));
  // 11 - 8 gives background 3, and a foreground below 16 leaves the flag false.
  s.SetColor(5, 11);  // backgrounds 8-15 show as 0-7
  s.PutText("y");
  EXPECT_EQ(s.At(1, 2), (Cell{'y', 5, 3, false}));
}

TEST(Screen, OutOfRangeArgumentsFailAndChangeNothing) {
  Screen s;
  s.SetColor(2, 3);
  s.Locate(4, 5);
  // Every rejected call below must leave this state whole. Locate(5, 0) has a valid row, so
  // storing the row before checking the column would show up as a difference at the end.
  Screen before = s;
  ExpectFatal5([&] { s.SetColor(32, 0); });
  ExpectFatal5([&] { s.SetColor(0, 16); });
  ExpectFatal5([&] { s.SetColor(-1, 0); });
  // Either argument may be omitted alone, but omitting both is an error.
  ExpectFatal5([&] { s.SetColor(std::nullopt, std::nullopt); });
  ExpectFatal5([&] { s.Locate(26, 1); });
  ExpectFatal5([&] { s.Locate(0, 5); });
  ExpectFatal5([&] { s.Locate(5, 0); });
  ExpectFatal5([&] { s.Locate(5, 81); });
  ExpectFatal5([&] { s.Locate(std::nullopt, 300); });
  EXPECT_EQ(s, before);
}

TEST(Screen, OmittedArgumentsKeepTheirValue) {
  Screen s;
  s.Locate(25, 80);
  EXPECT_EQ(s.CursorRow(), 25);
  s.Locate(7, 1);
  s.Locate(std::nullopt, 30);
  EXPECT_EQ(s.CursorRow(), 7);
  EXPECT_EQ(s.CursorColumn(), 30);
  s.Locate(9, std::nullopt);
  EXPECT_EQ(s.CursorColumn(), 30);
  s.SetColor(std::nullopt, 2);
  s.SetColor(12, std::nullopt);
  EXPECT_EQ(s.Foreground(), 12);
  EXPECT_EQ(s.Background(), 2);
}

// Rows and columns count from 1. An endColumn of 81 means the row is full and the cursor waits
// past its last cell.
struct WriteCase {
  const char* name;
  int row, column;
  std::size_t length;
  int endRow, endColumn;      // cursor afterwards
  int firstRow, firstColumn;  // where the first byte went
};

// GoogleTest finds this overload by argument type and prints the case's name instead of its raw
// bytes.
void PrintTo(const WriteCase& c, std::ostream* out) {
  *out << c.name;
}

class WriteRules : public testing::TestWithParam<WriteCase> {};

TEST_P(WriteRules, PlacesTextAndCursor) {
  const WriteCase& w = GetParam();
  Screen s;
  s.Locate(w.row, w.column);
  s.PutText(std::string(w.length, 'x'));
  EXPECT_EQ(s.CursorRow(), w.endRow);
  EXPECT_EQ(s.CursorColumn(), w.endColumn);
  EXPECT_EQ(s.At(w.firstRow, w.firstColumn).ch, 'x');
  // A blank on the left shows that the text did not start earlier. Column 1 has no left neighbour
  // to look at.
  if (w.firstColumn > 1) {
    EXPECT_EQ(s.At(w.firstRow, w.firstColumn - 1).ch, ' ');
  }
}

// Text that does not fit in the rest of its row starts on a new one, unless it already begins in
// column 1. Six bytes from column 75 end exactly at 80; from 76 they would reach 81, so they move
// to row 4 and leave the cursor at column 7. 200 bytes from column 1 fill two rows and 40 cells of
// a third, ending at column 41. From row 24 the new row comes from a scroll, so the row number
// stays 24.
INSTANTIATE_TEST_SUITE_P(
    Cases, WriteRules,
    testing::Values(WriteCase{"FillsRowLeavesCursorPastEnd", 1, 1, 80, 1, 81, 1, 1},
                    WriteCase{"FitsAtColumn75", 3, 75, 6, 3, 81, 3, 75},
                    WriteCase{"TooLongAtColumn76StartsNewRow", 3, 76, 6, 4, 7, 4, 1},
                    WriteCase{"HundredBytesWrap", 1, 1, 100, 2, 21, 1, 1},
                    WriteCase{"LongTextFromColumn1Wraps", 5, 1, 200, 7, 41, 5, 1},
                    WriteCase{"NewRowFromRow24Scrolls", 24, 70, 20, 24, 21, 24, 1}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(Screen, AfterColumn80TheNextByteGoesToTheNextRowAndALineBreakIsSingle) {
  Screen s;
  s.PutText(std::string(80, 'a'));
  // The copy keeps the cursor at column 81, so both ways of going on start from the same full row.
  // The line break must end on row 2, not skip to row 3.
  Screen copy = s;
  s.PutText("b");
  EXPECT_EQ(s.At(2, 1).ch, 'b');
  copy.PutLine("");
  EXPECT_EQ(copy.CursorRow(), 2);
  EXPECT_EQ(copy.CursorColumn(), 1);
}

TEST(Screen, EmptyTextChangesNothingEvenPastTheEnd) {
  Screen s;
  s.PutText(std::string(80, 'a'));
  Screen before = s;
  // The wrap that is due at column 81 belongs to the next byte, so a write without bytes must not
  // trigger it.
  s.PutText("");
  EXPECT_EQ(s, before);
}

TEST(Screen, LineBreakOnRows24And25ScrollsTheTextAreaOnly) {
  for (int row : {24, 25}) {
    Screen s;
    for (int r = 1; r <= kRows; ++r) {
      s.Locate(r, 1);
      s.PutText("row" + std::to_string(r));
    }
    // Set after the rows are written, so the blank row 24 shows that a scroll fills with the
    // current colour, not that of the old text.
    s.SetColor(7, 2);
    s.Locate(row, 10);
    s.PutLine("");
    // One scroll moves row 2 to row 1 and row 24 to row 23, while row 25 stays. Starting on row 24
    // or 25 gives the same result.
    EXPECT_EQ(RowText(s, 1).substr(0, 4), "row2") << row;
    EXPECT_EQ(RowText(s, 23).substr(0, 5), "row24") << row;
    EXPECT_EQ(s.At(24, 1), (Cell{' ', 7, 2, false})) << row;
    EXPECT_EQ(RowText(s, 25).substr(0, 5), "row25") << row;
    EXPECT_EQ(s.CursorRow(), 24);
    EXPECT_EQ(s.CursorColumn(), 1);
    EXPECT_EQ(s.Changes().Scrolls(), 1u);
  }
}

TEST(Screen, ACursorFoundOnTheBottomRowScrollsAtTheFirstOperation) {
  Screen s;
  // The cursor is reported on row 24 at once, but the scroll stays pending until the first
  // operation, even one that writes nothing, and happens only once.
  s.AdoptTerminal(25, 5, true);
  EXPECT_EQ(s.CursorRow(), 24);
  EXPECT_EQ(s.Changes().Scrolls(), 0u);
  s.SetColor(7, 0);
  EXPECT_EQ(s.Changes().Scrolls(), 1u);
  s.PutText("x");
  EXPECT_EQ(s.Changes().Scrolls(), 1u);
}

TEST(Screen, EqualScreensShowTheSameWhateverTheirHistory) {
  Screen drawn;
  drawn.Locate(3, 1);
  drawn.PutText("x");
  drawn.Locate(3, 1);
  // Overwriting with a blank restores the cell but has moved the row's version. Equality therefore
  // covers cells and cursor, not versions.
  drawn.PutText(" ");
  drawn.Locate(1, 1);
  Screen fresh;
  EXPECT_EQ(drawn, fresh);
  EXPECT_NE(drawn.Changes().RowVersion(3), fresh.Changes().RowVersion(3));
  fresh.Locate(1, 2);
  EXPECT_NE(drawn, fresh);
  // With the cursor of the other screen put back to 1,1, this cell is the only difference left.
  drawn.Set(1, 2, Cell{'y'});
  fresh.Locate(1, 1);
  EXPECT_NE(drawn, fresh);
}

// A renderer looks again only at rows whose version moved: a write must move
// it, a read must not.
TEST(Screen, OnlyWritesMoveTheVersionOfTheirRow) {
  Screen s;
  auto versions = [&s] {
    std::vector<std::uint32_t> v;
    for (int r = 1; r <= kRows; ++r) v.push_back(s.Changes().RowVersion(r));
    return v;
  };
  auto before = versions();
  for (int r = 1; r <= kRows; ++r) (void)s.At(r, 1);
  EXPECT_EQ(versions(), before);
  s.Set(7, 80, Cell{'z'});
  auto after = versions();
  // Checks both directions at once: row 7 must have a new version and every other row its old one.
  // Rows count from 1, the vector from 0.
  for (int r = 1; r <= kRows; ++r) EXPECT_EQ(after[r - 1] != before[r - 1], r == 7) << r;
  EXPECT_EQ(s.At(7, 80), Cell{'z'});
}

TEST(Screen, ChangesRecordClearsScrollsAndForeignCells) {
  Screen s;
  s.AdoptTerminal(5, 5, true);
  EXPECT_TRUE(s.Changes().MayHaveForeignCells());
  s.SetColor(2, 5);
  s.ClearScreen();
  EXPECT_FALSE(s.Changes().MayHaveForeignCells());
  EXPECT_EQ(s.Changes().Clears(), 1u);
  EXPECT_EQ(s.Changes().ClearCell(), (Cell{' ', 2, 5, false}));
  // Both versions are read after the clear, so a later difference comes from the line break alone.
  std::uint32_t bottom = s.Changes().RowVersion(kRows);
  std::uint32_t top = s.Changes().RowVersion(1);
  s.Locate(kTextAreaRows, 1);
  s.LineBreak();
  EXPECT_EQ(s.Changes().Scrolls(), 1u);
  EXPECT_NE(s.Changes().RowVersion(1), top);
  EXPECT_EQ(s.Changes().RowVersion(kRows), bottom);  // the bottom row never scrolls
}

}  // namespace
}  // namespace colordemo
