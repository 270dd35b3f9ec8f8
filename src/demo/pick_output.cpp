/*
 * Turns a finished Choice into the text that goes to standard output, and builds the clipboard
 * sequence and its warning. FormatChoice selects one builder per OutputFormat; the builders share
 * SgrSequence for escape sequences, AnsiNumber for colour numbers and Fields for both json and
 * templates. Colours stay PC numbers throughout and are converted where a format needs ANSI ones.
 * Nothing is kept between calls. A template has to pass TemplateProblem before FormatChoice gets
 * it, because the expansion itself reports no errors.
 */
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

// Indexed by the ANSI number, as git spells them.
constexpr std::array<std::string_view, 16> kGitNames{
    "black",      "red",           "green",       "yellow",      "blue",        "magenta",
    "cyan",       "white",         "brightblack", "brightred",   "brightgreen", "brightyellow",
    "brightblue", "brightmagenta", "brightcyan",  "brightwhite",
};

// Indexed by the ANSI number, as fish's set_color spells them.
constexpr std::array<std::string_view, 16> kFishNames{
    "black",   "red",   "green",   "yellow",   "blue",   "magenta",   "cyan",   "white",
    "brblack", "brred", "brgreen", "bryellow", "brblue", "brmagenta", "brcyan", "brwhite",
};

