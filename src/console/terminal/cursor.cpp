#include "console/terminal/cursor.h"

#include "console/sequences/colours.h"
#include "console/sequences/csi.h"
#include "console/sequences/dec_modes.h"
#include "console/sequences/osc.h"
#include "console/sequences/queries.h"

namespace colordemo {

namespace {

// The colour as reported, or the reset for it.
std::string GiveBack(OscColour which, const std::optional<std::string>& reported) {
  if (reported && !reported->empty()) return SetColour(which, GiveBackValue(*reported));
  return ResetColour(which);
}

// kitty answers XTVERSION with "kitty(version)".
bool IsKitty(const std::optional<std::string>& terminalName) {
  return terminalName && (*terminalName == "kitty" || terminalName->starts_with("kitty("));
}

}  // namespace

void AppendCursorColourQueries(std::string& out) {
  out += ColourQuery(OscColour::kCursor);
  out += ColourQuery(OscColour::kForeground);
}

std::string CursorColourRestore(const ReportedColours& found) {
  return GiveBack(OscColour::kCursor, found.cursor) +
         GiveBack(OscColour::kForeground, found.foreground);
}

std::string CursorShapeRestore(bool linuxConsole, const std::optional<std::string>& terminalName,
                               const std::optional<std::string>& reported) {
  if (linuxConsole) return LinuxCursor(kLinuxCursorDefault);
  if (!reported) return CursorShape(kShapeDefault);
  // kitty reports its own shape, whatever it is set to, as 1 and gives it
  // back for 0, and reports a blinking block set as 1 as 0. Elsewhere the
  // answer is the shape to set: VTE reports its own shape, whichever it
  // is, as 0, and 0 gives it back.
  if (IsKitty(terminalName)) {
    if (*reported == "0") return CursorShape(kShapeBlinkingBlock);
    if (*reported == "1") return CursorShape(kShapeDefault);
  }
  return CursorShapeAsReported(*reported);
}

void HideCursor(TerminalModes& modes) {
  modes.Set(Mode::kHiddenCursor, DecReset(DecMode::kCursorVisible),
            DecSet(DecMode::kCursorVisible));
}

void CursorLooks::Reported(const Capabilities& capabilities, TerminalModes& modes) {
  if (capabilities.cursorShape != shape_ || capabilities.terminalName != terminalName_) {
    shape_ = capabilities.cursorShape;
    terminalName_ = capabilities.terminalName;
    if (shapeChanged_) RegisterShape(modes);
  }
  if (capabilities.found.cursor != found_.cursor ||
      capabilities.found.foreground != found_.foreground) {
    found_.cursor = capabilities.found.cursor;
    found_.foreground = capabilities.found.foreground;
    if (colourChanged_) RegisterColour(modes);
  }
}

void CursorLooks::Drawn(CursorChanges changes, TerminalModes& modes) {
  // The first change is the one to undo: later ones change our own looks.
  if (changes.shape && !shapeChanged_) {
    shapeChanged_ = true;
    RegisterShape(modes);
  }
  if (changes.colour && !colourChanged_) {
    colourChanged_ = true;
    RegisterColour(modes);
  }
}

void CursorLooks::NotTheLinuxConsole(TerminalModes& modes) {
  linuxConsole_ = false;
  if (shapeChanged_) RegisterShape(modes);
}

void CursorLooks::RegisterShape(TerminalModes& modes) const {
  modes.Set(Mode::kCursorShape, "", CursorShapeRestore(linuxConsole_, terminalName_, shape_));
}

void CursorLooks::RegisterColour(TerminalModes& modes) const {
  modes.Set(Mode::kCursorColour, "", CursorColourRestore(found_));
}

}  // namespace colordemo
