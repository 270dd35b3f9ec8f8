/*
 * Builds the mode and colour queries; the colour ones reuse the setters with a question mark as
 * the value, so both share one format.
 */
#include "console/sequences/queries.h"

#include "console/sequences/escape.h"

namespace colordemo {

std::string DecModeQuery(DecMode mode) {
  std::string out(kCsi);
  out += '?';
  AppendNumber(out, static_cast<int>(mode));
  out += "$p";
  return out;
}

std::string PaletteColourQuery(int entry) {
  return SetPaletteColour(entry, "?");
}

std::string ColourQuery(OscColour which) {
  return SetColour(which, "?");
}

}  // namespace colordemo
