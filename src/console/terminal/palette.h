// The terminal's sixteen colours, with one owner: ours (the PC palette)
// while the console runs, the user's as the terminal reported them, given
// back at every end, and whether ours took. Each change registers its
// give-back in the modes in the same step.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "console/sequences/sgr.h"
#include "console/terminal/capabilities.h"
#include "console/terminal/terminal.h"
#include "console/terminal/terminal_modes.h"

namespace colordemo {

// The sixteen asked one by one: some terminals answer only the first of
// several. `paired`: each followed by an attributes request, to tell which
// one an answer without the entry number answers.
void AppendPaletteQueries(std::string& out, bool paired = false);

// The PC palette, one entry per sequence (some terminals take only the
// first of several) and BEL-terminated (some do not take ST).
std::string PaletteSequence();
// The user's palette back: each entry the terminal reported as it was, the
// others reset one by one (never all at once: a bare reset would also reset
// the entries beyond the sixteen).
std::string PaletteRestore(const ReportedColours& found);

// When ours are set.
enum class PaletteSetting {
  kWithQueries,   // in the start-up write, after the queries for the user's
  kOnceAnswered,  // once those are answered: the terminal answers colour
                  // queries only once it has read all it was sent
  kNone,          // never: the terminal's own colours stay, and nothing is given back
  kIgnored,       // never: the terminal ignores palette sets, and the answers to
                  // its queries come from the terminal it runs in (GNU screen),
                  // so the PC colours go as `unanswered` from the first frame on
};

// How the PC colours are drawn on a terminal that answers no palette query,
// where ours cannot be known to have taken: 24-bit or 256-colour where the
// terminal is known to draw them, else its own sixteen.
ColourStyle UnansweredColours(const TerminalInfo& info);

// The Linux console's palette sequences that set the PC colours where its
// default palette (`consoleDefault`, as GIO_CMAP reads it) is another, as
// setvtrgb makes it; none where it is the PC's already or unknown.
std::string LinuxPaletteSequence(const std::optional<std::array<std::uint8_t, 48>>& consoleDefault);

class TerminalPalette {
 public:
  // `unanswered`: the colours where no palette query is answered;
  // `consoleDefault`: the Linux console's default palette, where known;
  // `indexes256`: the terminal draws the 256-colour indexes at all.
  TerminalPalette(bool linuxConsole, PaletteSetting setting, ColourStyle unanswered = {},
                  std::optional<std::array<std::uint8_t, 48>> consoleDefault = {},
                  bool indexes256 = true)
      : linuxConsole_(linuxConsole),
        indexes256_(indexes256),
        setting_(setting),
        unanswered_(unanswered),
        colours_(setting == PaletteSetting::kIgnored ? unanswered : ColourStyle{}),
        consoleDefault_(consoleDefault) {}

  // Sets ours and asks the colours back, for the start-up write, after the
  // queries for the user's (none on the Linux console, which would show the
  // strings: its palette is set with the modes). Until the user's colours
  // are reported, every end resets what was set.
  // `pairedQueries` as for AppendPaletteQueries.
  std::string SetWithReadBack(TerminalModes& modes, bool pairedQueries = false);
  // Registers ours and the give-back (again, in modes made afresh).
  void Register(TerminalModes& modes) const;
  // Whether ours went out ahead of the modes.
  bool Sent() const { return sent_; }
  // Ours and their read-back, once the answers to the user's colours are in,
  // where they waited for them; nothing otherwise.
  std::string SetOnceAnswered(const Capabilities& capabilities, TerminalModes& modes);

  // Takes the colour reports so far, whenever they come: the give-back
  // follows the user's colours as they are reported. True when the
  // read-back has just shown that ours did not take: the colours go as
  // 24-bit (in GNU screen: the 256-colour indexes) from then on.
  bool Take(const Capabilities& capabilities, TerminalModes& modes);
  // The start-up answers are over (their attributes reply came, or their
  // time ran out). True when none reported a palette entry and the colours
  // go as `unanswered` from then on.
  bool AnswersEnded(const Capabilities& capabilities);
  // How the PC colours are drawn.
  ColourStyle Colours() const { return colours_; }
  // The terminal that TERM named the Linux console answered as an emulator
  // does: ours set and read back, and an attributes request, in one write
  // (nothing where ours are not to be set). The user's colours were not
  // asked there: each entry is reset at the end.
  std::string NotTheLinuxConsole(TerminalModes& modes);

 private:
  bool linuxConsole_;
  bool indexes256_;
  PaletteSetting setting_;
  bool sent_ = false;
  ReportedColours users_;
  ColourStyle unanswered_;
  ColourStyle colours_;
  std::optional<std::array<std::uint8_t, 48>> consoleDefault_;
};

}  // namespace colordemo
