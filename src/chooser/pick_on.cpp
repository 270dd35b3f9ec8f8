#include <cstdint>
#include <stdexcept>
#include <string_view>

#include "chooser/chooser.h"
#include "chooser/pick.h"
#include "console/console_state.h"
#include "console/sequences/colours.h"

namespace colordemo {
namespace {

// The row's text as the chooser shows it: the flag says "none", so that the
// words PickColor would take for that are shown like any other.
std::string RowText(const std::string& text, bool shown, std::string_view own) {
  if (!shown) return {};
  return text.empty() ? std::string(own) : text;
}

// The value the terminal reported for PC colour `pc`, drawn as its ANSI
// colour; none when it did not report one that names a colour.
std::optional<Rgb> ReportedRgb(const ReportedColours& found, int pc) {
  const std::optional<std::string>& value =
      found.palette[static_cast<std::size_t>(SwapRedBlue(pc))];
  return value ? ParseColourValue(*value) : std::nullopt;
}

// How the chooser ended, and the choice if it returned one.
PickOutcome RunChooser(Terminal& terminal, const PickOptions& options) {
  std::string title = RowText(options.title, options.showTitle, chooser::kDefaultTitle);
  std::string subtitle = RowText(options.subtitle, options.showSubtitle, chooser::kDefaultSubtitle);
  const std::int16_t initialFg = static_cast<std::int16_t>(options.foreground);
  const std::int16_t initialBg = static_cast<std::int16_t>(options.background);
  const std::int16_t blinkStage = options.offerBlink, showValues = options.showValues;
  std::int16_t chosenFg = 0, chosenBg = 0, attribute = 0;
  bool chosen = false, cancelled = false;
  ReportedColours found;
  const ConsoleOptions consoleOptions{
      .palette = options.palette, .restoreScreen = !options.drawInline, .blink = options.blink};
  const auto program = [&] {
    Console& console = CurrentConsole();
    console.AllowMouse(options.mouse);
    // The chooser returns only on Enter and takes Ctrl+C as a key it has no
    // use for: here Ctrl+C, Break or an interrupt ends it at once.
    console.QuitOnCtrlC(options.cancelOnCtrlC);
    try {
      chooser::Chooser chooser(title, subtitle, initialFg, initialBg, blinkStage, showValues,
                               chosenFg, chosenBg, chooser::TitleWords::kAsGiven);
      chooser.Run();
      attribute = static_cast<std::int16_t>(chosenBg * 16 + chosenFg);
    } catch (const ProgramEnd&) {
      cancelled = console.EndedByCtrlC();
      throw;
    }
    chosen = true;
    // Replies that came late count too.
    found = console.TerminalCapabilities().found;
  };
  RunProgram(terminal, program, consoleOptions);
  if (!chosen) return {cancelled ? PickEnd::kCancelled : PickEnd::kInputEnded, std::nullopt};
  Choice choice{.foreground = chosenFg % 16,
                .background = chosenBg,
                .blink = chosenFg >= 16,
                .attribute = attribute,
                .palette = options.palette};
  if (options.palette == Palette::kTerminal) {
    choice.foregroundRgb = ReportedRgb(found, choice.foreground);
    choice.backgroundRgb = ReportedRgb(found, choice.background);
  }
  return {PickEnd::kChosen, choice};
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
  return RunChooser(terminal, options);
}

}  // namespace colordemo