// Undoes the sRGB curve for each channel, then sums the channels by weight. The weights add up to
// 1, so black gives 0 and white 1, the range ContrastRatio counts on.
double Luminance(Rgb c) {
  const auto linear = [](int channel) {
    const double s = channel / 255.0;
    // The curve is a straight line near black and a power above it: channel 10 is 0.0392 and is
    // divided by 12.92, channel 11 is 0.0431 and takes the power.
    return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}

std::string Hex(Rgb c) {
  std::string text = "#";
  AppendHexRgb(text, c);
  return text;
}

// Quotes text for json. Bytes from 0x80 up pass unchanged, so UTF-8 stays whole; the escaping of
// control bytes matters for the sgr field, whose text begins with ESC.
std::string JsonString(std::string_view text) {
  std::string out = "\"";
  for (const char ch : text) {
    // Where char is signed, a byte such as 0xC3 would be negative and pass the < 0x20 test below;
    // unsigned, it does not.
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

// Foreground 14 on background 1 with blink gives "blinking yellow on blue".
std::string Name(const Choice& choice) {
  return std::string(choice.blink ? "blinking " : "") + std::string(ColourName(choice.foreground)) +
         " on " + std::string(ColourName(choice.background));
}

// The value a colour was shown in: the standard palette's, or under the
// terminal's own palette the value it reported; none where it did not say.
std::optional<Rgb> ShownRgb(const Choice& choice, int colour, const std::optional<Rgb>& reported) {
  // Outside Palette::kTerminal the reported value is ignored even when there is one.
  return choice.palette == Palette::kTerminal ? reported : StandardRgb(colour);
}

// json's fields in order, each as its text and whether json quotes it.
struct Field {
  std::string_view name;
  std::string text;
  // Numbers, true, false and null must stay bare in json, so this is set for text alone.
  bool quoted = false;
};

// TemplateProblem accepts exactly these names, and Template looks them up in what Fields returns.
// The shared size ties the two counts together but not the spelling: a name changed here and not
// there would pass the check and then expand to nothing.
constexpr std::array<std::string_view, 11> kFieldNames{
    "fg",     "bg",     "attr",     "blink",   "sgr",     "name",
    "fg_rgb", "bg_rgb", "contrast", "fg_ansi", "bg_ansi",
};

// Builds every value once, for Json and Template alike. A colour with no known value becomes the
// text null and is left unquoted, so json gets a real null and a template the word.
std::array<Field, kFieldNames.size()> Fields(const Choice& choice) {
  const std::optional<Rgb> fg = ShownRgb(choice, choice.foreground, choice.foregroundRgb);
  const std::optional<Rgb> bg = ShownRgb(choice, choice.background, choice.backgroundRgb);
  // Stays "null" unless both colours are known, since a ratio needs the two. The longest number,
  // "21.00", fits easily.
  char contrast[16] = "null";
  if (fg && bg) std::snprintf(contrast, sizeof contrast, "%.2f", ContrastRatio(*fg, *bg));
  return {{
      {"fg", std::to_string(choice.foreground)},
      {"bg", std::to_string(choice.background)},
      {"attr", std::to_string(choice.attribute)},
      {"blink", choice.blink ? "true" : "false"},
      {"sgr", SgrSequence(choice), true},
      {"name", Name(choice), true},
      {"fg_rgb", fg ? Hex(*fg) : "null", fg.has_value()},
      {"bg_rgb", bg ? Hex(*bg) : "null", bg.has_value()},
      {"contrast", contrast},
      {"fg_ansi", std::to_string(AnsiNumber(choice.foreground))},
      {"bg_ansi", std::to_string(AnsiNumber(choice.background))},
  }};
}

std::string Json(const Choice& choice) {
  std::string out = "{";
  for (const Field& field : Fields(choice)) {
    // A size above 1 means a field already follows the opening brace, so the comma goes between
    // fields and never before the first.
    if (out.size() > 1) out += ", ";
    out += JsonString(field.name) + ": " + (field.quoted ? JsonString(field.text) : field.text);
  }
  return out + "}\n";
}

// The pattern with each {name} replaced by json's value, unquoted; to a
// terminal the sequence is written out, as the sgr format's is.
std::string Template(const Choice& choice, std::string_view pattern, OutputTo to) {
  const auto fields = Fields(choice);
  std::string out;
  while (!pattern.empty()) {
    const std::size_t open = pattern.find('{');
    // With no brace left, open is npos and substr takes the whole rest, after which the loop ends.
    // A '}' outside a field is copied as plain text.
    out += pattern.substr(0, open);
    if (open == std::string_view::npos) break;
    const std::size_t close = pattern.find('}', open);
    if (close == std::string_view::npos) break;  // refused by TemplateProblem
    const std::string_view name = pattern.substr(open + 1, close - open - 1);
    for (const Field& field : fields) {
      if (field.name != name) continue;
      // Values go to out and not back into the pattern, so they are not searched for braces
      // themselves.
      out += name == "sgr" && to == OutputTo::kTerminal ? PrintfEscaped(field.text) : field.text;
    }
    // Drops the text up to and including the '}'. For yellow on blue, "{fg_ansi};{bg_ansi}" first
    // adds 11 and leaves ";{bg_ansi}", which then adds ";4".
    pattern.remove_prefix(close + 1);
  }
  return out + "\n";
}

// fish's set_color words: "bryellow --background=blue"; it has no blink.
std::string FishColour(const Choice& choice) {
  return std::string(FishColourName(choice.foreground)) +
         " --background=" + std::string(FishColourName(choice.background)) + "\n";
}

// Each value is a plain number, blink included as 1 or 0, so a shell can evaluate the line as
// assignments without quoting.
std::string Shell(const Choice& choice) {
  return "FG=" + std::to_string(choice.foreground) + " BG=" + std::to_string(choice.background) +
         " ATTR=" + std::to_string(choice.attribute) + " BLINK=" + (choice.blink ? "1" : "0") +
         " FG_ANSI=" + std::to_string(AnsiNumber(choice.foreground)) +
         " BG_ANSI=" + std::to_string(AnsiNumber(choice.background)) + "\n";
}

// tmux's style: "fg=colour11,bg=colour4", with ",blink".
std::string TmuxStyle(const Choice& choice) {
  return "fg=colour" + std::to_string(AnsiNumber(choice.foreground)) + ",bg=colour" +
         std::to_string(AnsiNumber(choice.background)) + (choice.blink ? ",blink" : "") + "\n";
}

// git's colour value: foreground, background, then the attribute.
std::string GitColour(const Choice& choice) {
  return std::string(GitColourName(choice.foreground)) + " " +
         std::string(GitColourName(choice.background)) + (choice.blink ? " blink" : "") + "\n";
}

// bash counts the prompt's width without what stands between \[ and \].
std::string PromptSequence(const Choice& choice) {
  // ESC is written as \033 here, which bash turns into the byte when it draws the prompt.
  return "\\[" + PrintfEscaped(SgrSequence(choice)) + "\\]\n";
}

}  // namespace

// A number outside 0-15 throws std::out_of_range; a negative one becomes a huge index in the cast
// and throws too.
std::string_view ColourName(int colour) {
  return kColourNames.at(static_cast<std::size_t>(colour));
}

Rgb StandardRgb(int colour) {
  return kPcRgb.at(static_cast<std::size_t>(colour));
}

// PC and ANSI numbers differ in having the red and blue bits exchanged: blue is 1 and 4, yellow 14
// and 11, while green is 2 in both.
int AnsiNumber(int colour) {
  return SwapRedBlue(colour);
}

// Takes a PC number and converts it before the lookup, because the table is in ANSI order: 6,
// brown to ColourName, becomes 3, git's "yellow".
std::string_view GitColourName(int colour) {
  return kGitNames.at(static_cast<std::size_t>(AnsiNumber(colour)));
}

std::string_view FishColourName(int colour) {
  return kFishNames.at(static_cast<std::size_t>(AnsiNumber(colour)));
}

// Checks the fields from left to right and describes the first bad one. An empty "{}" counts as an
// unknown field, and a '}' with no '{' before it is accepted.
std::optional<std::string> TemplateProblem(std::string_view pattern) {
  for (std::size_t open = pattern.find('{'); open != std::string_view::npos;
       open = pattern.find('{', open + 1)) {
    // Looking for either brace catches a field that is still open when the next begins: in "{fg
    // {bg}" the search stops at the second '{', and the message shows "{fg ".
    const std::size_t close = pattern.find_first_of("{}", open + 1);
    if (close == std::string_view::npos || pattern[close] == '{') {
      // When no further brace exists, npos makes substr show everything to the end of the pattern.
      const std::size_t shown = close == std::string_view::npos ? close : close - open;
      return "the brace at '" + std::string(pattern.substr(open, shown)) + "' is not closed";
    }
    const std::string_view name = pattern.substr(open + 1, close - open - 1);
    if (std::find(kFieldNames.begin(), kFieldNames.end(), name) == kFieldNames.end()) {
      std::string known;
      for (const std::string_view field : kFieldNames)
        known += (known.empty() ? "" : ", ") + std::string(field);
      return "unknown field '{" + std::string(name) + "}' (the fields are " + known + ")";
    }
  }
  return std::nullopt;
}

double ContrastRatio(Rgb a, Rgb b) {
  const double la = Luminance(a), lb = Luminance(b);
  // Taking the larger over the smaller makes the order of the arguments irrelevant. The 0.05 keeps
  // the divisor above zero: white and black give 1.05 / 0.05 = 21, equal colours 1.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The PC numbers go into Pen as they are, without AnsiNumber. They must fit a byte, as 0-15 do.
std::string SgrSequence(const Choice& choice) {
  return FullSgr(Pen{static_cast<std::uint8_t>(choice.foreground),
                     static_cast<std::uint8_t>(choice.background), choice.blink});
}

// Each format ends its text with a newline, except a captured sgr, which is the bare sequence so
// that a script can print it without moving to a new line.
std::string FormatChoice(const Choice& choice, OutputFormat format, OutputTo to,
                         std::string_view pattern) {
  switch (format) {
    case OutputFormat::kPlain:
      // Blink is folded into the foreground as 16 more: blinking yellow prints 30, steady yellow
      // 14.
      return std::to_string(choice.foreground + (choice.blink ? 16 : 0)) + " " +
             std::to_string(choice.background) + " " + std::to_string(choice.attribute) + "\n";
    case OutputFormat::kShell:
      return Shell(choice);
    case OutputFormat::kSgr:
      if (to == OutputTo::kTerminal) return PrintfEscaped(SgrSequence(choice)) + "\n";
      return SgrSequence(choice);
    case OutputFormat::kSgrParams: {
      const std::string sgr = SgrSequence(choice);  // ESC [ ... m
      // Skips the two bytes ESC and [ and leaves off the final m, three in all: a sequence of 6
      // bytes yields the 3 between. This holds only while SgrSequence returns a single sequence.
      return sgr.substr(2, sgr.size() - 3) + "\n";
    }
    case OutputFormat::kJson:
      return Json(choice);
    case OutputFormat::kAnsi:
      return std::to_string(AnsiNumber(choice.foreground)) + " " +
             std::to_string(AnsiNumber(choice.background)) + "\n";
    case OutputFormat::kHex: {
      // Under the terminal's own colours, what it reported; where it did not
      // say, the standard value, the one most themes are near.
      const Rgb fg = ShownRgb(choice, choice.foreground, choice.foregroundRgb)
                         .value_or(StandardRgb(choice.foreground));
      const Rgb bg = ShownRgb(choice, choice.background, choice.backgroundRgb)
                         .value_or(StandardRgb(choice.background));
      return Hex(fg) + " " + Hex(bg) + "\n";
    }
    case OutputFormat::kTmux:
      return TmuxStyle(choice);
    case OutputFormat::kGit:
      return GitColour(choice);
    case OutputFormat::kFish:
      return FishColour(choice);
    case OutputFormat::kPs1:
      return PromptSequence(choice);
    case OutputFormat::kTemplate:
      return Template(choice, pattern, to);
  }
  // Each enumerator returns above, so this is reached just for a value outside the enum.
  return {};
}

std::string PrintfEscaped(std::string_view bytes) {
  std::string out;
  for (const char ch : bytes) {
    const auto byte = static_cast<unsigned char>(ch);
    if (ch == '\\') {
      out += "\\\\";
    } else if (byte < 0x20 || byte == 0x7F) {
      out += '\\';
      // Three octal digits are written even for small values, so a digit that follows in the text
      // is not read as part of the escape. ESC, 27, gives 0, 3, 3 and DEL, 127, gives 1, 7, 7.
      out += static_cast<char>('0' + (byte >> 6));
      out += static_cast<char>('0' + ((byte >> 3) & 7));
      out += static_cast<char>('0' + (byte & 7));
    } else {
      out += ch;
    }
  }
  return out;
}

std::string Base64(std::string_view bytes) {
  constexpr std::string_view kDigits =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  // Each started group of three bytes takes four digits: 4 bytes reserve (4 + 2) / 3 * 4 = 8.
  // Empty input gives an empty string.
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t left = bytes.size() - i;
    // Packs up to three bytes from the top of 24 bits down, leaving missing ones zero. "Hi" makes
    // 0x486900, whose six-bit parts 18, 6 and 36 are S, G and k; the absent third byte becomes
    // '=', giving "SGk=".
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
  // Base64 leaves no control bytes in the text, so nothing in it can end the sequence early.
  return ClipboardCopy(Base64(text));
}

std::optional<std::string> ClipboardWarning(const char* tmux, const char* sty,
                                            const std::optional<std::string>& setClipboard) {
  // A variable that is set but empty counts as unset.
  const auto set = [](const char* value) { return value != nullptr && *value != '\0'; };
  // Screen drops the sequence whatever is around it.
  if (set(sty)) return "--copy: GNU screen passes no copy on: the clipboard is unchanged";
  // Screen has been ruled out above, so without tmux there is no multiplexer to warn about.
  if (!set(tmux)) return std::nullopt;
  // Only "on" passes a program's copy on; tmux's default, external, and off
  // drop it.
  const std::string answer = setClipboard.value_or("");
  // A view into answer, which must therefore outlive it; trimming moves the view's end past the
  // line ending that a command's output carries.
  std::string_view value = answer;
  while (!value.empty() && (value.back() == '\n' || value.back() == '\r')) value.remove_suffix(1);
  if (value == "on") return std::nullopt;
  if (value == "off" || value == "external") {
    return "--copy: tmux's set-clipboard is " + std::string(value) +
           ": the copy goes on only after 'tmux set -s set-clipboard on'";
  }
  // Reached when tmux gave no answer, which value_or made empty, and for any answer other than the
  // three above.
  return "--copy: tmux did not say whether it passes the copy on: it does only with 'set -s "
         "set-clipboard on'";
}

}  // namespace colordemo
