// The chooser's real output played onto console cells shows what an
// independent terminal emulator shows, cell for cell.
#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "console/terminal/cell_console.h"
#include "support/chooser_args.h"
#include "support/console_fixture.h"
#include "support/emulator.h"

namespace colordemo::test_support {
namespace {

class CellConsoleMatchesEmulator : public ConsoleFixture {
 protected:
  CellConsoleMatchesEmulator() : ConsoleFixture(Interactive()) {}
};

TEST_F(CellConsoleMatchesEmulator, ChooserWalkCellForCell) {
  for (const char* key : {"\x1b[C", "\x1b[C", "\x1b[B", "\x1b[F", "\x1b[6~", "\t", "\x1b[D"}) {
    terminal.TypeAfter(std::chrono::milliseconds(200), key);
  }
  terminal.CloseInput();
  // A terminal that reports its palette and takes ours: the colours go as
  // the palette's indexes, which the cell console reads.
  terminal.AnswerQueries(1, 1, "\x1b]4;1;rgb:cdcd/0000/0000\a", "\x1b]4;1;rgb:aaaa/0000/0000\a");
  Start();
  ChooserArgs args;
  try {
    PickColorWith(args);
  } catch (const ProgramEnd&) {
  }
  const std::string& output = terminal.Output();
  ASSERT_GT(output.size(), 1000u);

  Emulator emulator;
  emulator.Feed(output);
  // Fed in pieces cut anywhere, as writes may cut it.
  CellConsole cells(kRows, kColumns, {}, 0x07);
  std::mt19937 random(7);
  for (std::size_t at = 0; at < output.size();) {
    const std::size_t length = std::uniform_int_distribution<std::size_t>(1, 300)(random);
    cells.Feed(std::string_view(output).substr(at, length));
    at += length;
  }
  std::ostringstream differences;
  int count = 0;
  for (int r = 1; r <= kRows; ++r) {
    for (int c = 1; c <= kColumns; ++c) {
      const EmulatedCell want = emulator.At(r, c);
      const int fg = want.fg < 0 ? 7 : want.fg, bg = want.bg < 0 ? 0 : want.bg;
      const ConsoleCell got = cells.At(r, c);
      if (got.ch == want.ch && got.attributes == (fg | (bg << 4))) continue;
      if (++count <= 10) {
        differences << "row " << r << " col " << c << ": U+" << std::hex << int(got.ch) << " "
                    << got.attributes << ", want U+" << int(want.ch) << " " << (fg | (bg << 4))
                    << std::dec << "\n";
      }
    }
  }
  EXPECT_EQ(count, 0) << differences.str();
  EXPECT_EQ(cells.CursorRow(), emulator.CursorRow());
  EXPECT_EQ(cells.CursorColumn(), emulator.CursorColumn());
}

}  // namespace
}  // namespace colordemo::test_support
