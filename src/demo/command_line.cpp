/*
 * Turns the program's arguments into a CommandLine and supplies the usage, hint and version texts.
 * ParseCommandLine walks the arguments once from left to right, looks each name up in the
 * kPickOptions table and lets that entry's apply function write into the PickCommand being built.
 * An apply function reports a refusal as text and success as an empty string, so the first
 * non-empty result ends the parse. Failures leave through Error, which escapes the message and
 * returns no options gathered so far.
 */
#include "demo/command_line.h"

#include <array>
#include <optional>
#include <utility>

#include "demo/pick_output.h"
#include "demo/screen_text.h"
#include "demo/start_colour.h"

namespace colordemo {
namespace {

// Empty when the value was taken, else what is wrong with it.
using Apply = std::string (*)(PickCommand&, std::string_view value);

struct Option {
  // Compared whole and case-sensitively, so abbreviations are not accepted.
  std::string_view name;  // without the leading "--"
  bool takesValue;
  // Null for help and version, which ParseCommandLine answers itself before it would call this.
  Apply apply;
};

// The range differs by caller: 15 for the foreground, 7 for the background. On a refusal the
// colour already held stays as it was, and with 7 the message ends in " of colours 0-7", since the
// named and '#rrggbb' forms are limited too.
std::string Colour(int& into, std::string_view value, int highest) {
  if (const std::optional<int> colour = ColourValue(value, highest)) {
    into = *colour;
    return {};
  }
  return "'" + std::string(value) + "' is not a colour: 0-" + std::to_string(highest) +
         ", a name such as 'light grey' or '#rrggbb'" + (highest == 7 ? " of colours 0-7" : "");
}

// Replaces both colours at once, so order on the command line matters: '--start TEXT --fg 3' keeps
// only the background of TEXT, while '--fg 3 --start TEXT' loses the 3.
std::string Start(PickOptions& into, std::string_view value) {
  if (const std::optional<StartColours> start = ParsePickOutput(value)) {
    into.foreground = start->foreground;
    into.background = start->background;
    return {};
  }
  return "'" + std::string(value) +
         "' is not what pick prints (plain, shell, sgr, sgr-params, json, ansi, hex, tmux, git, "
         "fish or ps1)";
}

std::string Format(PickCommand& into, std::string_view value) {
  // The count must equal the number of entries. A larger one still compiles, but the spare pairs
  // would have an empty name, and '--format=' would then match one. A new format also has to be
  // named in the message below and in UsageText.
  constexpr std::array<std::pair<std::string_view, OutputFormat>, 11> kFormats{{
      {"plain", OutputFormat::kPlain},
      {"shell", OutputFormat::kShell},
      {"sgr", OutputFormat::kSgr},
      {"sgr-params", OutputFormat::kSgrParams},
      {"json", OutputFormat::kJson},
      {"ansi", OutputFormat::kAnsi},
      {"hex", OutputFormat::kHex},
      {"tmux", OutputFormat::kTmux},
      {"git", OutputFormat::kGit},
      {"fish", OutputFormat::kFish},
      {"ps1", OutputFormat::kPs1},
  }};
  // A brace marks a template. None of the format names contains one, so testing this first cannot
  // hide a name.
  if (value.find('{') != std::string_view::npos) {
    // Checked before anything is stored, so a template with a problem leaves the earlier format in
    // place.
    if (std::optional<std::string> problem = TemplateProblem(value)) return *problem;
    into.format = OutputFormat::kTemplate;
    // Read this only while format is kTemplate: a later '--format json' changes the format but
    // leaves the text here.
    into.formatTemplate = value;
    return {};
  }
  for (const auto& [name, format] : kFormats) {
    if (value == name) {
      into.format = format;
      return {};
    }
  }
  return "'" + std::string(value) +
         "' is not one of plain, shell, sgr, sgr-params, json, ansi, hex, tmux, git, fish, ps1, "
         "or a template such as '{fg_ansi};{bg_ansi}'";
}

// The outer test admits just two names, so the inner one can take "not pc" to mean terminal. A
// third name needs both changed.
std::string PaletteNamed(Palette& into, std::string_view value) {
  if (value == "pc" || value == "terminal") {
    into = value == "pc" ? Palette::kPc : Palette::kTerminal;
    return {};
  }
  return "'" + std::string(value) + "' is not one of pc, terminal";
}

std::string BlinkStyleNamed(BlinkStyle& into, std::string_view value) {
  constexpr std::array<std::pair<std::string_view, BlinkStyle>, 3> kStyles{{
      {"console", BlinkStyle::kConsole},
      {"terminal", BlinkStyle::kTerminal},
      {"none", BlinkStyle::kNone},
  }};
  for (const auto& [name, style] : kStyles) {
    if (value == name) {
      into = style;
      return {};
    }
  }
  return "'" + std::string(value) + "' is not one of console, terminal, none";
}

// One entry per option, the count again matching exactly. The lambdas capture nothing, which is
// what lets them convert to the plain function pointer in Option; all they change goes through the
// PickCommand they are given. Options without a value receive an empty view and ignore it.
constexpr std::array<Option, 17> kPickOptions{{
    {"fg", true,
     [](PickCommand& c, std::string_view v) { return Colour(c.options.foreground, v, 15); }},
    {"bg", true,
     [](PickCommand& c, std::string_view v) { return Colour(c.options.background, v, 7); }},
    {"start", true, [](PickCommand& c, std::string_view v) { return Start(c.options, v); }},
    {"title", true,
     [](PickCommand& c, std::string_view v) {
       c.options.title = ScreenText(v);
       // Turns the title back on after an earlier --no-title, so whichever of the two comes last
       // decides.
       c.options.showTitle = true;
       return std::string();
     }},
    {"no-title", false,
     [](PickCommand& c, std::string_view) {
       // Only the flag changes; a title given earlier keeps its text.
       c.options.showTitle = false;
       return std::string();
     }},
    {"subtitle", true,
     [](PickCommand& c, std::string_view v) {
       c.options.subtitle = ScreenText(v);
       // Works with --no-subtitle as the title's pair does: the last one given wins.
       c.options.showSubtitle = true;
       return std::string();
     }},
    {"no-subtitle", false,
     [](PickCommand& c, std::string_view) {
       c.options.showSubtitle = false;
       return std::string();
     }},
    {"blink", false,
     [](PickCommand& c, std::string_view) {
       c.options.offerBlink = true;
       return std::string();
     }},
    {"values", false,
     [](PickCommand& c, std::string_view) {
       c.options.showValues = true;
       return std::string();
     }},
    {"format", true, [](PickCommand& c, std::string_view v) { return Format(c, v); }},
    {"copy", false,
     [](PickCommand& c, std::string_view) {
       c.copy = true;
       return std::string();
     }},
    {"no-mouse", false,
     [](PickCommand& c, std::string_view) {
       c.options.mouse = false;
       return std::string();
     }},
    {"blink-style", true,
     [](PickCommand& c, std::string_view v) { return BlinkStyleNamed(c.options.blink, v); }},
    {"palette", true,
     [](PickCommand& c, std::string_view v) { return PaletteNamed(c.options.palette, v); }},
    {"inline", false,
     [](PickCommand& c, std::string_view) {
       c.options.drawInline = true;
       return std::string();
     }},
    {"help", false, nullptr},
    {"version", false, nullptr},
}};

// The pointer leads into the constant table, so it stays valid for the whole run; null means no
// such option.
const Option* Find(std::string_view name) {
  for (const Option& option : kPickOptions) {
    if (option.name == name) return &option;
  }
  return nullptr;
}

// A message is one line on a terminal: an argument's control bytes (C0, DEL,
// C1) and bytes that are not UTF-8 are shown as escapes, never sent as they
// are; a backslash is doubled so that no escape is ambiguous.
std::string Escaped(std::string_view text) {
  std::string out;
  // A lower bound only: an escaped byte grows to two or four characters.
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    // Unsigned, because a plain char may be negative from 0x80 up, which would upset the range
    // tests and the index into kHex.
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte == '\\') {
      out += "\\\\";
    } else if (byte == '\n') {
      out += "\\n";
    } else if (byte == '\r') {
      out += "\\r";
    } else if (byte == '\t') {
      out += "\\t";
    } else if (byte >= 0x20 && byte < 0x7F) {
      out += text[i];
    } else if (const std::size_t length = Utf8Length(text.substr(i));
               length > 1 && !IsControl(CodePointAt(text.substr(i), length))) {
      // A printable character of several bytes is copied whole, and the continue skips the
      // single-byte step at the end of the loop. A C1 control in its two-byte form fails the test
      // above instead and is escaped: its first byte 0xC2 gives \xc2.
      out += text.substr(i, length);
      i += length;
      continue;
    } else {
      constexpr std::string_view kHex = "0123456789abcdef";
      out += "\\x";
      // High digit first: byte 0x1B gives 1 and then b, so ESC is shown as \x1b.
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    }
    ++i;
  }
  return out;
}

