// Blinking text as the console draws it, on the in-memory terminal's clock,
// read back through libvterm.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "console/console_state.h"
#include "support/emulator.h"
#include "support/memory_terminal.h"

namespace colordemo {
namespace {

using std::chrono::milliseconds;
using TimePoint = std::chrono::steady_clock::time_point;

// Every write with the time it was made, and every wait's timeout.
class ClockedTerminal : public MemoryTerminal {
 public:
  using MemoryTerminal::MemoryTerminal;
  void Write(std::string_view bytes) override {
    MemoryTerminal::Write(bytes);
    writes.push_back({Now(), std::string(bytes)});
  }
  void Wait(std::optional<milliseconds> timeout) override {
    waits.push_back(timeout);
    MemoryTerminal::Wait(timeout);
  }

  struct Timed {
    TimePoint at;
    std::string bytes;
  };
  std::vector<Timed> writes;
  std::vector<std::optional<milliseconds>> waits;
};

// Two blinking words on rows of their own, in two colours, beside still text.
void DrawBlinkingWords(Screen& screen) {
  screen.SetColor(20, 3);  // blinking red on cyan
  screen.Locate(3, 1);
  screen.PutText("AB");
  screen.SetColor(30, 1);  // blinking yellow on blue
  screen.Locate(10, 40);
  screen.PutText("CD");
  screen.SetColor(7, 0);
  screen.Locate(12, 1);
  screen.PutText("still");
}

enum class Phase { kShown, kHidden, kTorn };

// What the emulator shows of the two words; either must look as the screen
// holds it or as blanks in its background, and never blink by SGR 5.
Phase PhaseOf(const test_support::Emulator& emulator) {
  const struct {
    int row, column;
    char32_t ch;
    int fg, bg;
  } cells[] = {
      {3, 1, U'A', 4, 3}, {3, 2, U'B', 4, 3}, {10, 40, U'C', 14, 1}, {10, 41, U'D', 14, 1}};
  int shown = 0, hidden = 0;
  for (const auto& want : cells) {
    test_support::EmulatedCell got = emulator.At(want.row, want.column);
    if (got.blink || got.bg != want.bg) return Phase::kTorn;
    if (got.ch == want.ch && got.fg == want.fg) ++shown;
    if (got.ch == U' ') ++hidden;
  }
  if (shown == 4) return Phase::kShown;
  return hidden == 4 ? Phase::kHidden : Phase::kTorn;
}

TEST(ConsoleBlink, BlinkingTextTogglesEachHalfSecondAllInOnePhaseWithoutSgr5) {
  ClockedTerminal terminal;
  terminal.TypeAfter(milliseconds{2200}, "x");
  Console console(terminal);
  DrawBlinkingWords(console.MutableModel());
  console.WaitAnyKey();

  // Each write read back as it came: the first frame shows the words, and
  // each toggle after it flips both at once, on the half second.
  test_support::Emulator emulator;
  std::optional<TimePoint> first;
  std::vector<std::pair<milliseconds, Phase>> phases;
  for (const auto& write : terminal.writes) {
    emulator.Feed(write.bytes);
    if (emulator.RowText(12, 1, 5) != "still") continue;
    if (!first) first = write.at;
    phases.emplace_back(std::chrono::duration_cast<milliseconds>(write.at - *first),
                        PhaseOf(emulator));
  }
  // On the half second, give or take the wait's rounding up.
  ASSERT_EQ(phases.size(), 5u);
  for (std::size_t k = 0; k < phases.size(); ++k) {
    EXPECT_GE(phases[k].first, milliseconds{500} * k) << k;
    EXPECT_LE(phases[k].first, milliseconds{500} * k + milliseconds{1}) << k;
    EXPECT_EQ(phases[k].second, k % 2 == 0 ? Phase::kShown : Phase::kHidden) << k;
  }
  EXPECT_EQ(emulator.RowText(12, 1, 5), "still");
}

TEST(ConsoleBlink, WaitsEndForTheBlinkOnlyWhileBlinkingTextIsOnView) {
  ClockedTerminal terminal;
  terminal.TypeAfter(milliseconds{1200}, "x");
  terminal.TypeAfter(milliseconds{5000}, "y");
  Console console(terminal);
  Screen& screen = console.MutableModel();
  DrawBlinkingWords(screen);
  console.WaitAnyKey();
  for (const auto& timeout : terminal.waits) {
    ASSERT_TRUE(timeout.has_value());
    EXPECT_LE(*timeout, milliseconds{501});
  }
  // The blinking words overwritten: one wait until the key, no wake-ups.
  screen.SetColor(7, 0);
  screen.ClearScreen();
  screen.PutText("still");
  terminal.waits.clear();
  const std::size_t writes = terminal.writes.size();
  console.WaitAnyKey();
  EXPECT_EQ(terminal.waits, (std::vector<std::optional<milliseconds>>{std::nullopt}));
  EXPECT_EQ(terminal.writes.size(), writes + 1);  // the cleared screen
}

TEST(ConsoleBlink, AtTheEndBlinkingTextStaysInItsColours) {
  ClockedTerminal terminal;
  terminal.TypeAfter(milliseconds{700}, "x");  // in the hidden half
  Console console(terminal);
  DrawBlinkingWords(console.MutableModel());
  console.WaitAnyKey();
  test_support::Emulator emulator;
  emulator.Feed(terminal.Output());
  ASSERT_EQ(PhaseOf(emulator), Phase::kHidden);
  const std::size_t before = terminal.Output().size();
  console.HandBack();
  emulator.Feed(terminal.Output().substr(before));
  EXPECT_EQ(PhaseOf(emulator), Phase::kShown);
}

// A signal cannot wait for the next frame: while the text is hidden, the
// bytes that show it again are where the signal path finds them, as the
// screen stands.
TEST(ConsoleBlink, WhileHiddenTheSignalPathHoldsWhatShowsTheTextAgain) {
  ClockedTerminal terminal;
  terminal.TypeAfter(milliseconds{700}, "x");  // in the hidden half
  terminal.TypeAfter(milliseconds{100}, "y");  // still in it
  terminal.TypeAfter(milliseconds{400}, "z");  // shown again
  Console console(terminal);
  Screen& screen = console.MutableModel();
  DrawBlinkingWords(screen);
  console.WaitAnyKey();
  test_support::Emulator emulator;
  emulator.Feed(terminal.Output());
  ASSERT_EQ(PhaseOf(emulator), Phase::kHidden);
  test_support::Emulator revealed;
  revealed.Feed(terminal.Output() + terminal.Reveal());
  EXPECT_EQ(PhaseOf(revealed), Phase::kShown);
  EXPECT_FALSE(revealed.At(3, 3).blink);

  // Changed while hidden: what shows it follows.
  screen.SetColor(17, 2);  // blinking blue on green
  screen.Locate(3, 1);
  screen.PutText("EF");
  console.WaitAnyKey();
  emulator.Feed(terminal.Output());
  revealed.Feed(terminal.Output() + terminal.Reveal());
  EXPECT_EQ(revealed.RowText(3, 1, 2), "EF");
  EXPECT_EQ(revealed.At(3, 2).fg, 1);
  EXPECT_EQ(revealed.At(3, 2).bg, 2);
  EXPECT_EQ(revealed.RowText(10, 40, 41), "CD");

  console.WaitAnyKey();
  EXPECT_EQ(terminal.Reveal(), "");
}

TEST(ConsoleBlink, TextTooLongToShowAgainFromASignalIsNeverHidden) {
  ClockedTerminal terminal;
  terminal.HoldRevealUpTo(8);
  terminal.TypeAfter(milliseconds{2200}, "x");
  Console console(terminal);
  DrawBlinkingWords(console.MutableModel());
  console.WaitAnyKey();
  test_support::Emulator emulator;
  for (const auto& write : terminal.writes) {
    emulator.Feed(write.bytes);
    if (emulator.RowText(12, 1, 5) == "still") {
      EXPECT_EQ(PhaseOf(emulator), Phase::kShown);
    }
  }
  EXPECT_EQ(emulator.RowText(12, 1, 5), "still");
  EXPECT_EQ(terminal.Reveal(), "");
}

TEST(ConsoleBlink, TheTerminalsBlinkOrNoneOnRequest) {
  const struct {
    BlinkStyle style;
    bool sgr5;
  } cases[] = {{BlinkStyle::kTerminal, true}, {BlinkStyle::kNone, false}};
  for (const auto& c : cases) {
    ClockedTerminal terminal;
    terminal.TypeAfter(milliseconds{1700}, "x");
    Console console(terminal, {.blink = c.style});
    DrawBlinkingWords(console.MutableModel());
    console.WaitAnyKey();
    // Nothing drawn again with the time: one wait, one frame.
    EXPECT_EQ(terminal.waits, (std::vector<std::optional<milliseconds>>{std::nullopt}));
    test_support::Emulator emulator;
    emulator.Feed(terminal.Output());
    EXPECT_EQ(emulator.RowText(3, 1, 2), "AB");
    EXPECT_EQ(emulator.RowText(10, 40, 41), "CD");
    EXPECT_EQ(emulator.At(3, 1).blink, c.sgr5);
    EXPECT_EQ(emulator.At(10, 41).blink, c.sgr5);
    EXPECT_FALSE(emulator.At(12, 1).blink);
  }
}

}  // namespace
}  // namespace colordemo
