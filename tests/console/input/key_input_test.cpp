// Key input with a clock the test moves by hand: the lone Esc, sequences
// split across reads, replies set aside, presses counted.
#include "console/input/key_input.h"

#include <gtest/gtest.h>

#include "support/key_strings.h"

namespace colordemo {
namespace {

using std::chrono::milliseconds;

using test_support::Ext;

class KeyInputTest : public testing::Test {
 protected:
  std::vector<std::string> Keys() {
    std::vector<std::string> keys;
    while (!input.Empty()) keys.push_back(input.Pop().keyString);
    return keys;
  }

  KeyInput input;
  KeyInput::TimePoint now{std::chrono::hours{1}};
};

TEST_F(KeyInputTest, ALoneEscIsEscOnceItsWaitIsOver) {
  input.Feed("\x1b", now);
  EXPECT_TRUE(input.Empty());
  ASSERT_TRUE(input.WakeAt());
  EXPECT_EQ(*input.WakeAt(), now + KeyInput::kEscTimeout);
  input.Update(now + KeyInput::kEscTimeout - milliseconds{1});
  EXPECT_TRUE(input.Empty());
  input.Update(now + KeyInput::kEscTimeout);
  EXPECT_EQ(Keys(), std::vector<std::string>{"\x1b"});
  EXPECT_FALSE(input.WakeAt());
  EXPECT_EQ(input.KeyPresses(), 1u);
}

TEST_F(KeyInputTest, ASequenceSplitAcrossReadsInTimeIsOneKey) {
  input.Feed("\x1b", now);
  input.Feed("[", now + milliseconds{20});
  // Each piece starts the wait again: 40 ms after the ESC is still in time.
  input.Feed("1;5", now + milliseconds{40});
  input.Feed("C", now + milliseconds{60});
  EXPECT_EQ(Keys(), std::vector<std::string>{Ext(116)});  // Ctrl+Right
  EXPECT_FALSE(input.WakeAt());
}

TEST_F(KeyInputTest, BytesAfterADecidedEscStartAfresh) {
  input.Feed("\x1b", now);
  input.Update(now + milliseconds{30});
  // Decided before "[A" came: Esc, then '[' and 'A' as typed, not Up.
  input.Feed("[A", now + milliseconds{31});
  EXPECT_EQ(Keys(), (std::vector<std::string>{"\x1b", "[", "A"}));
}

TEST_F(KeyInputTest, TheEndOfInputDecidesWhatIsPending) {
  input.Feed("a\x1b", now);
  EXPECT_EQ(Keys(), std::vector<std::string>{"a"});
  EXPECT_FALSE(input.Exhausted());
  input.EndOfInput();
  EXPECT_TRUE(input.InputEnded());
  EXPECT_EQ(Keys(), std::vector<std::string>{"\x1b"});
  EXPECT_TRUE(input.Exhausted());
}

TEST_F(KeyInputTest, RepliesAreSetAsideWheneverTheyCome) {
  input.ExpectReplies(true);
  input.Feed("x\x1b[3;7R\x1b[?62cy", now);
  EXPECT_EQ(Keys(), (std::vector<std::string>{"x", "y"}));
  std::vector<Keystroke> replies = input.TakeReplies();
  ASSERT_EQ(replies.size(), 2u);
  EXPECT_EQ(replies[0].event, KeyEvent::kReply);
  EXPECT_EQ(replies[0].reply, (Reply{ReplyKind::kCursorPosition, {3, 7}, {}}));
  EXPECT_EQ(replies[1].keyString, "\x1b[?62c");
  EXPECT_TRUE(input.TakeReplies().empty());

  // Afterwards a late attributes reply is still no key; the cursor's
  // report is in, so its shape is F3 with Ctrl.
  input.ExpectReplies(false);
  input.Feed("\x1b[?62c\x1b[1;5R", now);
  replies = input.TakeReplies();
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0].reply.kind, ReplyKind::kDeviceAttributes);
  EXPECT_EQ(Keys(), std::vector<std::string>{Ext(96)});
}

TEST_F(KeyInputTest, RepliesThatComeAfterTheWaitAreStillRepliesNotKeys) {
  input.ExpectReplies(true);
  input.ExpectReplies(false);  // the wait ran out with nothing answered
  input.Feed("a\x1b]4;1;rgb:aaaa/0000/0000\a\x1bP1$r2 q\x1b\\\x1b[24;1Rb", now);
  // The cursor's report has come: Shift+F3 is a key again.
  input.Feed("\x1b[1;2R", now);
  EXPECT_EQ(Keys(), (std::vector<std::string>{"a", "b", Ext(86)}));
  std::vector<ReplyKind> kinds;
  for (const Keystroke& k : input.TakeReplies()) kinds.push_back(k.reply.kind);
  EXPECT_EQ(kinds, (std::vector<ReplyKind>{ReplyKind::kColour, ReplyKind::kStatusString,
                                           ReplyKind::kCursorPosition}));
}