// Every message passes here, so no argument pasted into one reaches the
// terminal raw.
CommandLine Error(std::string_view message) {
  // The fixed wording is escaped along with the argument, so a backslash or line break written
  // into a message would show as an escape too.
  return CommandLine{.action = Action::kError, .pick = {}, .error = Escaped(message)};
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string_view>& arguments) {
  CommandLine line;
  std::size_t next = 0;
  // Only the first argument can be the command; 'pick' anywhere later is refused as an unexpected
  // argument.
  if (!arguments.empty() && arguments[0] == "pick") {
    line.action = Action::kPick;
    next = 1;
  }
  for (; next < arguments.size(); ++next) {
    const std::string_view argument = arguments[next];
    std::string_view name;
    if (argument == "-h") {
      name = "help";
    } else if (argument.starts_with("--") && argument.size() > 2) {
      name = argument.substr(2);
    } else if (argument.starts_with("-") && argument.size() > 1) {
      // Also catches a bare '--', which is too short for the branch above. A lone '-' and an empty
      // argument fall to the next branch.
      return Error("unknown option '" + std::string(argument) + "'");
    } else {
      return Error("unexpected argument '" + std::string(argument) + "'");
    }
    // Kept optional to tell a missing value from an empty one: '--title=' gives an empty title,
    // while '--title' goes on to take the next argument.
    std::optional<std::string_view> value;
    // Splits at the first '=', so a value may contain more of them: '--title=a=b' gives the name
    // title and the value a=b. The value must be cut out before name is shortened.
    if (const std::size_t equals = name.find('='); equals != std::string_view::npos) {
      value = name.substr(equals + 1);
      name = name.substr(0, equals);
    }
    const Option* option = Find(name);
    const std::string shown = "--" + std::string(name);
    if (!option) return Error("unknown option '" + shown + "'");
    // Has to come before the test for pick's own options, so that both work without 'pick', and
    // before apply, which is null for them.
    if (name == "help" || name == "version") {
      if (value) return Error(shown + " takes no value");
      // Ends the parse at once: options already read are dropped and later arguments are not
      // looked at, though an error earlier on the line has already been returned.
      return CommandLine{
          .action = name == "help" ? Action::kHelp : Action::kVersion, .pick = {}, .error = {}};
    }
    // The demo takes the options of how it draws; the rest are pick's.
    if (line.action != Action::kPick && name != "no-mouse" && name != "blink-style") {
      return Error(shown + " is an option of 'colordemo pick'");
    }
    if (option->takesValue && !value) {
      if (next + 1 == arguments.size()) return Error(shown + " needs a value");
      // The next argument is taken whatever it looks like, even with a leading dash, and the
      // loop's own step then moves past it.
      value = arguments[++next];
    } else if (!option->takesValue && value) {
      return Error(shown + " takes no value");
    }
    // Applied as soon as it is read, which is why a repeated or opposing option overrides the
    // earlier one.
    if (std::string problem = option->apply(line.pick, value.value_or("")); !problem.empty()) {
      return Error(shown + ": " + problem);
    }
  }
  // Reached with no arguments too, giving the default CommandLine.
  return line;
}

