/*
 * Turns text into colour numbers, either one colour or a foreground and background pair, and gives
 * nothing when the text does not fit. ParsePickOutput trims its input, tells the format from the
 * first characters or from the number and shape of the words, and hands it to the reader for that
 * format. The pair is accepted with a foreground of 0-15 and a background of 0-7, a bound kept by
 * Checked or, for the plain form, by Plain itself. Formats that count in ANSI order pass through
 * FromAnsi first. The helpers work on views into the caller's text and share no mutable state,
 * while the results hold plain integers and so outlive that text.
 */
#include "demo/start_colour.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <string>
#include <vector>

#include "console/sequences/escape.h"
#include "demo/pick_output.h"

namespace colordemo {
namespace {

constexpr std::string_view kBlanks = " \t\r\n";

std::string_view Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// The whole text must be one decimal number: from_chars skips no blanks and takes no plus sign,
// and the check on `end` refuses anything left over, as in "12x". A value too large for int comes
// back as an error, not as a wrapped number.
std::optional<int> Number(std::string_view text, int lowest, int highest) {
  int number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (text.empty() || error != std::errc{} || end != text.data() + text.size() || number < lowest ||
      number > highest) {
    return std::nullopt;
  }
  return number;
}

// Runs of separators give no empty words, so "a  b" is two words. Only `separator` divides: a tab
// or newline stays inside its word. The words are views and last no longer than the characters
// behind `text`.
std::vector<std::string_view> Words(std::string_view text, char separator = ' ') {
  std::vector<std::string_view> words;
  while (!text.empty()) {
    const std::size_t end = text.find(separator);
    if (end != 0) words.push_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return words;
}

// Lower case, without spaces and hyphens: "Light-Grey" is "lightgrey".
std::string Folded(std::string_view text) {
  std::string out;
  for (const char ch : text) {
    if (ch == ' ' || ch == '-') continue;
    // The cast comes first because tolower is undefined for a negative char other than EOF.
    out += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  }
  return out;
}

std::optional<int> NamedColour(std::string_view text) {
  const std::string folded = Folded(text);
  // A text of only spaces and hyphens folds to nothing and names no colour.
  if (folded.empty()) return std::nullopt;
  for (int colour = 0; colour < 16; ++colour) {
    if (Folded(ColourName(colour)) == folded) return colour;
  }
  return std::nullopt;
}

// Only the text is lowered, so the match relies on AppendHexRgb writing lower-case digits.
std::optional<int> HexColour(std::string_view text) {
  if (text.size() != 7 || text[0] != '#') return std::nullopt;
  std::string lower;
  for (const char ch : text)
    lower += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  for (int colour = 0; colour < 16; ++colour) {
    std::string hex = "#";
    AppendHexRgb(hex, StandardRgb(colour));
    if (hex == lower) return colour;
  }
  return std::nullopt;
}

// The PC colour of ANSI number `ansi` (the two swap red and blue alike).
std::optional<int> FromAnsi(std::optional<int> ansi) {
  if (!ansi) return std::nullopt;
  return AnsiNumber(*ansi);
}

// Takes optionals so that callers can pass on a failed lookup untested; one missing colour loses
// the pair.
std::optional<StartColours> Checked(std::optional<int> fg, std::optional<int> bg) {
  if (!fg || !bg || *fg < 0 || *fg > 15 || *bg < 0 || *bg > 7) return std::nullopt;
  return StartColours{*fg, *bg};
}

// "0;5;93;44": reset, blink, the foreground and the background, as the sgr
// format sets them.
std::optional<StartColours> SgrParameters(std::string_view text) {
  std::optional<int> fg, bg;
  for (const std::string_view word : Words(text, ';')) {
    const std::optional<int> value = Number(word, 0, 107);
    if (!value) return std::nullopt;
    // Reset and blink carry no colour, so a blinking choice comes back in its standard form. In
    // "0;5;93;44", 93 becomes ANSI 11 and 44 becomes ANSI 4 before FromAnsi. If a colour is set
    // twice, the later one counts.
    if (*value == 0 || *value == 5) continue;
    if (*value >= 30 && *value <= 37) {
      fg = FromAnsi(*value - 30);
    } else if (*value >= 90 && *value <= 97) {
      fg = FromAnsi(*value - 90 + 8);
    } else if (*value >= 40 && *value <= 47) {
      bg = FromAnsi(*value - 40);
    } else {
      return std::nullopt;
    }
  }
  return Checked(fg, bg);
}

// The sequence itself, as printf reads it (\033, \e and the like) or inside a bash
// prompt's \[ \].
std::optional<StartColours> SgrSequenceText(std::string_view text) {
  // The two markers cannot overlap, so at least four characters are there to take off.
  if (StartsWith(text, "\\[") && text.ends_with("\\]")) text = text.substr(2, text.size() - 4);
  std::array<std::string_view, kEscSpelledOut.size() + 1> escapes{kEscape};
  std::copy(kEscSpelledOut.begin(), kEscSpelledOut.end(), escapes.begin() + 1);
  // The first spelling that matches decides, and no other is tried after it. A spelling that
  // begins a longer one would therefore have to come after it.
  for (const std::string_view escape : escapes) {
    if (StartsWith(text, escape)) {
      text.remove_prefix(escape.size());
      if (!StartsWith(text, "[") || !text.ends_with("m")) return std::nullopt;
      return SgrParameters(text.substr(1, text.size() - 2));
    }
  }
  return std::nullopt;
}

// The value of `key` among shell's KEY=value words.
std::optional<std::string_view> ShellValue(std::string_view text, std::string_view key) {
  for (const std::string_view word : Words(text)) {
    // The size test guards the index, and the equals sign keeps a longer key that starts with
    // `key` from matching.
    if (StartsWith(word, key) && word.size() > key.size() && word[key.size()] == '=') {
      return word.substr(key.size() + 1);
    }
  }
  return std::nullopt;
}

// The number after json's "key":.
std::optional<int> JsonNumber(std::string_view text, std::string_view key) {
  const std::string quoted = "\"" + std::string(key) + "\":";
  const std::size_t at = text.find(quoted);
  if (at == std::string_view::npos) return std::nullopt;
  std::string_view rest = text.substr(at + quoted.size());
  // When only blanks are left the search gives npos, and removing that many characters would be
  // undefined; the minimum empties the view instead, and Number then refuses it.
  rest.remove_prefix(std::min(rest.find_first_not_of(kBlanks), rest.size()));
  // Up to 15 is let through for either key; Checked narrows the background to 7.
  return Number(rest.substr(0, rest.find_first_of(",} \t\r\n")), 0, 15);
}

std::optional<int> GitColour(std::string_view name) {
  for (int colour = 0; colour < 16; ++colour) {
    if (GitColourName(colour) == name) return colour;
  }
  return std::nullopt;
}

std::optional<int> FishColour(std::string_view name) {
  for (int colour = 0; colour < 16; ++colour) {
    if (FishColourName(colour) == name) return colour;
  }
  return std::nullopt;
}

// The third number must agree with the first two. "26 4 90" passes because 4 * 16 + 26 is 90, and
// the foreground becomes 26 % 16 = 10, the standard form of that blinking colour.
std::optional<StartColours> Plain(const std::vector<std::string_view>& words) {
  if (words.size() != 3) return std::nullopt;
  const std::optional<int> fg = Number(words[0], 0, 31), bg = Number(words[1], 0, 7),
                           attr = Number(words[2], 0, 255);
  if (!fg || !bg || !attr || *attr != *bg * 16 + *fg) return std::nullopt;
  return StartColours{*fg % 16, *bg};
}

std::optional<StartColours> Tmux(std::string_view text) {
  std::optional<int> fg, bg;
  for (const std::string_view part : Words(text, ',')) {
    if (StartsWith(part, "fg=colour")) {
      // The 9 is the length of "fg=colour", and of "bg=colour" below.
      fg = FromAnsi(Number(part.substr(9), 0, 15));
    } else if (StartsWith(part, "bg=colour")) {
      bg = FromAnsi(Number(part.substr(9), 0, 15));
    } else if (part != "blink") {
      return std::nullopt;
    }
  }
  return Checked(fg, bg);
}

// Two colour words, then what a blinking choice adds.
template <typename Lookup>
std::optional<StartColours> TwoWords(const std::vector<std::string_view>& words, Lookup lookup,
                                     std::string_view backgroundPrefix, std::string_view blink) {
  if (words.size() < 2 || words.size() > 3) return std::nullopt;
  // Words yields no empty word, so an empty `blink` refuses a third word altogether.
  if (words.size() == 3 && words[2] != blink) return std::nullopt;
  if (!StartsWith(words[1], backgroundPrefix)) return std::nullopt;
  return Checked(lookup(words[0]), lookup(words[1].substr(backgroundPrefix.size())));
}

}  // namespace

std::optional<int> ColourValue(std::string_view text, int highest) {
  std::optional<int> colour = Number(text, 0, 15);
  if (!colour) colour = NamedColour(text);
  if (!colour) colour = HexColour(text);
  // The limit comes after all three forms, so it holds for names and RGB values too: with
  // `highest` 7, "12" is read as a number and then refused.
  if (!colour || *colour > highest) return std::nullopt;
  return colour;
}

std::optional<StartColours> ParsePickOutput(std::string_view text) {
  text = Trimmed(text);
  if (text.empty()) return std::nullopt;
  if (text.front() == '{') {  // json
    return Checked(JsonNumber(text, "fg"), JsonNumber(text, "bg"));
  }
  if (StartsWith(text, "FG=")) {  // shell
    const auto fg = ShellValue(text, "FG"), bg = ShellValue(text, "BG");
    if (!fg || !bg) return std::nullopt;
    return Checked(Number(*fg, 0, 15), Number(*bg, 0, 7));
  }
  if (auto sgr = SgrSequenceText(text)) return sgr;
  if (StartsWith(text, "fg=")) return Tmux(text);
  const std::vector<std::string_view> words = Words(text);
  // Must come before the tests on two and three words, since bare parameters have no spaces and
  // count as one word.
  if (words.size() == 1 && text.find(';') != std::string_view::npos) return SgrParameters(text);
  if (words.size() == 3 && words[0].find_first_not_of("0123456789") == std::string_view::npos) {
    return Plain(words);
  }
  // Only the number of words tells these two numeric forms apart: three are PC colours with their
  // attribute, two are ANSI numbers.
  if (words.size() == 2 && words[0].find_first_not_of("0123456789") == std::string_view::npos) {
    return Checked(FromAnsi(Number(words[0], 0, 15)), FromAnsi(Number(words[1], 0, 7)));  // ansi
  }
  if (words.size() == 2 && StartsWith(words[0], "#")) {
    return Checked(HexColour(words[0]), HexColour(words[1]));
  }
  // Both remaining forms are colour words, so git's names are tried first and fish's only when
  // they do not fit.
  if (auto git = TwoWords(words, GitColour, "", "blink")) return git;
  return TwoWords(words, FishColour, "--background=", "");  // fish: no blink
}

}  // namespace colordemo
