#include "demo/pick_output.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>

#include "console/sequences/osc.h"
#include "console/sequences/sgr.h"

namespace colordemo {
namespace {

// Indexed by the PC number, as people say them.
constexpr std::array<std::string_view, 16> kColourNames{
    "black",     "blue",          "green",  "cyan",         "red",         "magenta",
    "brown",     "light grey",    "grey",   "light blue",   "light green", "light cyan",
    "light red", "light magenta", "yellow", "bright white",
};

double Luminance(Rgb c) {
  const auto linear = [](int channel) {
    const double s = channel / 255.0;
    return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}

std::string Hex(Rgb c) {
  std::string text = "#";
  AppendHexRgb(text, c);
  return text;
}

std::string JsonString(std::string_view text) {
  std::string out = "\"";
  for (const char ch : text) {
    const auto byte = static_cast<unsigned char>(ch);
    if (ch == '"' || ch == '\\') {
      out += '\\';
      out += ch;
    } else if (byte < 0x20 || byte == 0x7F) {
      out += "\\u00";
      AppendHex(out, byte);
    } else {
      out += ch;
    }
  }
  return out + "\"";
}

std::string Name(const Choice& choice) {
  return std::string(choice.blink ? "blinking " : "") + std::string(ColourName(choice.foreground)) +
         " on " + std::string(ColourName(choice.background));
}

// The value a colour was shown in: the standard palette's, or under the
// terminal's own palette the value it reported; none where it did not say.
std::optional<Rgb> ShownRgb(const Choice& choice, int colour, const std::optional<Rgb>& reported) {
  return choice.palette == Palette::kTerminal ? reported : StandardRgb(colour);
}

std::string JsonRgb(const std::optional<Rgb>& rgb) {
  return rgb ? "\"" + Hex(*rgb) + "\"" : "null";
}

std::string Json(const Choice& choice) {
  const std::optional<Rgb> fg = ShownRgb(choice, choice.foreground, choice.foregroundRgb);
  const std::optional<Rgb> bg = ShownRgb(choice, choice.background, choice.backgroundRgb);
  char contrast[16] = "null";
  if (fg && bg) std::snprintf(contrast, sizeof contrast, "%.2f", ContrastRatio(*fg, *bg));
  return "{\"fg\": " + std::to_string(choice.foreground) +
         ", \"bg\": " + std::to_string(choice.background) +
         ", \"attr\": " + std::to_string(choice.attribute) +
         ", \"blink\": " + (choice.blink ? "true" : "false") +
         ", \"sgr\": " + JsonString(SgrSequence(choice)) +
         ", \"name\": " + JsonString(Name(choice)) + ", \"fg_rgb\": " + JsonRgb(fg) +
         ", \"bg_rgb\": " + JsonRgb(bg) + ", \"contrast\": " + contrast + "}\n";
}

}  // namespace

std::string_view ColourName(int colour) {
  return kColourNames.at(static_cast<std::size_t>(colour));
}

Rgb StandardRgb(int colour) {
  return kPcRgb.at(static_cast<std::size_t>(colour));
}

double ContrastRatio(Rgb a, Rgb b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

std::string SgrSequence(const Choice& choice) {
  return FullSgr(Pen{static_cast<std::uint8_t>(choice.foreground),
                     static_cast<std::uint8_t>(choice.background), choice.blink});
}

std::string FormatChoice(const Choice& choice, OutputFormat format) {
  switch (format) {
    case OutputFormat::kPlain:
      return std::to_string(choice.foreground + (choice.blink ? 16 : 0)) + " " +
             std::to_string(choice.background) + " " + std::to_string(choice.attribute) + "\n";
    case OutputFormat::kShell:
      return "FG=" + std::to_string(choice.foreground) +
             " BG=" + std::to_string(choice.background) +
             " ATTR=" + std::to_string(choice.attribute) + " BLINK=" + (choice.blink ? "1" : "0") +
             "\n";
    case OutputFormat::kSgr:
      return SgrSequence(choice);
    case OutputFormat::kJson:
      return Json(choice);
  }
  return {};
}

std::string Base64(std::string_view bytes) {
  constexpr std::string_view kDigits =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t left = bytes.size() - i;
    std::uint32_t group = static_cast<unsigned char>(bytes[i]) << 16;
    if (left > 1) group |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    if (left > 2) group |= static_cast<unsigned char>(bytes[i + 2]);
    out += kDigits[(group >> 18) & 63];
    out += kDigits[(group >> 12) & 63];
    out += left > 1 ? kDigits[(group >> 6) & 63] : '=';
    out += left > 2 ? kDigits[group & 63] : '=';
  }
  return out;
}

std::string ClipboardSequence(std::string_view text) {
  return ClipboardCopy(Base64(text));
}

}  // namespace colordemo