TEST_F(KeyInputTest, AltWithTheKeyOfAStringIsThatKeyOnceNothingEndsTheString) {
  // Alt+] and Alt+P alone, and with keys typed after them in one read.
  // Alt+] has no PC code: a key press with an empty key string.
  const struct {
    std::string bytes;
    std::vector<std::string> keys;
  } cases[] = {
      {"\x1b]", {""}},
      {"\x1bP", {Ext(25)}},
  };
  for (const auto& c : cases) {
    KeyInput fresh;
    fresh.Feed(c.bytes, now);
    EXPECT_TRUE(fresh.Empty()) << testing::PrintToString(c.bytes);  // a reply may go on
    fresh.Update(now + KeyInput::kEscTimeout);
    std::vector<std::string> keys;
    while (!fresh.Empty()) keys.push_back(fresh.Pop().keyString);
    EXPECT_EQ(keys, c.keys) << testing::PrintToString(c.bytes);
    EXPECT_TRUE(fresh.TakeReplies().empty());
  }
  // Alt+] repeated: each ends at the next ESC with nothing in between.
  input.Feed("\x1b]\x1b]", now);
  input.Update(now + KeyInput::kEscTimeout);
  EXPECT_EQ(Keys(), (std::vector<std::string>{"", ""}));
}

// A terminal's parser frames a string until its terminator, however slowly
// the bytes come: with start-up's replies awaited or long after.
TEST_F(KeyInputTest, AStringSplitAcrossSlowReadsIsOneReply) {
  for (bool awaited : {true, false}) {
    KeyInput fresh;
    fresh.ExpectReplies(true);
    if (!awaited) fresh.ExpectReplies(false);
    fresh.Feed("\x1b]4;1;rgb:00", now);
    fresh.Update(now + milliseconds{40});
    fresh.Feed("00/0000/0000", now + milliseconds{40});
    fresh.Update(now + milliseconds{3000});
    fresh.Feed("\x1b\\ok", now + milliseconds{3000});
    fresh.Update(now + milliseconds{3100});
    std::vector<std::string> keys;
    while (!fresh.Empty()) keys.push_back(fresh.Pop().keyString);
    EXPECT_EQ(keys, (std::vector<std::string>{"o", "k"})) << awaited;
    std::vector<Keystroke> replies = fresh.TakeReplies();
    ASSERT_EQ(replies.size(), 1u) << awaited;
    EXPECT_EQ(replies[0].reply.text, "rgb:0000/0000/0000") << awaited;
  }
  // An ESC other than ST's ends it at once, and starts a key of its own.
  input.Feed("\x1b]a", now);
  input.Update(now + milliseconds{100});
  input.Feed("\x1b[C", now + milliseconds{100});
  EXPECT_EQ(Keys(), std::vector<std::string>{Ext(77)});
  EXPECT_EQ(input.TakeReplies().size(), 1u);
}

TEST_F(KeyInputTest, PressesAreCountedReleasesAreNot) {
  input.Feed("\x1b[57441;2u", now);    // Shift pressed alone: no key string
  input.Feed("\x1b[57441;1:3u", now);  // and let go
  input.Interrupt();
  EXPECT_EQ(input.KeyPresses(), 2u);
  EXPECT_EQ(input.Pop().event, KeyEvent::kModifier);
  EXPECT_EQ(input.Pop().event, KeyEvent::kBreak);
  EXPECT_TRUE(input.Empty());
  EXPECT_EQ(input.KeyPresses(), 2u);  // taking keys does not undo the count
}

TEST_F(KeyInputTest, MouseReportsAreQueuedButAreNoPresses) {
  input.Feed("\x1b[<0;3;4M", now);
  ASSERT_FALSE(input.Empty());
  Keystroke click = input.Pop();
  EXPECT_EQ(click.event, KeyEvent::kMouse);
  EXPECT_EQ(click.mouse.row, 4);
  EXPECT_EQ(input.KeyPresses(), 0u);
}

TEST_F(KeyInputTest, AnOverlongStringIsSkippedAcrossReadsUntilItsEnd) {
  input.ExpectReplies(true);
  input.Feed("\x1b]" + std::string(600, 'x'), now);
  input.Feed(std::string(100, 'x'), now + milliseconds{1});
  EXPECT_TRUE(Keys().empty());
  EXPECT_EQ(input.TakeReplies().size(), 1u);
  // Past the start-up answers its tail is still its tail, up to its end.
  input.ExpectReplies(false);
  input.Feed("ab", now + milliseconds{2});
  input.Update(now + milliseconds{500});
  EXPECT_TRUE(Keys().empty());
  input.Feed("\acd", now + milliseconds{600});
  EXPECT_EQ(Keys(), (std::vector<std::string>{"c", "d"}));
}

}  // namespace
}  // namespace colordemo
