// The start-up replies of real terminals, read into what the console uses.
#include "console/capabilities.h"

#include <gtest/gtest.h>

#include <ostream>

#include "support/emulator.h"

namespace colordemo {

// Readable in a failure message.
void PrintTo(const Capabilities& c, std::ostream* out) {
  *out << "{answered " << c.answered << ", cursor ";
  if (c.cursor) {
    *out << c.cursor->first << ";" << c.cursor->second;
  } else {
    *out << "none";
  }
  *out << ", kitty " << c.kittyKeyboard << ", synchronized " << c.synchronizedOutput << ", shape "
       << c.cursorShape.value_or("none") << "}";
}

namespace {

// Decodes `replies` in one go and folds each keystroke into the result in order. One that is no
// reply, such as a sequence taken for typed keys, fails the test but is still passed on, so the
// comparison runs too.
Capabilities Read(std::string_view replies) {
  DecodeOptions options;
  // The bytes are ambiguous: xterm sends ESC [ 1 ; 2 R for Shift+F3 too, and ESC P is also Alt
  // with P. These two options tell the decoder that replies are due.
  options.expectCursorReport = true;
  options.expectStringReply = true;
  Capabilities capabilities;
  for (const Keystroke& k : DecodeAll(replies, options)) {
    EXPECT_TRUE(k.event == KeyEvent::kReply || k.event == KeyEvent::kCursorReport)
        << testing::PrintToString(k.keyString);
    TakeReply(capabilities, k);
  }
  return capabilities;
}

// For a terminal that answered; one that did not is written as Capabilities{}.
Capabilities Expect(std::pair<int, int> cursor, bool kitty, bool synchronized,
                    std::optional<std::string> shape) {
  // Filled by position: kitty and synchronized are both bool, so swapping them would still
  // compile.
  return Capabilities{true, cursor, kitty, synchronized, std::move(shape)};
}

struct TerminalCase {
  const char* terminal;
  std::string replies;  // to StartUpQueries, in the order they come
  Capabilities want;
};

// For mode 2026 the second number decides: 1 and 2 count as synchronized output, 0 and 4 do not,
// and neither does no report. A cursor shape is the number before the final " q", so "2 q" gives
// "2".
TEST(Capabilities, RepliesOfRealTerminals) {
  const TerminalCase cases[] = {
      {"xterm 379",
       "\x1b[24;1R\x1bP1$r2 q\x1b\\\x1b[?2026;0$y\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c",
       Expect({24, 1}, false, false, "2")},
      {"kitty 0.26", "\x1b[3;5R\x1b[?0u\x1bP1$r2 q\x1b\\\x1b[?2026;2$y\x1b[?62;c",
       Expect({3, 5}, true, true, "2")},
      {"foot 1.13", "\x1b[10;1R\x1b[?0u\x1bP1$r6 q\x1b\\\x1b[?2026;2$y\x1b[?62;4;22c",
       Expect({10, 1}, true, true, "6")},
      {"alacritty 0.11", "\x1b[25;1R\x1b[?6c", Expect({25, 1}, false, false, std::nullopt)},
      {"tmux 3.3", "\x1b[7;1R\x1b[?1;2c", Expect({7, 1}, false, false, std::nullopt)},
      // Later tmux puts " q" ahead of the number as well, and sets the mode.
      {"tmux 3.7", "\x1b[7;1R\x1bP1$r q4 q\x1b\\\x1b[?2026;1$y\x1b[?1;2c",
       Expect({7, 1}, false, true, "4")},
      {"Linux console", "\x1b[25;1R\x1b[?6c", Expect({25, 1}, false, false, std::nullopt)},
      {"a terminal that does not know DECRQSS", "\x1b[1;1R\x1bP0$r\x1b\\\x1b[?1;2c",
       Expect({1, 1}, false, false, std::nullopt)},
      {"mode 2026 permanently reset", "\x1b[1;1R\x1b[?2026;4$y\x1b[?1;2c",
       Expect({1, 1}, false, false, std::nullopt)},
      {"no answer", "", Capabilities{}},
  };
  for (const TerminalCase& c : cases) {
    EXPECT_EQ(Read(c.replies), c.want) << c.terminal;
  }
}

// The queries make a round trip through an emulator, so the replies are its own and not written by
// hand. Its cursor starts at 1;1.
TEST(Capabilities, RepliesOfALiveLibvterm) {
  test_support::Emulator emulator;
  emulator.Feed(StartUpQueries(false));
  EXPECT_EQ(Read(emulator.TakeReplies()), Expect({1, 1}, false, false, "1"));
}

TEST(Capabilities, TheLinuxConsoleIsNotAskedForTheCursorShape) {
  // It has no DCS: the request would show as text.
  EXPECT_EQ(StartUpQueries(true).find("\x1bP"), std::string::npos);
  EXPECT_NE(StartUpQueries(false).find("\x1bP$q q\x1b\\"), std::string::npos);
  // Every terminal answers the attributes request: it comes last.
  EXPECT_TRUE(StartUpQueries(true).ends_with("\x1b[c"));
  EXPECT_TRUE(StartUpQueries(false).ends_with("\x1b[c"));
}

}  // namespace
}  // namespace colordemo
