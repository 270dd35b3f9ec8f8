#include "console/terminal/palette.h"

#include <cstddef>
#include <optional>

#include "console/sequences/colours.h"
#include "console/sequences/osc.h"
#include "console/sequences/queries.h"

namespace colordemo {

namespace {

constexpr int kEntries = 16;

// The PC colour an ANSI palette entry is set to.
Rgb Ours(int ansi) {
  return kPcRgb[static_cast<std::size_t>(SwapRedBlue(ansi))];
}

// What a read-back says of a colour that was set: it took unless the
// terminal names another colour.
bool NotRefused(const std::optional<std::string>& readBack, Rgb wanted) {
  if (!readBack) return true;
  std::optional<Rgb> rgb = ParseColourValue(*readBack);
  return !rgb || *rgb == wanted;
}

}  // namespace

void AppendPaletteQueries(std::string& out) {
  for (int ansi = 0; ansi < kEntries; ++ansi) out += PaletteColourQuery(ansi);
}

std::string PaletteSequence(bool linuxConsole) {
  std::string out;
  for (int ansi = 0; ansi < kEntries; ++ansi) {
    out += linuxConsole ? LinuxPaletteColour(ansi, Ours(ansi))
                        : SetPaletteColour(ansi, RgbValue(Ours(ansi)));
  }
  return out;
}

std::string PaletteRestore(bool linuxConsole, const ReportedColours& found) {
  if (linuxConsole) return std::string(kLinuxPaletteReset);
  std::string out;
  for (int ansi = 0; ansi < kEntries; ++ansi) {
    const std::optional<std::string>& reported = found.palette[static_cast<std::size_t>(ansi)];
    out += reported && !reported->empty() ? SetPaletteColour(ansi, GiveBackValue(*reported))
                                          : ResetPaletteColour(ansi);
  }
  return out;
}

std::string ColourCheck(std::string_view coloursToSet) {
  std::string out(coloursToSet);
  AppendPaletteQueries(out);
  out += kPrimaryAttributesQuery;
  return out;
}

std::string StartColourCheck(TerminalModes& modes) {
  std::string colours = PaletteSequence(false);
  modes.Set(Mode::kPalette, colours, PaletteRestore(false, {}));
  return ColourCheck(colours);
}

void SetPalette(TerminalModes& modes, bool linuxConsole, const ReportedColours& found) {
  // The Linux console's default palette is the PC's. It cannot report the
  // palette it has, and its reset goes back to the default, so one the user
  // set would be lost: what it has is left as it is.
  if (linuxConsole) return;
  modes.Set(Mode::kPalette, PaletteSequence(linuxConsole), PaletteRestore(linuxConsole, found));
}

// Such a read-back comes from a terminal that answers the palette queries,
// and each one measured draws 24-bit colour.
ColourStyle ColoursThatTook(const ReportedColours& readBack) {
  bool paletteTook = true;
  for (int ansi = 0; ansi < kEntries; ++ansi) {
    paletteTook =
        paletteTook && NotRefused(readBack.palette[static_cast<std::size_t>(ansi)], Ours(ansi));
  }
  ColourStyle style;
  style.directColour = !paletteTook;
  return style;
}

}  // namespace colordemo
