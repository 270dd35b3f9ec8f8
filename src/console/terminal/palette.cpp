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

bool IsOurs(const std::optional<std::string>& reported, int ansi) {
  if (!reported) return false;
  std::optional<Rgb> rgb = ParseColourValue(*reported);
  return rgb && *rgb == Ours(ansi);
}

// What a read-back says of a colour that was set: it took unless the
// terminal names another colour.
bool Refused(const std::optional<std::string>& readBack, int ansi) {
  return readBack && ParseColourValue(*readBack) && !IsOurs(readBack, ansi);
}

// The user's colours in the first reports. Ours are set in the same write
// as the queries, and a terminal may answer only once it has read it all:
// a first report of exactly our colour may then be ours, so it counts as
// not reported and the entry is reset. Any other first report came before
// ours took, or from a terminal that refuses ours: the user's either way.
ReportedColours UsersIn(const ReportedColours& first, bool answeredBeforeOurs) {
  ReportedColours users = first;
  if (answeredBeforeOurs) return users;
  for (int ansi = 0; ansi < kEntries; ++ansi) {
    auto& entry = users.palette[static_cast<std::size_t>(ansi)];
    if (IsOurs(entry, ansi)) entry.reset();
  }
  return users;
}

// Whether the terminal answered anything at all to the start-up queries.
bool Heard(const Capabilities& capabilities) {
  return capabilities.attributesReplies > 0 || capabilities.cursor || capabilities.terminalName;
}

bool AnyEntry(const ReportedColours& colours) {
  for (const auto& entry : colours.palette) {
    if (entry) return true;
  }
  return false;
}

}  // namespace

ColourStyle UnansweredColours(const TerminalInfo& info) {
  ColourStyle style;
  if (info.directColour) {
    style.directColour = true;
  } else {
    style.indexed256 = info.colours256;
  }
  return style;
}

void AppendPaletteQueries(std::string& out, bool paired) {
  for (int ansi = 0; ansi < kEntries; ++ansi) {
    out += PaletteColourQuery(ansi);
    if (paired) out += kPrimaryAttributesQuery;
  }
}

std::string PaletteSequence() {
  std::string out;
  for (int ansi = 0; ansi < kEntries; ++ansi) out += SetPaletteColour(ansi, RgbValue(Ours(ansi)));
  return out;
}

std::string PaletteRestore(const ReportedColours& found) {
  std::string out;
  for (int ansi = 0; ansi < kEntries; ++ansi) {
    const std::optional<std::string>& reported = found.palette[static_cast<std::size_t>(ansi)];
    out += reported && !reported->empty() ? SetPaletteColour(ansi, GiveBackValue(*reported))
                                          : ResetPaletteColour(ansi);
  }
  return out;
}

std::string TerminalPalette::SetWithReadBack(TerminalModes& modes, bool pairedQueries) {
  if (linuxConsole_ || setting_ != PaletteSetting::kWithQueries) return {};
  sent_ = true;
  Register(modes);
  std::string out = PaletteSequence();
  AppendPaletteQueries(out, pairedQueries);
  return out;
}

std::string TerminalPalette::SetOnceAnswered(const Capabilities& capabilities,
                                             TerminalModes& modes) {
  if (linuxConsole_ || setting_ != PaletteSetting::kOnceAnswered || sent_ || !capabilities.answered)
    return {};
  sent_ = true;
  Register(modes);
  std::string out = PaletteSequence();
  AppendPaletteQueries(out, false);
  out += kPrimaryAttributesQuery;
  return out;
}

std::string LinuxPaletteSequence(
    const std::optional<std::array<std::uint8_t, 48>>& consoleDefault) {
  if (!consoleDefault) return {};
  bool pc = true;
  for (int ansi = 0; ansi < kEntries; ++ansi) {
    auto at = static_cast<std::size_t>(3 * ansi);
    pc = pc && Rgb{(*consoleDefault)[at], (*consoleDefault)[at + 1], (*consoleDefault)[at + 2]} ==
                   Ours(ansi);
  }
  if (pc) return {};
  std::string out;
  for (int ansi = 0; ansi < kEntries; ++ansi) out += LinuxPaletteColour(ansi, Ours(ansi));
  return out;
}