// A raw string, so \033 and \[ are printed as typed; the text must not contain a closing
// parenthesis directly followed by a double quote, which would end it. The view refers to a
// literal and never expires. Option names, formats and defaults are repeated here by hand and must
// follow the table.
std::string_view UsageText() {
  return R"(Usage: colordemo [--no-mouse] [--blink-style STYLE]
       colordemo pick [OPTION]...
       colordemo --help | --version

Without 'pick', the colour chooser demonstration runs on this terminal: a
click frames a colour, a click on the framed one selects it, the wheel moves
the background (--no-mouse leaves the mouse to the terminal, to select text).

'colordemo pick' runs the chooser alone on the controlling terminal and
prints the choice on standard output, so that $(colordemo pick) works.
  --fg COLOUR        starting foreground, 0-15 (7), a json name or #rrggbb
  --bg COLOUR        starting background, 0-7 (default 0), the same way
  --start TEXT       start at what pick printed before, in any format
  --title TEXT       the title on the first row, shown as given
  --no-title         no title
  --subtitle TEXT    the subtitle on the third row, shown as given
  --no-subtitle      no subtitle
  --blink            offer the blinking form of the chosen colour
  --values           show the numbers of the current colours
  --format FORMAT    plain, shell and json give PC colour numbers (1 is blue),
                     ansi, tmux, git and fish the ANSI ones (1 is red):
                     plain: "fg bg attr" (fg 16-31 when blinking; the default)
                     shell: FG=.. BG=.. ATTR=.. BLINK=0|1 FG_ANSI=.. BG_ANSI=..
                     sgr:   the sequence (blink is 5), to a terminal \033[...m
                     sgr-params: inside it, 0;93;44, for LS_COLORS
                     json:  numbers, ANSI numbers, names, RGB and contrast
                     ansi:  "fg bg" for tput setaf and setab (without blink)
                     hex:   "#rrggbb #rrggbb" (without blink)
                     tmux:  a style: fg=colour11,bg=colour4 (,blink)
                     git:   a colour: brightyellow blue (blink)
                     fish:  set_color's words: bryellow --background=blue
                     ps1:   the sgr sequence as \[\033[...m\] for a bash prompt
                     a text with {name}s, json's fields: '{fg_ansi};{bg_ansi}'
  --copy             also put the output on the clipboard (OSC 52)
  --no-mouse         do not use the mouse
  --palette PALETTE  pc: the PC's sixteen colours (the default); terminal:
                     the terminal's own, as its theme shows them (none set)
  --inline           draw over the screen as it is and leave the chooser on
                     view; by default the screen comes back as it was
  --blink-style STYLE  (the demo's too) console: the program blinks the text
                     (the default: terminals disagree on blink, some hide
                     it); terminal: SGR 5; none: still (reduced motion)
Ctrl+C cancels: nothing is printed.

  -h, --help         show this help and exit
  --version          show the version and exit

Exit status: 0 after a choice, --help or --version; 1 with no terminal to
draw on, or its input ended before a choice; 2 for a wrong command line; 3 when
standard output could not take it (closed, full); 130 when pick was cancelled.
)";
}

// Has no line break at its end, unlike UsageText, so the caller has to supply one.
std::string_view UsageHint() {
  return "Try 'colordemo --help' for more information.";
}

// Joined by the compiler from adjacent literals, so COLORDEMO_VERSION must be defined as a quoted
// string; a bare number would not compile.
std::string VersionText() {
  return "colordemo " COLORDEMO_VERSION;
}

}  // namespace colordemo
