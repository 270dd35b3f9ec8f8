#include <cstdint>
#include <stdexcept>

#include "chooser/pick.h"
#include "chooser/pick_color.h"
#include "console/console.h"
#include "console/key_input.h"

namespace colordemo {
namespace {

// PickColor reads these words as "leave the row blank".
std::string TextArgument(const std::string& text, bool shown, const char* suppressed) {
  return shown ? text : suppressed;
}

// The chooser returns only on Enter and takes Ctrl+C as a key it has no use
// for. This terminal between it and the real one watches the keys on their
// way in; at Ctrl+C, Ctrl+Break or an interrupt signal it ends the input,
// so the chooser ends at once, and remembers why.
class CancellingTerminal final : public Terminal {
 public:
  explicit CancellingTerminal(Terminal& terminal)
      : terminal_(terminal), keys_(DecodeOptions{.utf8 = terminal.Info().utf8}) {}

  bool Cancelled() const { return cancelled_; }

  TerminalInfo Info() const override { return terminal_.Info(); }
  void Write(std::string_view bytes) override { terminal_.Write(bytes); }
  ReadStatus Read(std::string& into, std::size_t most) override {
    if (cancelled_) return ReadStatus::kClosed;
    const std::size_t before = into.size();
    const ReadStatus status = terminal_.Read(into, most);
    keys_.Feed(std::string_view(into).substr(before), terminal_.Now());
    while (!keys_.Empty()) {
      if (CancelsTheChooser(keys_.Pop())) cancelled_ = true;
    }
    if (!cancelled_) return status;
    into.resize(before);  // nothing typed with the Ctrl+C is taken
    return ReadStatus::kClosed;
  }
  void Wait(std::optional<std::chrono::milliseconds> timeout) override {
    if (!cancelled_) terminal_.Wait(timeout);
  }
  TerminalEvents TakeEvents() override {
    TerminalEvents events = terminal_.TakeEvents();
    if (events.interrupt) cancelled_ = true;
    events.interrupt = false;
    events.hangUp = events.hangUp || cancelled_;
    return events;
  }
  std::chrono::steady_clock::time_point Now() const override { return terminal_.Now(); }
  void SetModeSequences(std::string_view enter, std::string_view leave) override {
    terminal_.SetModeSequences(enter, leave);
  }
  void RestoreModes() override { terminal_.RestoreModes(); }

 private:
  static bool CancelsTheChooser(const Keystroke& key) {
    return key.event == KeyEvent::kBreak ||
           (key.event == KeyEvent::kKey && key.keyString == "\x03");
  }

  Terminal& terminal_;
  KeyInput keys_;  // a decoder of its own: Ctrl+C may come as a kitty keyboard report
  bool cancelled_ = false;
};

// Nothing when PickColor never returned.
std::optional<Choice> RunChooser(Terminal& terminal, const PickOptions& options) {
  std::string title = TextArgument(options.title, options.showTitle, "NOTITLE");
  std::string subtitle = TextArgument(options.subtitle, options.showSubtitle, "NOSUBTITLE");
  const std::int16_t initialFg = static_cast<std::int16_t>(options.foreground);
  const std::int16_t initialBg = static_cast<std::int16_t>(options.background);
  const std::int16_t blinkStage = options.offerBlink, showValues = options.showValues;
  std::int16_t chosenFg = 0, chosenBg = 0, attribute = 0;
  bool chosen = false;
  RunProgram(terminal, [&] {
    CurrentConsole().AllowMouse(options.mouse);
    PickColor(title, subtitle, initialFg, initialBg, blinkStage, showValues, chosenFg, chosenBg,
              attribute);
    chosen = true;
  });
  if (!chosen) return std::nullopt;
  return Choice{.foreground = chosenFg % 16,
                .background = chosenBg,
                .blink = chosenFg >= 16,
                .attribute = attribute};
}

}  // namespace

void CheckPickOptions(const PickOptions& options) {
  if (options.foreground < 0 || options.foreground > 15) {
    throw std::invalid_argument("foreground " + std::to_string(options.foreground) +
                                " is not 0-15");
  }
  if (options.background < 0 || options.background > 7) {
    throw std::invalid_argument("background " + std::to_string(options.background) + " is not 0-7");
  }
}

std::optional<Choice> PickOn(Terminal& terminal, const PickOptions& options) {
  return PickOnWithOutcome(terminal, options).choice;
}

PickOutcome PickOnWithOutcome(Terminal& terminal, const PickOptions& options) {
  CheckPickOptions(options);
  if (!options.cancelOnCtrlC) {
    std::optional<Choice> choice = RunChooser(terminal, options);
    return {choice ? PickEnd::kChosen : PickEnd::kInputEnded, choice};
  }
  CancellingTerminal cancelling(terminal);
  std::optional<Choice> choice = RunChooser(cancelling, options);
  if (choice) return {PickEnd::kChosen, choice};
  return {cancelling.Cancelled() ? PickEnd::kCancelled : PickEnd::kInputEnded, std::nullopt};
}

}  // namespace colordemo