void TerminalPalette::Register(TerminalModes& modes) const {
  // The Linux console cannot report the palette it has, and its reset goes
  // back to its default palette, so a palette set over that one would be
  // lost: only where the default is not the PC's (setvtrgb sets it) are
  // ours set, and that default given back.
  if (linuxConsole_) {
    std::string ours =
        setting_ == PaletteSetting::kNone ? std::string() : LinuxPaletteSequence(consoleDefault_);
    if (!ours.empty()) modes.Set(Mode::kPalette, ours, std::string(kLinuxPaletteReset));
    return;
  }
  // Nothing of ours to take back until ours went out.
  if (setting_ == PaletteSetting::kNone || setting_ == PaletteSetting::kIgnored ||
      (setting_ == PaletteSetting::kOnceAnswered && !sent_))
    return;
  modes.Set(Mode::kPalette, PaletteSequence(), PaletteRestore(users_));
}

std::string TerminalPalette::NotTheLinuxConsole(TerminalModes& modes) {
  if (!linuxConsole_) return {};
  linuxConsole_ = false;
  if (setting_ != PaletteSetting::kWithQueries) return {};
  sent_ = true;
  Register(modes);
  std::string out = PaletteSequence();
  AppendPaletteQueries(out, false);
  out += kPrimaryAttributesQuery;
  return out;
}

bool TerminalPalette::Take(const Capabilities& capabilities, TerminalModes& modes) {
  if (linuxConsole_ || setting_ == PaletteSetting::kNone || setting_ == PaletteSetting::kIgnored)
    return false;
  ReportedColours users = UsersIn(capabilities.found, setting_ == PaletteSetting::kOnceAnswered);
  if (users.palette != users_.palette) {
    users_.palette = users.palette;
    Register(modes);
  }
  // Such a read-back comes from a terminal that answers the palette
  // queries, and each one measured draws 24-bit colour, but for GNU screen.
  bool refused = false;
  for (int ansi = 0; ansi < kEntries; ++ansi) {
    refused =
        refused || Refused(capabilities.readBack.palette[static_cast<std::size_t>(ansi)], ansi);
  }
  if (!refused || colours_.directColour || colours_.indexed256) return false;
  // GNU screen passes the queries on to the terminal it runs in, which
  // answers with a palette screen does not set; screen itself draws the
  // 256-colour indexes, not 24-bit colour, reliably.
  if (unanswered_.indexed256) {
    colours_.indexed256 = true;
  } else {
    colours_.directColour = true;
  }
  return true;
}

bool TerminalPalette::AnswersEnded(const Capabilities& capabilities) {
  // The terminal's own colours are what was asked for where ours are not set.
  if (linuxConsole_ || setting_ == PaletteSetting::kNone || setting_ == PaletteSetting::kIgnored ||
      AnyEntry(capabilities.found) || AnyEntry(capabilities.readBack))
    return false;
  if (colours_.directColour || colours_.indexed256) return false;
  colours_.directColour = unanswered_.directColour;
  colours_.indexed256 = unanswered_.indexed256;
  // A terminal that answers other queries but not one of the palette's
  // drops the palette unseen (mosh, an editor's terminal, dvtm): ours
  // cannot be taken to be set, and the 256-colour indexes, whose colours
  // are fixed, show in each such one measured. One that answers nothing at
  // all may draw no more than its sixteen.
  if (Heard(capabilities) && !colours_.directColour && indexes256_) colours_.indexed256 = true;
  return colours_.directColour || colours_.indexed256;
}

}  // namespace colordemo
