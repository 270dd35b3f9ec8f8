// The modes the console switches and the bytes that switch them back.
#include "console/terminal_modes.h"

#include <gtest/gtest.h>

namespace colordemo {
namespace {

// The order comes from the mode, not from the calls: simply reversing the four Set calls would
// give <shape><pop><show><sync>. Modes with an empty enter sequence add nothing to Enter but are
// still undone by Leave.
TEST(TerminalModes, LeaveReplaysInReverseWhateverOrderTheyWereSet) {
  TerminalModes modes;
  modes.Set(Mode::kSynchronizedOutput, "", "<sync>");
  modes.Set(Mode::kHiddenCursor, "[hide]", "<show>");
  modes.Set(Mode::kKeyboardFlags, "[push]", "<pop>", Resend::kNever);
  modes.Set(Mode::kCursorShape, "", "<shape>");
  EXPECT_EQ(modes.Enter(), "[hide][push]");
  EXPECT_EQ(modes.EnterAgain(), "[hide]");  // a second push would stack
  EXPECT_EQ(modes.Leave(), "<sync><pop><show><shape>");
  // Setting a mode again replaces its entry, so the empty leave sequence removes <pop>.
  modes.Set(Mode::kKeyboardFlags, "", "");
  EXPECT_EQ(modes.Leave(), "<sync><show><shape>");
}

TEST(TerminalModes, TheConsoleModesOnATerminalWithEverything) {
  TerminalModes modes = ConsoleModes(false, true, true);
  std::string enter = modes.Enter();
  EXPECT_TRUE(enter.starts_with("\x1b[?25l\x1b]4;0;rgb:00/00/00;1;rgb:aa/00/00;"));
  EXPECT_TRUE(enter.ends_with(";15;rgb:ff/ff/ff\x1b\\\x1b[1;24r\x1b[>27u"));
  // The keyboard push is the last 6 bytes of enter, and sending it again would stack a second
  // entry.
  EXPECT_EQ(modes.EnterAgain(), enter.substr(0, enter.size() - 6));
  EXPECT_EQ(modes.Leave(), "\x1b[?2026l\x1b[<u\x1b[r\x1b[0m\x1b]104\x1b\\\x1b[?25h");
}

// This form has one hex digit for the entry, six for the colour and no terminator: P1aa0000 sets
// entry 1 to aa0000, and Pfffffff sets entry 15 to ffffff.
TEST(TerminalModes, TheLinuxConsoleHasItsOwnPaletteSequences) {
  TerminalModes modes = ConsoleModes(true, false, false);
  std::string enter = modes.Enter();
  EXPECT_TRUE(enter.starts_with("\x1b[?25l\x1b]P0000000\x1b]P1aa0000\x1b]P200aa00"));
  EXPECT_NE(enter.find("\x1b]Pfffffff\x1b[1;24r"), std::string::npos);
  EXPECT_EQ(enter.find("\x1b]4"), std::string::npos);
  EXPECT_EQ(modes.Leave(), "\x1b[r\x1b[0m\x1b]R\x1b[?25h");
}

// A known shape is put back as reported, an unknown one becomes 0, the default. The Linux console
// gets its own sequence, whatever shape was reported.
TEST(TerminalModes, TheCursorShapeGoesBackAsFound) {
  EXPECT_EQ(CursorShapeRestore(false, "4"), "\x1b[4 q");
  EXPECT_EQ(CursorShapeRestore(false, std::nullopt), "\x1b[0 q");
  EXPECT_EQ(CursorShapeRestore(true, "4"), "\x1b[?0c");
}

}  // namespace
}  // namespace colordemo
