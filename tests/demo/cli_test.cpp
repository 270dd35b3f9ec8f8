// The command line, the output forms of `colordemo pick`, and the program
// run as scripts run it: help, version, wrong options, pick in a terminal
// with its result on standard output.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "chooser/pick.h"
#include "console/platform/posix_terminal.h"
#include "console/screen/cp437.h"
#include "demo/command_line.h"
#include "demo/pick_output.h"
#include "demo/screen_text.h"
#include "demo/terminal_check.h"
#include "support/memory_terminal.h"
#include "support/pty_session.h"

namespace colordemo {

// Failures name the colours, not the bytes.
void PrintTo(const Choice& choice, std::ostream* out) {
  *out << choice.foreground << " on " << choice.background << (choice.blink ? " blinking" : "")
       << ", attribute " << choice.attribute;
}

// GoogleTest finds this overload through argument-dependent lookup, so it has to stay in namespace
// colordemo and outside the unnamed namespace below. Moved in there, it would no longer be picked
// and a failed comparison would fall back to a generic dump.
void PrintTo(const PickOutcome& outcome, std::ostream* out) {
  // Indexed by the numeric value of PickEnd, so the words must stand in the order of the
  // enumerators. An enumerator added or moved needs the same change here, or the index names the
  // wrong end or runs past the array.
  constexpr const char* kEnds[] = {"chosen", "cancelled", "input ended"};
  *out << kEnds[static_cast<int>(outcome.end)];
  // Goes back through GoogleTest's printer, which picks the overload for Choice above. An outcome
  // without a choice prints its end alone.
  if (outcome.choice) *out << ": " << testing::PrintToString(*outcome.choice);
}

namespace {

// Taking a vector by value lets the tests write the arguments as a braced list. The elements are
// views: a string built in the call, such as the joined --blink-style one below, lives until the
// end of that full expression, which covers the parse.
CommandLine Parse(std::vector<std::string_view> arguments) {
  return ParseCommandLine(arguments);
}

TEST(CommandLine, ActionsAndOptions) {
  EXPECT_EQ(Parse({}).action, Action::kDemo);
  EXPECT_EQ(Parse({"-h"}).action, Action::kHelp);
  EXPECT_EQ(Parse({"--help"}).action, Action::kHelp);
  EXPECT_EQ(Parse({"pick", "--help"}).action, Action::kHelp);
  EXPECT_EQ(Parse({"--version"}).action, Action::kVersion);
  // The option is accepted without the word pick and still lands in pick.options, so a setting
  // that both actions share has one place to be read from.
  const CommandLine demoWithoutMouse = Parse({"--no-mouse"});
  EXPECT_EQ(demoWithoutMouse.action, Action::kDemo);
  EXPECT_FALSE(demoWithoutMouse.pick.options.mouse);
  for (auto [name, style] : {std::pair{"console", BlinkStyle::kConsole},
                             {"terminal", BlinkStyle::kTerminal},
                             {"none", BlinkStyle::kNone}}) {
    // Covers both spellings along with both actions: pick gets the option and its value as two
    // arguments, the demo gets them joined by an equals sign.
    for (const bool pick : {false, true}) {
      const CommandLine line = pick ? Parse({"pick", "--blink-style", name})
                                    : Parse({"--blink-style=" + std::string(name)});
      ASSERT_EQ(line.action, pick ? Action::kPick : Action::kDemo) << line.error;
      EXPECT_EQ(line.pick.options.blink, style) << name;
    }
  }

  const CommandLine defaults = Parse({"pick"});
  EXPECT_EQ(defaults.action, Action::kPick);
  // Light grey on black, the PC's usual text colours. The tests of PickOn below rely on this
  // start: a bare Enter there gives 7, 0 and attribute 7.
  EXPECT_EQ(defaults.pick.options.foreground, 7);
  EXPECT_EQ(defaults.pick.options.background, 0);
  EXPECT_TRUE(defaults.pick.options.showTitle);
  EXPECT_TRUE(defaults.pick.options.cancelOnCtrlC);
  EXPECT_TRUE(defaults.pick.options.mouse);
  EXPECT_EQ(defaults.pick.format, OutputFormat::kPlain);
  EXPECT_EQ(defaults.pick.options.palette, Palette::kPc);
  EXPECT_FALSE(defaults.pick.options.drawInline);
  EXPECT_EQ(defaults.pick.options.blink, BlinkStyle::kConsole);

  // The colours, format, palette, mouse and inline settings all differ from the defaults checked
  // above, so an option that was parsed and then dropped would show. Separate and joined values
  // are mixed in one line on purpose of the same check.
  const CommandLine all = Parse({"pick", "--fg", "15", "--bg=7", "--title", "--odd title",
                                 "--no-subtitle", "--blink", "--values", "--format", "json",
                                 "--copy", "--no-mouse", "--palette", "terminal", "--inline"});
  // Stops here when the line was refused, since the comparisons below would then only repeat that
  // one failure; the parser's message says which argument it was.
  ASSERT_EQ(all.action, Action::kPick) << all.error;
  EXPECT_EQ(all.pick.options.foreground, 15);
  EXPECT_EQ(all.pick.options.background, 7);
  EXPECT_EQ(all.pick.options.title, "--odd title");  // a value is taken as it stands
  EXPECT_FALSE(all.pick.options.showSubtitle);
  EXPECT_TRUE(all.pick.options.offerBlink);
  EXPECT_TRUE(all.pick.options.showValues);
  EXPECT_EQ(all.pick.format, OutputFormat::kJson);
  EXPECT_TRUE(all.pick.copy);
  EXPECT_FALSE(all.pick.options.mouse);
  EXPECT_EQ(all.pick.options.palette, Palette::kTerminal);
  EXPECT_TRUE(all.pick.options.drawInline);
  // The repeated option ends on the default value, so the result can only come from the second one
  // replacing the first.
  EXPECT_EQ(Parse({"pick", "--palette=terminal", "--palette=pc"}).pick.options.palette,
            Palette::kPc);

  // The last of a pair wins.
  EXPECT_FALSE(Parse({"pick", "--title", "x", "--no-title"}).pick.options.showTitle);
  EXPECT_TRUE(Parse({"pick", "--no-title", "--title", "x"}).pick.options.showTitle);
  for (auto [name, format] : {std::pair{"plain", OutputFormat::kPlain},
                              {"shell", OutputFormat::kShell},
                              {"sgr", OutputFormat::kSgr},
                              {"ansi", OutputFormat::kAnsi},
                              {"hex", OutputFormat::kHex},
                              {"tmux", OutputFormat::kTmux},
                              {"git", OutputFormat::kGit},
                              {"ps1", OutputFormat::kPs1},
                              {"sgr-params", OutputFormat::kSgrParams},
                              {"fish", OutputFormat::kFish}}) {
    EXPECT_EQ(Parse({"pick", "--format", name}).pick.format, format) << name;
  }
  // This value is none of the format names; its braces make it a template. The pattern is kept as
  // written and is filled in later by FormatChoice.
  const CommandLine pattern = Parse({"pick", "--format", "{fg_ansi};{bg_ansi}"});
  EXPECT_EQ(pattern.pick.format, OutputFormat::kTemplate) << pattern.error;
  EXPECT_EQ(pattern.pick.formatTemplate, "{fg_ansi};{bg_ansi}");
  // Colours by name or value, and a start from pick's output; the last wins.
  const CommandLine named = Parse({"pick", "--fg", "Light-Grey", "--bg=#aa5500"});
  // Capitals and the hyphen make no difference to a name. The hex value on the line above is
  // exactly the standard RGB of colour 6, brown, which is why it is accepted; "#123456" is refused
  // in the next test because it matches no colour.
  EXPECT_EQ(named.pick.options.foreground, 7) << named.error;
  EXPECT_EQ(named.pick.options.background, 6);
  // This is the tmux form, which counts in ANSI numbers: colour11 is the PC's 14 and colour4 is
  // the PC's 1. As --start comes after --fg, its foreground replaces the 3.
  const CommandLine start = Parse({"pick", "--fg", "3", "--start", "fg=colour11,bg=colour4,blink"});
  EXPECT_EQ(start.pick.options.foreground, 14) << start.error;
  EXPECT_EQ(start.pick.options.background, 1);
  // The plain form holds the foreground plus 16 for blink, the background and the attribute: 28 is
  // 12 + 16, and 76 is 28 + 3 × 16. An option given after --start changes just its own part, here
  // the background.
  EXPECT_EQ(Parse({"pick", "--start", "28 3 76", "--bg", "2"}).pick.options.background, 2);
  EXPECT_EQ(Parse({"pick", "--start", "28 3 76"}).pick.options.foreground, 12);
}

// The endings of the messages are shared by the two tests below, which put the option and the
// quoted value in front of them. A change of wording in the parser therefore needs one change
// here.
const std::string kNoForeground =
    " is not a colour: 0-15, a name such as 'light grey' or '#rrggbb'";
// A background has only eight colours, so it gets a narrower range than the foreground, and a name
// or hex value has to belong to one of those eight.
const std::string kNoBackground =
    " is not a colour: 0-7, a name such as 'light grey' or '#rrggbb' of colours 0-7";
const std::string kNoFormat =
    " is not one of plain, shell, sgr, sgr-params, json, ansi, hex, tmux, git, fish, ps1, or a "
    "template such as '{fg_ansi};{bg_ansi}'";
const std::string kNoStart =
    " is not what pick prints (plain, shell, sgr, sgr-params, json, ansi, hex, tmux, git, fish or "
    "ps1)";

// The rows sit at the edges of what is accepted. "3x" must fail although it begins with a number,
// and twenty nines must give the ordinary message instead of wrapping round to some valid colour.
// "yellow" is colour 14 and so fails as a background only. "7 0 8" has the right shape, but 7 + 0
// × 16 is 7, not 8. An unclosed brace is quoted from where it opens up to the next opening brace
// or the end.
TEST(CommandLine, WrongArgumentsSayWhatIsWrong) {
  const struct {
    std::vector<std::string_view> arguments;
    // The message as the parser returns it. The program adds its own name in front and a hint
    // about --help after it, which the tests of the program check.
    std::string error;
  } cases[] = {
      {{"--frobnicate"}, "unknown option '--frobnicate'"},
      {{"-x"}, "unknown option '-x'"},
      {{"extra"}, "unexpected argument 'extra'"},
      {{"pick", "extra"}, "unexpected argument 'extra'"},
      {{"pick", "--"}, "unknown option '--'"},
      {{"--fg", "3"}, "--fg is an option of 'colordemo pick'"},
      {{"pick", "--fg"}, "--fg needs a value"},
      {{"pick", "--fg", "16"}, "--fg: '16'" + kNoForeground},
      {{"pick", "--fg", "-1"}, "--fg: '-1'" + kNoForeground},
      {{"pick", "--fg", "3x"}, "--fg: '3x'" + kNoForeground},
      {{"pick", "--fg="}, "--fg: ''" + kNoForeground},
      {{"pick", "--fg", "99999999999999999999"}, "--fg: '99999999999999999999'" + kNoForeground},
      {{"pick", "--fg", "#123456"}, "--fg: '#123456'" + kNoForeground},
      {{"pick", "--bg", "8"}, "--bg: '8'" + kNoBackground},
      {{"pick", "--bg", "yellow"}, "--bg: 'yellow'" + kNoBackground},
      {{"pick", "--format", "xml"}, "--format: 'xml'" + kNoFormat},
      {{"pick", "--format", "{fg};{bold}"},
       "--format: unknown field '{bold}' (the fields are fg, bg, attr, blink, sgr, name, fg_rgb, "
       "bg_rgb, contrast, fg_ansi, bg_ansi)"},
      {{"pick", "--format", "{fg_ansi;{bg}"}, "--format: the brace at '{fg_ansi;' is not closed"},
      {{"pick", "--format", "fg={fg"}, "--format: the brace at '{fg' is not closed"},
      {{"pick", "--start", "7 0 8"}, "--start: '7 0 8'" + kNoStart},
      {{"pick", "--start", "yellow"}, "--start: 'yellow'" + kNoStart},
      {{"pick", "--start"}, "--start needs a value"},
      {{"pick", "--blink=yes"}, "--blink takes no value"},
      {{"pick", "--palette", "vga"}, "--palette: 'vga' is not one of pc, terminal"},
      {{"pick", "--palette"}, "--palette needs a value"},
      {{"--blink-style", "slow"}, "--blink-style: 'slow' is not one of console, terminal, none"},
      {{"pick", "--blink-style"}, "--blink-style needs a value"},
      {{"pick", "--inline=no"}, "--inline takes no value"},
      {{"--inline"}, "--inline is an option of 'colordemo pick'"},
      {{"--help=me"}, "--help takes no value"},
  };
  for (const auto& c : cases) {
    const CommandLine line = Parse(c.arguments);
    // The action is checked as well as the text: an error message beside a valid action would let
    // the program run on with a wrong command line.
    EXPECT_EQ(line.action, Action::kError) << c.error;
    EXPECT_EQ(line.error, c.error);
  }
}

TEST(CommandLine, BytesThatATerminalWouldObeyAreShownEscaped) {
  // The message goes to a terminal as one line: none of an argument's bytes
  // may move the cursor, set the clipboard or start a sequence there.
  const struct {
    // Views carry their length, so a row can hold a NUL byte: "1\0" with length 2 has to come out
    // as '1\x00' and not end at the 1.
    std::vector<std::string_view> arguments;
    // Newline, tab and carriage return are written with their letters, other bytes with two
    // hexadecimal digits. Raw strings are used so that the backslashes in a row are the characters
    // the user sees.
    std::string error;
  } cases[] = {
      {{"pick", "--fg", "\x1b]52;c;SGVsbG8=\a"},
       R"(--fg: '\x1b]52;c;SGVsbG8=\x07')" + kNoForeground},
      {{"pick", "--format", "a\nb"}, R"(--format: 'a\nb')" + kNoFormat},
      {{"pick", "--format", "{\x1b[2J}"},
       R"(--format: unknown field '{\x1b[2J}' (the fields are fg, bg, attr, blink, sgr, name, )"
       "fg_rgb, bg_rgb, contrast, fg_ansi, bg_ansi)"},
      {{"pick", "--start", "\x1b[0;100m"}, R"(--start: '\x1b[0;100m')" + kNoStart},
      {{"one\ttwo\r"}, R"(unexpected argument 'one\ttwo\r')"},
      {{"-\x1b[2J"}, R"(unknown option '-\x1b[2J')"},
      {{"--x\x7f"}, R"(unknown option '--x\x7f')"},
      {{"pick", "--fg\x1b[2J=3"}, R"(unknown option '--fg\x1b[2J')"},
      {{"pick", "--bg=\x1b"}, R"(--bg: '\x1b')" + kNoBackground},
      {{"pick", "--fg", std::string_view("1\0", 2)}, R"(--fg: '1\x00')" + kNoForeground},
      // C1 controls, raw and as UTF-8.
      {{"pick", "--fg",
        "\x9b"
        "2J"},
       R"(--fg: '\x9b2J')" + kNoForeground},
      {{"pick", "--fg",
        "\xc2\x9b"
        "2J"},
       R"(--fg: '\xc2\x9b2J')" + kNoForeground},
      // Bytes that are not UTF-8: cut short, overlong, a surrogate, past U+10FFFF.
      {{"pick", "--fg", "\xe2\x96"}, R"(--fg: '\xe2\x96')" + kNoForeground},
      {{"pick", "--fg", "\xc0\xaf"}, R"(--fg: '\xc0\xaf')" + kNoForeground},
      {{"pick", "--fg", "\xed\xa0\x80"}, R"(--fg: '\xed\xa0\x80')" + kNoForeground},
      {{"pick", "--fg", "\xf4\x90\x80\x80"}, R"(--fg: '\xf4\x90\x80\x80')" + kNoForeground},
      // Printable UTF-8 stays; a backslash is doubled so that an escape is
      // never ambiguous.
      {{"pick", "--fg", "gr\xc3\xbcn \xe2\x96\x88 \xf0\x9f\x8e\xa8"},
       "--fg: 'gr\xc3\xbcn \xe2\x96\x88 \xf0\x9f\x8e\xa8'" + kNoForeground},
      {{"pick", "--fg", R"(\x1b)"}, R"(--fg: '\\x1b')" + kNoForeground},
  };
  for (const auto& c : cases) {
    const CommandLine line = Parse(c.arguments);
    EXPECT_EQ(line.action, Action::kError) << c.error;
    // The comparison is exact, so a byte left raw in the message or escaped twice fails as well as
    // one that is missing.
    EXPECT_EQ(line.error, c.error);
  }
}

TEST(CommandLine, UsageNamesEveryOption) {
  // Nothing ties this list to the parser: a new option has to be added here by hand, or its
  // absence from the help text goes unnoticed.
  for (const char* option : {"--fg", "--bg", "--title", "--no-title", "--subtitle", "--no-subtitle",
                             "--blink", "--values", "--format", "--copy", "--no-mouse", "--palette",
                             "--start", "--inline", "--help", "--version"}) {
    EXPECT_NE(UsageText().find(option), std::string_view::npos) << option;
  }
}

TEST(PickOutput, EachFormat) {
  // The attribute is the foreground plus 16 times the background: 10 + 1 × 16 = 26.
  const Choice lightGreenOnBlue{.foreground = 10, .background = 1, .blink = false, .attribute = 26};
  // Blink adds 16 to the foreground: 4 + 16 = 20, and 20 + 6 × 16 = 116. The plain format prints
  // that 20 as its first number, which is how its three numbers carry blink; the shell and JSON
  // forms print the bare 4 and a separate flag.
  const Choice blinkingRedOnBrown{
      .foreground = 4, .background = 6, .blink = true, .attribute = 116};
  const struct {
    Choice choice;
    OutputFormat format;
    // In the SGR forms 0 resets, 5 blinks, and the colours use ANSI numbers: 30 plus the number,
    // or 90 plus the number less 8 for a bright foreground, and 40 plus the number for the
    // background. Light green is ANSI 10, so 92; blue is ANSI 4, so 44.
    std::string output;
  } cases[] = {
      {lightGreenOnBlue, OutputFormat::kPlain, "10 1 26\n"},
      {blinkingRedOnBrown, OutputFormat::kPlain, "20 6 116\n"},
      {lightGreenOnBlue, OutputFormat::kShell, "FG=10 BG=1 ATTR=26 BLINK=0 FG_ANSI=10 BG_ANSI=4\n"},
      {blinkingRedOnBrown, OutputFormat::kShell,
       "FG=4 BG=6 ATTR=116 BLINK=1 FG_ANSI=1 BG_ANSI=3\n"},
      // PC blue (1) is ANSI 4, PC brown (6) is ANSI 3, PC red (4) is ANSI 1.
      {lightGreenOnBlue, OutputFormat::kSgr, "\x1b[0;92;44m"},
      {blinkingRedOnBrown, OutputFormat::kSgr, "\x1b[0;5;31;43m"},
      {lightGreenOnBlue, OutputFormat::kJson,
       "{\"fg\": 10, \"bg\": 1, \"attr\": 26, \"blink\": false, \"sgr\": \"\\u001b[0;92;44m\", "
       "\"name\": \"light green on blue\", \"fg_rgb\": \"#55ff55\", \"bg_rgb\": \"#0000aa\", "
       "\"contrast\": 10.01, \"fg_ansi\": 10, \"bg_ansi\": 4}\n"},
      {blinkingRedOnBrown, OutputFormat::kJson,
       "{\"fg\": 4, \"bg\": 6, \"attr\": 116, \"blink\": true, \"sgr\": \"\\u001b[0;5;31;43m\", "
       "\"name\": \"blinking red on brown\", \"fg_rgb\": \"#aa0000\", \"bg_rgb\": \"#aa5500\", "
       "\"contrast\": 1.48, \"fg_ansi\": 1, \"bg_ansi\": 3}\n"},
      // Blink: tmux and git have a word for it, ansi and hex leave it out.
      {lightGreenOnBlue, OutputFormat::kAnsi, "10 4\n"},
      {blinkingRedOnBrown, OutputFormat::kAnsi, "1 3\n"},
      {lightGreenOnBlue, OutputFormat::kHex, "#55ff55 #0000aa\n"},
      {blinkingRedOnBrown, OutputFormat::kHex, "#aa0000 #aa5500\n"},
      {lightGreenOnBlue, OutputFormat::kTmux, "fg=colour10,bg=colour4\n"},
      {blinkingRedOnBrown, OutputFormat::kTmux, "fg=colour1,bg=colour3,blink\n"},
      {lightGreenOnBlue, OutputFormat::kGit, "brightgreen blue\n"},
      {blinkingRedOnBrown, OutputFormat::kGit, "red yellow blink\n"},
      {lightGreenOnBlue, OutputFormat::kPs1, "\\[\\033[0;92;44m\\]\n"},
      {blinkingRedOnBrown, OutputFormat::kPs1, "\\[\\033[0;5;31;43m\\]\n"},
      {lightGreenOnBlue, OutputFormat::kSgrParams, "0;92;44\n"},
      {blinkingRedOnBrown, OutputFormat::kSgrParams, "0;5;31;43\n"},
      // fish's set_color has no blink.
      {lightGreenOnBlue, OutputFormat::kFish, "brgreen --background=blue\n"},
      {blinkingRedOnBrown, OutputFormat::kFish, "red --background=yellow\n"},
  };
  // With no destination named, FormatChoice gives the captured form: the sgr rows expect raw bytes
  // with no newline after them.
  for (const auto& c : cases) EXPECT_EQ(FormatChoice(c.choice, c.format), c.output);
  // A template takes json's values, strings unquoted; the rest as it stands.
  const struct {
    Choice choice;
    // Text outside the braces is copied, a closing brace with no opening one included, and a
    // newline is added at the end. A field may occur more than once: "{fg}{fg}" gives "1010".
    std::string pattern, output;
  } templates[] = {
      {lightGreenOnBlue, "{fg_ansi};{bg_ansi}", "10;4\n"},
      {blinkingRedOnBrown, "{fg}/{bg}/{attr} {blink} {fg_rgb}{bg_rgb} {contrast}",
       "4/6/116 true #aa0000#aa5500 1.48\n"},
      {lightGreenOnBlue, "name=\"{name}\" {sgr}x}",
       "name=\"light green on blue\" \x1b[0;92;44mx}\n"},
      {lightGreenOnBlue, "{fg}{fg}", "1010\n"},
  };
  for (const auto& t : templates) {
    // No problem reported means the pattern is accepted. It is checked before the formatting, so a
    // pattern that is refused is told apart from one that is filled in wrongly.
    EXPECT_EQ(TemplateProblem(t.pattern), std::nullopt) << t.pattern;
    EXPECT_EQ(FormatChoice(t.choice, OutputFormat::kTemplate, OutputTo::kCapture, t.pattern),
              t.output);
  }
  // To a terminal, which would obey it, the sequence is written out.
  EXPECT_EQ(FormatChoice(lightGreenOnBlue, OutputFormat::kTemplate, OutputTo::kTerminal, "<{sgr}>"),
            "<\\033[0;92;44m>\n");
}

TEST(PickOutput, JsonUnderTheTerminalsPaletteGivesTheReportedValuesOrNull) {
  // The same colour numbers as light green on blue above, with the RGB values a terminal might
  // report for them. The contrast is worked out from these: 3.67 here against 10.01 for the
  // standard values.
  Choice reported{.foreground = 10,
                  .background = 1,
                  .blink = false,
                  .attribute = 26,
                  .palette = Palette::kTerminal,
                  .foregroundRgb = Rgb{0x8a, 0xe2, 0x34},
                  .backgroundRgb = Rgb{0x34, 0x65, 0xa4}};
  EXPECT_EQ(
      FormatChoice(reported, OutputFormat::kJson),
      "{\"fg\": 10, \"bg\": 1, \"attr\": 26, \"blink\": false, \"sgr\": \"\\u001b[0;92;44m\", "
      "\"name\": \"light green on blue\", \"fg_rgb\": \"#8ae234\", \"bg_rgb\": \"#3465a4\", "
      "\"contrast\": 3.67, \"fg_ansi\": 10, \"bg_ansi\": 4}\n");
  // The hex format follows the reported values too, while the fields made from colour numbers,
  // such as sgr and name, stay the same as under the PC palette.
  EXPECT_EQ(FormatChoice(reported, OutputFormat::kHex), "#8ae234 #3465a4\n");
  // Not reported: not the standard value in its place.
  reported.backgroundRgb.reset();
  // The contrast needs both colours, so one missing value makes it null as well. The foreground
  // that was reported is still given.
  const std::string json = FormatChoice(reported, OutputFormat::kJson);
  EXPECT_NE(json.find("\"fg_rgb\": \"#8ae234\", \"bg_rgb\": null, \"contrast\": null,"),
            std::string::npos)
      << json;
}

TEST(PickOutput, SgrOfEveryColourFollowsThePaletteTable) {
  // PC number -> SGR foreground, from the standard palette's table.
  const int sgr[16] = {30, 34, 32, 36, 31, 35, 33, 37, 90, 94, 92, 96, 91, 95, 93, 97};
  for (int fg = 0; fg < 16; ++fg) {
    // Folds the sixteen foregrounds onto the eight backgrounds, so each background is met twice
    // without leaving its range.
    const int bg = fg % 8;
    // A background code is the foreground code of the same colour plus 10. For foreground 9 the
    // background is 1, which gives 94 and 34 + 10 = 44. The attribute is left at 0 because the
    // sequence is expected to come from the two colours alone.
    EXPECT_EQ(SgrSequence({.foreground = fg, .background = bg, .blink = false, .attribute = 0}),
              "\x1b[0;" + std::to_string(sgr[fg]) + ";" + std::to_string(sgr[bg] + 10) + "m");
  }
}

TEST(PickOutput, AnsiFormsOfEveryColourFollowTheTable) {
  // The README's table: PC number, ANSI number, git's name, RGB.
  const struct {
    // The two numberings differ by exchanging the bits for red and blue, worth 4 and 1; green and
    // the bright bit stay. So 1 becomes 4, 3 becomes 6 and 11 (8 + 2 + 1) becomes 14 (8 + 4 + 2),
    // while 0, 2, 5 and 7 keep their numbers, as do their bright versions.
    int pc, ansi;
    std::string_view git, rgb;
  } table[] = {
      {0, 0, "black", "#000000"},
      {1, 4, "blue", "#0000aa"},
      {2, 2, "green", "#00aa00"},
      {3, 6, "cyan", "#00aaaa"},
      {4, 1, "red", "#aa0000"},
      {5, 5, "magenta", "#aa00aa"},
      {6, 3, "yellow", "#aa5500"},
      {7, 7, "white", "#aaaaaa"},
      {8, 8, "brightblack", "#555555"},
      {9, 12, "brightblue", "#5555ff"},
      {10, 10, "brightgreen", "#55ff55"},
      {11, 14, "brightcyan", "#55ffff"},
      {12, 9, "brightred", "#ff5555"},
      {13, 13, "brightmagenta", "#ff55ff"},
      {14, 11, "brightyellow", "#ffff55"},
      {15, 15, "brightwhite", "#ffffff"},
  };
  const auto& on = table[1];  // blue, whose ANSI number differs
  for (const auto& c : table) {
    const Choice choice{.foreground = c.pc, .background = on.pc, .blink = false, .attribute = 0};
    const std::string ansi = std::to_string(c.ansi);
    EXPECT_EQ(FormatChoice(choice, OutputFormat::kAnsi), ansi + " 4\n") << c.pc;
    EXPECT_EQ(FormatChoice(choice, OutputFormat::kHex), std::string(c.rgb) + " #0000aa\n") << c.pc;
    EXPECT_EQ(FormatChoice(choice, OutputFormat::kTmux), "fg=colour" + ansi + ",bg=colour4\n")
        << c.pc;
    EXPECT_EQ(FormatChoice(choice, OutputFormat::kGit), std::string(c.git) + " blue\n") << c.pc;
    // The bright colours cannot be backgrounds, so only the first eight are tried on that side.
    // Black is put in front, whose number is 0 in both tables.
    if (c.pc < 8) {
      const Choice background{.foreground = 0, .background = c.pc, .blink = false, .attribute = 0};
      EXPECT_EQ(FormatChoice(background, OutputFormat::kAnsi), "0 " + ansi + "\n") << c.pc;
      EXPECT_EQ(FormatChoice(background, OutputFormat::kGit), "black " + std::string(c.git) + "\n")
          << c.pc;
    }
  }
}

TEST(PickOutput, SgrToATerminalIsWrittenOutAsPrintfTakesIt) {
  // Captured, the sequence is the bytes; on a terminal they would recolour
  // the shell instead of showing what was chosen.
  const Choice yellowOnBlue{.foreground = 14, .background = 1, .blink = false, .attribute = 30};
  // The captured form ends at the sequence itself, with no newline. The written-out form checked
  // next is a line of text and so ends in one.
  EXPECT_EQ(FormatChoice(yellowOnBlue, OutputFormat::kSgr, OutputTo::kCapture), "\x1b[0;93;44m");
  EXPECT_EQ(FormatChoice(yellowOnBlue, OutputFormat::kSgr, OutputTo::kTerminal),
            "\\033[0;93;44m\n");
  // Only sgr carries raw escapes: the rest read the same either way.
  for (const OutputFormat format :
       {OutputFormat::kPlain, OutputFormat::kJson, OutputFormat::kPs1}) {
    EXPECT_EQ(FormatChoice(yellowOnBlue, format, OutputTo::kTerminal),
              FormatChoice(yellowOnBlue, format, OutputTo::kCapture));
  }
  // Escapes have three octal digits, zeros in front included, so a digit that follows cannot be
  // read as part of one. The backslash is doubled so that printf gives back a single one. The
  // length of 7 is needed to keep the NUL at the end.
  EXPECT_EQ(PrintfEscaped(std::string_view("a\\b\x1b\x7f\n\0", 7)), R"(a\\b\033\177\012\000)");
}

TEST(PickOutput, ClipboardWarningWhereAMultiplexerKeepsTheCopy) {
  const char* const kTmux = "/tmp/tmux-1000/default,4242,0";
  // An empty optional stands for tmux not having answered at all. The table treats an empty answer
  // and an unexpected word such as "onn" in the same way: the warning says that tmux did not say.
  const std::optional<std::string> unknown;
  const struct {
    // A null pointer is a variable that is not set, as getenv returns it. The first two rows
    // expect the same result for null and for an empty string.
    const char* tmux;
    const char* sty;
    std::optional<std::string> setClipboard;  // what tmux said
    std::string_view says;                    // empty: no warning
  } cases[] = {
      {nullptr, nullptr, unknown, ""},
      {"", "", unknown, ""},  // set but empty: no multiplexer
      // tmux passes the copy on with set-clipboard on only.
      {kTmux, nullptr, "on\n", ""},
      {kTmux, nullptr, "on", ""},
      {kTmux, nullptr, "off\n", "set-clipboard is off"},
      {kTmux, nullptr, "external\n", "set-clipboard is external"},
      {kTmux, nullptr, unknown, "did not say"},
      {kTmux, nullptr, "", "did not say"},
      {kTmux, nullptr, "onn\n", "did not say"},
      {nullptr, "4242.pts-0.host", unknown, "GNU screen"},
      // Screen inside tmux or around it: the copy stops at screen either way.
      {kTmux, "4242.pts-0.host", "on\n", "GNU screen"},
  };
  for (const auto& c : cases) {
    const std::optional<std::string> warning = ClipboardWarning(c.tmux, c.sty, c.setClipboard);
    // A null pointer cannot be made into a std::string, so an unset variable is shown as a dash in
    // the message of a failure.
    const std::string environment = std::string(c.tmux ? c.tmux : "-") + " " +
                                    (c.sty ? c.sty : "-") + " " +
                                    testing::PrintToString(c.setClipboard);
    if (c.says.empty()) {
      EXPECT_EQ(warning, std::nullopt) << environment;
    } else {
      ASSERT_TRUE(warning) << environment;
      EXPECT_NE(warning->find(c.says), std::string::npos) << *warning;
      // The advice to switch the tmux option on is looked for only where tmux alone holds the copy
      // back; with GNU screen in the way that option would not help.
      if (!c.sty) {
        EXPECT_NE(warning->find("set -s set-clipboard on"), std::string::npos) << *warning;
      }
      // The warning has to stay on one line although tmux's answer, such as "off\n", brings a
      // newline along.
      EXPECT_EQ(warning->find('\n'), std::string::npos) << *warning;
    }
  }
}

TEST(ScreenText, Utf8BecomesCodePage437AndNothingRawReachesTheTerminal) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"Plain title 1", "Plain title 1"},
      {"Caf\xc3\xa9 \xc3\x9f \xe2\x96\x88 \xc2\xa0", "Caf\x82 \xe1 \xdb \xff"},
      // The low codes' glyphs are characters too.
      {"\xe2\x98\xba \xe2\x8c\x82", "\x01 \x7f"},
      // Not in the code page: one '?' for the character.
      {"\xe2\x82\xac \xf0\x9f\x8e\xa8", "? ?"},
      // Control characters, raw and as UTF-8 (C1): one '?' each.
      {"a\x1b[2Jb\tc\x7f", "a?[2Jb?c?"},
      {"\xc2\x9b"
       "2J",
       "?2J"},
      {std::string_view("x\0y", 3), "x?y"},
      // Not UTF-8: one '?' a byte.
      {"\x9b"
       "2J",
       "?2J"},
      {"\xe2\x96", "??"},
      {"\xc0\xaf", "??"},
      {"\xed\xa0\x80", "???"},
      {"\xf4\x90\x80\x80", "????"},
      {"\xe2\x96x", "??x"},
  };
  for (const auto& [utf8, cells] : cases) {
    // Printed as a std::string so that GoogleTest writes control bytes as escapes in the failure
    // message.
    EXPECT_EQ(ScreenText(utf8), cells) << testing::PrintToString(std::string(utf8));
  }
}

TEST(CommandLine, TitlesAreShownAsGiven) {
  // Whether a title is shown is held in a flag of its own, so these two words are ordinary text
  // here and leave both flags on.
  const CommandLine words = Parse({"pick", "--title", "NOTITLE", "--subtitle", "NOSUBTITLE"});
  EXPECT_EQ(words.pick.options.title, "NOTITLE");
  EXPECT_TRUE(words.pick.options.showTitle);
  EXPECT_EQ(words.pick.options.subtitle, "NOSUBTITLE");
  EXPECT_TRUE(words.pick.options.showSubtitle);
  // The parser already stores the titles in the screen's code page: the two UTF-8 bytes of the
  // accented e become the single byte 0x82, and the raw escape becomes a question mark.
  const CommandLine accented = Parse({"pick", "--title", "Caf\xc3\xa9", "--subtitle=\xc3\xa9\x1b"});
  EXPECT_EQ(accented.pick.options.title, "Caf\x82");
  EXPECT_EQ(accented.pick.options.subtitle, "\x82?");
}

TEST(PickOutput, ContrastRatio) {
  // The ratio is that of relative luminance, with 0.05 added to both sides: white on black is 1.05
  // / 0.05 = 21. The lighter colour goes on top whichever comes first, so swapping the arguments
  // gives the same number, and a colour on itself gives 1.
  EXPECT_DOUBLE_EQ(ContrastRatio(StandardRgb(15), StandardRgb(0)), 21.0);
  EXPECT_DOUBLE_EQ(ContrastRatio(StandardRgb(0), StandardRgb(15)), 21.0);
  EXPECT_DOUBLE_EQ(ContrastRatio(StandardRgb(3), StandardRgb(3)), 1.0);
  EXPECT_EQ(ColourName(7), "light grey");
  EXPECT_EQ(ColourName(14), "yellow");
}

TEST(PickOutput, Base64AndTheClipboardSequence) {
  // Lengths 0 to 4 take in both kinds of padding and the step into a second group. The last entry
  // has a NUL in the middle and gives '/' and '+', the two characters of the alphabet that are
  // neither letters nor digits.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"", ""},        {"f", "Zg=="},        {"fo", "Zm8="},
      {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {std::string_view("\xff\x00\xfe", 3), "/wD+"},
  };
  for (const auto& [bytes, encoded] : cases) {
    EXPECT_EQ(Base64(bytes), encoded);
  }
  // The payload is the plain form without its newline: "7 0 7" is encoded as NyAwIDc=. The
  // sequence ends in ESC and a backslash, not in BEL.
  EXPECT_EQ(ClipboardSequence("7 0 7"), "\x1b]52;c;NyAwIDc=\x1b\\");
}

TEST(TerminalCheck, TermThatCannotPlaceTheCursor) {
  // A result that holds a text means that the terminal is refused. An unset TERM and an empty one
  // are both problems, not a reason to try anyway.
  EXPECT_TRUE(TerminalProblem(nullptr));
  EXPECT_TRUE(TerminalProblem(""));
  EXPECT_NE(TerminalProblem("dumb")->find("TERM=dumb"), std::string::npos);
  EXPECT_FALSE(TerminalProblem("xterm-256color"));
  EXPECT_FALSE(TerminalProblem("linux"));
}

TEST(PickOn, ReturnsTheChoiceOrWhyThereIsNone) {
  const PickOptions ignoring{.cancelOnCtrlC = false};
  // Builds the expected result with the attribute stated by hand. From 10 on 4, right and down
  // give 11 on 5, and 11 + 5 × 16 = 91. With blink offered, the first Enter picks the colours, Tab
  // changes the answer and the second Enter takes it: 7 + 16 = 23. The End key leads to the last
  // pair, 15 on 7, which is 127.
  const auto chosen = [](int fg, int bg, bool blink, int attribute) {
    return PickOutcome{
        PickEnd::kChosen,
        Choice{.foreground = fg, .background = bg, .blink = blink, .attribute = attribute}};
  };
  const PickOutcome cancelled{PickEnd::kCancelled, std::nullopt};
  const PickOutcome ended{PickEnd::kInputEnded, std::nullopt};
  // In the kitty reports, 99 is the letter c and 5 is 1 plus 4 for Ctrl; the 1 or 3 after a colon
  // marks the press or the release. Where Ctrl+C comes before Enter, the Enter is there to show
  // that the cancel wins: were it missed, the row would end with a choice.
  const struct {
    PickOptions options;
    std::vector<std::string> chunks;  // one read each
    bool interrupt;                   // a signal from outside before the first read
    PickOutcome outcome;
  } cases[] = {
      {{}, {"\r"}, false, chosen(7, 0, false, 7)},
      {{.foreground = 10, .background = 4}, {"\x1b[C\x1b[B\r"}, false, chosen(11, 5, false, 91)},
      {{.offerBlink = true}, {"\r\t\r"}, false, chosen(7, 0, true, 23)},
      {{.showTitle = false, .showSubtitle = false}, {"\x1b[F\r"}, false, chosen(15, 7, false, 127)},
      {{}, {"\x1b[C"}, false, ended},
      // By default Ctrl+C ends the chooser: as a byte, as a kitty keyboard
      // report, split from the keys before it or not, and as a signal.
      {{}, {"\x1b[C", "\x03", "\r"}, false, cancelled},
      {{}, {"\x1b[C\x03\r"}, false, cancelled},
      {{}, {"\x1b[99;5u", "\r"}, false, cancelled},
      {{}, {"\x1b[99;5:1u\x1b[99;5:3u", "\r"}, false, cancelled},
      {{}, {"\x1b", "[99;5u", "\r"}, false, cancelled},
      {{}, {"\r"}, true, cancelled},
      {{.foreground = 10, .offerBlink = true}, {"\r\x03"}, false, cancelled},
      // Other control keys end nothing.
      {{}, {"\x1b[C", "\x04", "\r"}, false, chosen(8, 0, false, 8)},
      // Turned off, Ctrl+C is a key the chooser has no use for.
      {ignoring, {"\x03", "\r"}, false, chosen(7, 0, false, 7)},
      {ignoring, {"\x1b[99;5u", "\r"}, false, chosen(7, 0, false, 7)},
      {ignoring, {"\r"}, true, chosen(7, 0, false, 7)},
  };
  for (const auto& c : cases) {
    const std::string keys = testing::PrintToString(c.chunks);
    MemoryTerminal terminal;
    // Chunks are queued one by one so that a sequence can be cut between two reads, as in the row
    // that sends ESC alone and "[99;5u" after it.
    for (const std::string& chunk : c.chunks) terminal.Type(chunk);
    // With the input closed behind the keys, a chooser that did not take its Enter returns that
    // the input ended and does not wait for more.
    terminal.CloseInput();
    if (c.interrupt) terminal.Interrupt();
    EXPECT_EQ(PickOnWithOutcome(terminal, c.options), c.outcome) << keys;
    // Checked after each kind of end, since a cancel or the end of the input has to put the
    // terminal back just as a choice does.
    EXPECT_TRUE(terminal.Restored()) << keys;
  }
  MemoryTerminal terminal;
  terminal.Type("\x03");
  terminal.CloseInput();
  // PickOn gives no reason: a cancel comes out as an empty optional. A caller that needs to know
  // why has to use PickOnWithOutcome.
  EXPECT_EQ(PickOn(terminal), std::nullopt);
}

TEST(PickOn, KeysTypedAtTheSizeNoticeChooseNothing) {
  // 70 × 20 shows "Please make this window..." instead of the chooser: what
  // is typed there is not seen, so it must not move the frame or select.
  // Once the window is large enough the chooser is at its starting colours.
  const std::string kRight = "\x1b[C", kDown = "\x1b[B";
  // The starting colours of a row and its expected outcome agree except where a key typed after
  // the resize moves the frame. In the third row two downs are typed at the notice and one right
  // after it: the result is 8 on 0, where counting the downs would have given 8 on 2.
  const struct {
    PickOptions options;
    std::vector<std::string> atNotice;
    // Where blink is offered two Enters are needed, one for the colours and one for the blink
    // question, which is still at no: 12 + 3 × 16 = 60. Had the Tab typed at the notice counted,
    // the attribute would hold the extra 16.
    std::vector<std::string> after;
    PickOutcome outcome;
  } cases[] = {
      {{},
       {kRight, kRight, kDown, "\r"},
       {"\r"},
       {PickEnd::kChosen, Choice{.foreground = 7, .background = 0, .attribute = 7}}},
      {{.foreground = 12, .background = 3, .offerBlink = true},
       {"\r", "\t", "\r"},
       {"\r", "\r"},
       {PickEnd::kChosen, Choice{.foreground = 12, .background = 3, .attribute = 60}}},
      {{},
       {kDown, kDown},
       {kRight, "\r"},
       {PickEnd::kChosen, Choice{.foreground = 8, .background = 0, .attribute = 8}}},
      // Ctrl+C still quits there, also where it is otherwise a plain key.
      {{.cancelOnCtrlC = false}, {kRight, "\x03"}, {"\r"}, {PickEnd::kCancelled, std::nullopt}},
  };
  // The pause puts the keys apart from each other and from the resize, so that those meant for the
  // notice are not read in one go with what follows.
  constexpr std::chrono::milliseconds kBetween{200};
  for (const auto& c : cases) {
    const std::string keys = testing::PrintToString(c.atNotice);
    TerminalInfo info;
    info.inputIsTerminal = info.outputIsTerminal = true;
    info.columns = 70;
    info.rows = 20;
    MemoryTerminal terminal(info);
    terminal.AnswerQueries(1, 1);
    for (const std::string& key : c.atNotice) terminal.TypeAfter(kBetween, key);
    // Rows come first and columns second. The place of this call in the queue is what divides the
    // keys: those before it meet the notice, those after it the chooser.
    terminal.ResizeAfter(kBetween, 25, 80);
    for (const std::string& key : c.after) terminal.TypeAfter(kBetween, key);
    terminal.CloseInput();
    EXPECT_EQ(PickOnWithOutcome(terminal, c.options), c.outcome) << keys;
    // Without this the test could pass on a terminal where the notice had not been drawn at all.
    EXPECT_NE(terminal.Output().find("Please make this window"), std::string::npos) << keys;
  }
}

// The identity of an open descriptor, to see that it is the same one after.
std::pair<dev_t, ino_t> FileOf(int fd) {
  // The word struct is required because stat is also the name of a function; the braces zero the
  // structure.
  struct stat info {};
  // A descriptor that is not open gives {0, 0}, so one that is closed both before and after still
  // compares as unchanged.
  if (::fstat(fd, &info) != 0) return {0, 0};
  return {info.st_dev, info.st_ino};
}

TEST(Pick, WithoutATerminalThrowsNoTerminalAndLeavesTheDescriptorsAsTheyWere) {
  // Runs in the child process that EXPECT_EXIT forks, so neither the new session nor the exit
  // touches the test program. A freshly forked child leads no process group, which setsid needs in
  // order to succeed.
  const auto run = [] {
    ::setsid();  // a new session has no controlling terminal
    // Taken before the call so that the handler can tell whether standard input and output still
    // refer to the same files once the error has arrived.
    const auto in = FileOf(STDIN_FILENO), out = FileOf(STDOUT_FILENO);
    try {
      Pick();
    } catch (const NoTerminal& error) {
      const bool same = FileOf(STDIN_FILENO) == in && FileOf(STDOUT_FILENO) == out;
      // EXPECT_EXIT matches its pattern against the child's standard error, so that is where the
      // findings have to go.
      std::fprintf(stderr, "[%s] errno %d, descriptors %s\n", error.what(), error.Error(),
                   same ? "kept" : "moved");
      std::exit(0);
    }
    // Reached when Pick returns without throwing; the status then differs from the 0 that is
    // expected.
    std::exit(1);
  };
  // The system's own reason is matched loosely, as any text up to the bracket, because its wording
  // varies. The error number must not be zero, and the descriptors must have been kept.
  EXPECT_EXIT(run(), testing::ExitedWithCode(0),
              "\\[no terminal to draw on: /dev/tty: [^]]+\\] errno [1-9][0-9]*, descriptors kept");
}

TEST(PickOn, InTheTerminalsOwnColoursTheChoiceCarriesWhatTheTerminalReported) {
  // ANSI 12 and 4: the PC's light blue (9) and blue (1).
  const std::string replies = "\x1b]4;12;rgb:7272/9f9f/cfcf\a\x1b]4;4;rgb:3434/6565/a4a4\a";
  TerminalInfo info;
  info.inputIsTerminal = info.outputIsTerminal = true;
  const PickOptions terminalColours{
      .foreground = 9, .background = 1, .palette = Palette::kTerminal};
  MemoryTerminal terminal(info);
  // The replies name ANSI colours 12 and 4, while the options above ask for the PC's 9 and 1. The
  // test therefore also fails if the two numberings are mixed up on the way to the choice.
  terminal.AnswerQueries(1, 1, replies);
  terminal.TypeWhenIdle("\r");
  const std::optional<Choice> choice = PickOn(terminal, terminalColours);
  ASSERT_TRUE(choice);
  EXPECT_EQ(choice->palette, Palette::kTerminal);
  // The terminal answers with 16 bits a component and the choice keeps 8: 7272 becomes 0x72.
  EXPECT_EQ(choice->foregroundRgb, (Rgb{0x72, 0x9f, 0xcf}));
  EXPECT_EQ(choice->backgroundRgb, (Rgb{0x34, 0x65, 0xa4}));
  // No colour set: the queries are the only OSC 4 there is.
  const std::string& out = terminal.Output();
  for (std::size_t at = out.find("\x1b]4;"); at != std::string::npos;
       at = out.find("\x1b]4;", at + 1)) {
    // The search for the semicolon starts behind the four bytes of the prefix and so skips the
    // colour number. A question mark after it makes the sequence a query; a colour in its place
    // would be a set.
    EXPECT_EQ(out.substr(out.find(';', at + 4), 3), ";?\a")
        << testing::PrintToString(out.substr(at, 30));
  }
  EXPECT_EQ(out.find("\x1b]104"), std::string::npos);

  // One the terminal did not report is none; with the PC palette none is given.
  MemoryTerminal silent(info);
  silent.AnswerQueries(1, 1, replies);
  silent.TypeWhenIdle("\r");
  // Colour 12 is ANSI 9 and the default background is 0. The replies cover neither, so both values
  // stay empty, although the terminal did report other colours.
  const std::optional<Choice> unreported =
      PickOn(silent, {.foreground = 12, .palette = Palette::kTerminal});
  ASSERT_TRUE(unreported);
  EXPECT_EQ(unreported->foregroundRgb, std::nullopt);
  EXPECT_EQ(unreported->backgroundRgb, std::nullopt);
  MemoryTerminal pc(info);
  pc.AnswerQueries(1, 1, replies);
  pc.TypeWhenIdle("\r");
  // Here the replies do cover both colours, but under the PC palette what the terminal had before
  // does not describe what is drawn, so the choice carries none of it.
  const std::optional<Choice> standard = PickOn(pc, {.foreground = 9, .background = 1});
  ASSERT_TRUE(standard);
  EXPECT_EQ(standard->palette, Palette::kPc);
  EXPECT_EQ(standard->foregroundRgb, std::nullopt);
}

TEST(PickOn, StartingColoursOutOfRangeAreRefusedBeforeTheTerminalIsTouched) {
  // These are the first values outside the ranges: 16 and -1 around the foreground's 0 to 15, and
  // 8 just above the background's 0 to 7.
  for (const PickOptions& options : {PickOptions{.foreground = 16}, PickOptions{.foreground = -1},
                                     PickOptions{.background = 8}}) {
    MemoryTerminal terminal;
    EXPECT_THROW(PickOn(terminal, options), std::invalid_argument);
    // No byte may have been written by the time the exception arrives, as a caller that gets it
    // has nothing to undo on the screen.
    EXPECT_TRUE(terminal.Output().empty());
  }
}

// The chooser's help line is on view.
bool ShowsTheChooser(const test_support::Emulator& screen) {
  // The tests of the program wait on this before they send keys, and use it negated to see that
  // the screen was given back. It looks at the emulated screen, so a chooser that was drawn and
  // later erased does not count.
  for (int row = 1; row <= 25; ++row) {
    if (screen.RowText(row).find("Crsr") != std::string::npos) return true;
  }
  return false;
}

// The program itself, as a script calls it.
struct Outcome {
  // The exit status, or -1 when the program did not exit by itself, for instance when a signal
  // ended it.
  int status;
  std::string out, err;
};

// A file of this test process's own: tests run in parallel.
std::string ScratchFile(const std::string& name) {
  // The result is a path prefix as much as a file name: RunColordemo passes an empty name and
  // appends its own endings.
  return testing::TempDir() + "colordemo_cli_" + std::to_string(::getpid()) + "_" + name;
}

// A scratch file that is gone again once the test is over.
struct Scratch {
  explicit Scratch(const std::string& name) : path(ScratchFile(name)) {}
  // The result is ignored on purpose: a test that stopped before the file was made has nothing to
  // remove.
  ~Scratch() { std::remove(path.c_str()); }
  // A copy would remove the same file a second time, possibly while the first object is still in
  // use.
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  const std::string path;
};

// `output` redirects standard output elsewhere (">/dev/full", ">&-"); then
// Outcome::out is empty.
Outcome RunColordemo(const std::string& arguments, const std::string& environment = "",
                     const std::string& output = "") {
  const std::string dir = ScratchFile("");
  // With the output redirected elsewhere the shell does not create this file, so one left from
  // before would be read back as the output of this run.
  std::remove((dir + "cli_out").c_str());
  // The whole line goes to the shell. The arguments are not quoted, which lets a test use quotes
  // and $(...) in them, and the environment may be a list of assignments or a command to run the
  // program under, such as setsid. Standard input is /dev/null, so the program cannot wait for
  // input there.
  const std::string command = environment + " " COLORDEMO_BINARY " " + arguments + " " +
                              (output.empty() ? ">" + dir + "cli_out" : output) + " 2>" + dir +
                              "cli_err </dev/null";
  const int status = std::system(command.c_str());
  // A file that does not exist gives an empty string, which is what makes Outcome::out empty when
  // the output went elsewhere.
  const auto slurp = [](const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  };
  // system returns a wait status, not an exit code, so it has to be taken apart before it can be
  // compared with 0 to 3.
  Outcome outcome{WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(dir + "cli_out"),
                  slurp(dir + "cli_err")};
  std::remove((dir + "cli_out").c_str());
  std::remove((dir + "cli_err").c_str());
  return outcome;
}

TEST(Program, HelpVersionAndWrongOptions) {
  for (const char* help : {"--help", "-h", "pick --help"}) {
    const Outcome run = RunColordemo(help);
    EXPECT_EQ(run.status, 0) << help;
    // Compared as a whole: any line printed before or after the help would fail.
    EXPECT_EQ(run.out, UsageText()) << help;
    EXPECT_EQ(run.err, "") << help;
  }
  const Outcome version = RunColordemo("--version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "colordemo " COLORDEMO_VERSION "\n");

  const Outcome wrong = RunColordemo("--frobnicate");
  // Status 2 stands for a wrong command line; 1 is used below for a terminal that is missing or
  // unsuitable and 3 for output that cannot be written.
  EXPECT_EQ(wrong.status, 2);
  // The message goes to standard error only, so a script that captures the output does not take it
  // for a choice.
  EXPECT_EQ(wrong.out, "");
  EXPECT_EQ(wrong.err,
            "colordemo: unknown option '--frobnicate'\n"
            "Try 'colordemo --help' for more information.\n");
  EXPECT_EQ(RunColordemo("pick --bg 9").status, 2);

  // The terminal that shows the message is told nothing by the argument.
  const Outcome hostile = RunColordemo(R"sh(pick --fg "$(printf '\033]52;c;SGVsbG8=\a\nx')")sh");
  EXPECT_EQ(hostile.status, 2);
  // The shell's printf makes a real escape, BEL and newline, and the message shows them as text on
  // one line. The x at the end of the argument is needed: command substitution drops trailing
  // newlines, so the newline would otherwise not reach the program.
  EXPECT_EQ(hostile.err, "colordemo: --fg: '\\x1b]52;c;SGVsbG8=\\x07\\nx'" + kNoForeground +
                             "\nTry 'colordemo --help' for more information.\n");
  // These words are the kind of text that json gives as the name of a choice. On their own they
  // are no output of pick, so --start refuses them.
  const Outcome start = RunColordemo("pick --start 'light grey on black'");
  EXPECT_EQ(start.status, 2);
  EXPECT_EQ(start.err, "colordemo: --start: 'light grey on black'" + kNoStart +
                           "\nTry 'colordemo --help' for more information.\n");
}

// What the program says when a write to standard output fails.
std::string WriteError(const std::string& what, int error) {
  // The reason is taken from strerror and not written out, so the expected text follows the C
  // library in use.
  return "colordemo: " + what + ": " + std::strerror(error) + "\n";
}

TEST(Program, HelpAndVersionThatCouldNotBeWrittenSaySoAndFail) {
  for (const char* arguments : {"--help", "--version"}) {
    // /dev/full can be opened but fails each write with ENOSPC. As output is usually buffered, the
    // failure may show only at the flush, so the program has to look at the result after that too.
    const Outcome full = RunColordemo(arguments, "", ">/dev/full");
    EXPECT_EQ(full.status, 3) << arguments;
    EXPECT_EQ(full.err, WriteError("write error", ENOSPC)) << arguments;
    // Here the descriptor is closed before the program starts, so the write fails with EBADF
    // instead.
    const Outcome closed = RunColordemo(arguments, "", ">&-");
    EXPECT_EQ(closed.status, 3) << arguments;
    EXPECT_EQ(closed.err, WriteError("write error", EBADF)) << arguments;
  }
}

TEST(Program, PickWithoutATerminalSaysSo) {
  // setsid: no controlling terminal at all.
  const Outcome run = RunColordemo("pick", "TERM=xterm setsid");
  // The standard error is searched for two words only, since the rest of the message carries the
  // system's reason.
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find("no terminal"), std::string::npos) << run.err;
}

TEST(Program, DumbTerminalIsRefusedBeforeItIsTouched) {
  // Both entries are put in front of the command: the first sets TERM for it, the second runs it
  // with TERM removed.
  for (const char* environment : {"TERM=dumb", "env -u TERM"}) {
    // The program gets a real terminal here, so TERM is the one thing left to refuse. The shell
    // prints the exit status in brackets, because the session itself sees only the status of the
    // shell.
    test_support::PtySession session(
        {"/bin/sh", "-c", std::string(environment) + " " COLORDEMO_BINARY "; echo \"[$?]\""});
    const auto status = session.WaitExit();
    ASSERT_TRUE(status) << environment;
    EXPECT_NE(session.Output().find("cannot place the cursor"), std::string::npos)
        << session.Output();
    EXPECT_NE(session.Output().find("[1]"), std::string::npos) << session.Output();
    // A single escape byte would mean that the program had begun to switch modes or draw before it
    // refused.
    EXPECT_EQ(session.Output().find('\x1b'), std::string::npos) << environment;
  }
}

TEST(Program, PickDrawsOnTheTerminalAndPrintsTheChoiceOnStandardOutput) {
  // The keys start from the colours in the arguments. In the second row right and down lead from
  // 10 on 4 to 11 on 5, and 11 + 5 × 16 = 91; the third goes left from 7 to 6 and then says yes to
  // blink. The first row shows the defaults, the last the End key.
  const struct {
    std::string arguments, keys, output;
  } cases[] = {
      {"", "\r", "7 0 7\n"},
      {"--fg 10 --bg 4 --format shell", "\x1b[C\x1b[B\r",
       "FG=11 BG=5 ATTR=91 BLINK=0 FG_ANSI=14 BG_ANSI=5\n"},
      {"--blink --format sgr",  // 6 (brown) is ANSI 3
       "\x1b[D\r\t\r", "\x1b[0;5;33;40m"},
      {"--no-title --format json", "\x1b[F\r",
       "{\"fg\": 15, \"bg\": 7, \"attr\": 127, \"blink\": false, \"sgr\": "
       "\"\\u001b[0;97;47m\", \"name\": \"bright white on light grey\", \"fg_rgb\": "
       "\"#ffffff\", \"bg_rgb\": \"#aaaaaa\", \"contrast\": 2.32, \"fg_ansi\": 15, "
       "\"bg_ansi\": 7}\n"},
  };
  const Scratch file("picked");
  for (const auto& c : cases) {
    // Removed before each row so that a result left by the row before cannot pass for this one's.
    std::remove(file.path.c_str());
    test_support::PtySession session(
        {"/bin/sh", "-c", COLORDEMO_BINARY " pick " + c.arguments + " >" + file.path});
    // The keys must wait until the chooser is on view; sent earlier they could arrive while the
    // program is still setting up the terminal.
    ASSERT_TRUE(session.WaitFor(ShowsTheChooser)) << c.arguments;
    session.Send(c.keys);
    const auto status = session.WaitExit();
    ASSERT_TRUE(status && status->exited) << c.arguments;
    // The shell's last command is the pick, so its status is the one seen here.
    EXPECT_EQ(status->code, 0) << c.arguments;
    std::ifstream in(file.path);
    std::stringstream picked;
    picked << in.rdbuf();
    EXPECT_EQ(picked.str(), c.output) << c.arguments;
    // The terminal shows the chooser; the result is only on standard output.
    EXPECT_EQ(session.Output().find(c.output), std::string::npos) << c.arguments;
  }
}

TEST(Program, PickStartsAtWhatAnEarlierPickPrinted) {
  // pick --start "$(pick --fg F --bg B --format X)", Enter each time.
  const struct {
    // The keys belong to the first pick only. Where blink is offered they are Enter, Tab, Enter,
    // so that the value handed on contains blink.
    std::string first, keys, format;
    std::string plain;  // what the second prints
  } cases[] = {
      {"--fg yellow --bg blue", "\r", "sgr", "14 1 30\n"},
      {"--fg '#aa5500' --bg 4 --blink", "\r\t\r", "tmux", "6 4 70\n"},
      {"--fg 'Light Grey' --bg 3", "\r", "fish", "7 3 55\n"},
      {"--fg 9 --bg 2 --blink", "\r\t\r", "plain", "9 2 41\n"},  // from 25 2 57
  };
  const Scratch file("round_trip");
  for (const auto& c : cases) {
    std::string output;
    // The second command depends on the file that the first one leaves, so the order of the two is
    // fixed. The double quotes keep output with spaces, such as "25 2 57", together as one value.
    for (const std::string& arguments : {"pick " + c.first + " --format " + c.format,
                                         "pick --start \"$(cat " + file.path + ")\""}) {
      // Writing to a second file and moving it over the first only on success keeps the earlier
      // output whole while the next pick reads it, and keeps it from being replaced by the output
      // of a failed run.
      test_support::PtySession session({"/bin/sh", "-c",
                                        COLORDEMO_BINARY " " + arguments + " >" + file.path +
                                            ".next && mv " + file.path + ".next " + file.path});
      ASSERT_TRUE(session.WaitFor(ShowsTheChooser)) << arguments;
      // The output is still empty in the first round, which selects the row's own keys. In the
      // second round a plain Enter takes the starting colours as they are.
      session.Send(output.empty() ? c.keys : "\r");
      const auto status = session.WaitExit();
      ASSERT_TRUE(status && status->exited && status->code == 0) << arguments;
      std::ifstream in(file.path);
      std::stringstream picked;
      picked << in.rdbuf();
      output = picked.str();
      ASSERT_FALSE(output.empty()) << arguments;
    }
    // The second pick is not offered blink, so the 16 it adds is gone: "25 2 57" comes back as "9
    // 2 41", the foreground being 25 - 16 and the attribute 57 - 16.
    EXPECT_EQ(output, c.plain) << c.first << " " << c.format;
  }
}

TEST(Program, PickCancelledByCtrlCPrintsNothingAndExitsWith130) {
  const Scratch file("cancelled");
  for (const bool kitty : {false, true}) {
    std::remove(file.path.c_str());
    test_support::PtySession session({"/bin/sh", "-c", COLORDEMO_BINARY " pick >" + file.path});
    // Has to come before the wait for the chooser, as the program settles how it reads the
    // keyboard while it starts. The key is then sent as a kitty report instead of as the byte
    // 0x03.
    if (kitty) session.SpeakKittyKeyboard();
    ASSERT_TRUE(session.WaitFor(ShowsTheChooser)) << kitty;
    session.Send(kitty ? "\x1b[C\x1b[99;5u" : "\x1b[C\x03");
    const auto status = session.WaitExit();
    ASSERT_TRUE(status && status->exited) << kitty;
    // The number a shell gives for a program ended by Ctrl+C: 128 plus 2, the number of SIGINT. A
    // script can thus tell a cancel from an error.
    EXPECT_EQ(status->code, 130) << kitty;
    std::ifstream in(file.path);
    // The shell creates the file for the redirection, so it is there but must hold nothing: its
    // first character is already the end.
    EXPECT_EQ(in.peek(), std::ifstream::traits_type::eof()) << kitty;
  }
}

TEST(Program, PickWhoseOutputCannotTakeTheChoiceSaysSoWithItsOwnStatus) {
  // A full disk: the choice is made, and then cannot be written.
  const Scratch err("full_err");
  // Standard error goes to a file, so the message can be compared as a whole without the drawing
  // of the chooser around it.
  test_support::PtySession full(
      {"/bin/sh", "-c", COLORDEMO_BINARY " pick >/dev/full 2>" + err.path});
  ASSERT_TRUE(full.WaitFor(ShowsTheChooser));
  full.Send("\r");
  const auto fullStatus = full.WaitExit();
  ASSERT_TRUE(fullStatus && fullStatus->exited);
  // The same status as for help that could not be written, and not the 0 of a choice made, so a
  // script does not go on with an empty value.
  EXPECT_EQ(fullStatus->code, 3);
  std::ifstream in(err.path);
  std::stringstream said;
  said << in.rdbuf();
  EXPECT_EQ(said.str(), WriteError("cannot write the choice", ENOSPC));

  // Closed, or open for reading only, standard output could never take it:
  // the program says so before it touches the terminal, instead of letting
  // the choice be made for nothing.
  for (const char* output : {">&-", "1</dev/null"}) {
    // Standard error stays on the terminal this time, so the message is looked for in what the
    // session received. No key is sent: the program has to end by itself.
    test_support::PtySession closed(
        {"/bin/sh", "-c", std::string(COLORDEMO_BINARY " pick ") + output});
    const auto status = closed.WaitExit();
    ASSERT_TRUE(status && status->exited) << output;
    EXPECT_EQ(status->code, 3) << output;
    EXPECT_NE(closed.Output().find("colordemo: cannot write the choice: " +
                                   std::string(std::strerror(EBADF))),
              std::string::npos)
        << closed.Output();
    // No escape byte shows that the terminal was left alone, in contrast to /dev/full above, where
    // the failure appears only after the choice.
    EXPECT_EQ(closed.Output().find('\x1b'), std::string::npos) << output;
  }
}

// The row where `text` starts, or 0.
int RowOf(const test_support::Emulator& screen, std::string_view text) {
  // The text has to begin in the first column, so a line that came back shifted is not found. Rows
  // count from 1, which leaves 0 free to mean that it is not there.
  for (int row = 1; row <= 25; ++row) {
    if (screen.RowText(row).starts_with(text)) return row;
  }
  return 0;
}

TEST(Program, PickGivesTheScreenBackAsItWasOnEveryEndUnlessInline) {
  const struct {
    const char* arguments;
    std::string keys;  // none: ended by SIGTERM
    bool inlineScreen;
  } cases[] = {
      {"", "\r", false},
      {"", "\x03", false},
      {"", "", false},
      {"--inline", "\r", true},
  };
  const Scratch file("picked");
  for (const auto& c : cases) {
    const std::string what = std::string(c.arguments) + testing::PrintToString(c.keys);
    // A script's output, then a pick where the script's next line would go.
    test_support::PtySession session(
        {"/bin/sh", "-c",
         "printf 'line one\\nline two\\nline three\\n'; exec " COLORDEMO_BINARY " pick " +
             std::string(c.arguments) + " >" + file.path});
    ASSERT_TRUE(session.WaitFor(ShowsTheChooser)) << what;
    // The exec in the script lets the program take the place of the shell, so the signal reaches
    // colordemo itself and not a shell that waits for it.
    if (c.keys.empty()) {
      session.Signal(SIGTERM);
    } else {
      session.Send(c.keys);
    }
    // Only that the program ended is required here, because the rows end in different ways and so
    // with different statuses.
    ASSERT_TRUE(session.WaitExit()) << what;
    session.Settle();
    // Read after the program has ended, as it is the screen left behind that counts and not one
    // from the middle of giving it back.
    const test_support::Emulator& screen = session.Screen();
    if (!c.inlineScreen) {
      // The script's lines as they were, the cursor on the row below them.
      EXPECT_EQ(RowOf(screen, "line one"), 1) << what;
      EXPECT_EQ(RowOf(screen, "line two"), 2) << what;
      EXPECT_EQ(RowOf(screen, "line three"), 3) << what;
      // The three lines take rows 1 to 3, so the next line of the script would go to row 4, column
      // 1.
      EXPECT_EQ(screen.CursorRow(), 4) << what;
      EXPECT_EQ(screen.CursorColumn(), 1) << what;
      EXPECT_FALSE(ShowsTheChooser(screen)) << what;
    } else {
      // The chooser stays on view over the lines, the cursor below it.
      EXPECT_TRUE(ShowsTheChooser(screen)) << what;
      EXPECT_EQ(RowOf(screen, "line one"), 0) << what;
      EXPECT_EQ(screen.CursorRow(), 25) << what;
    }
  }
}

TEST(Program, PickSuspendedShowsTheScreenAsItWasAndTakesItsOwnBackOnResume) {
  test_support::PtySession session({COLORDEMO_BINARY, "pick"}, 25, 80, /*asJob=*/true);
  ASSERT_TRUE(session.WaitFor(ShowsTheChooser));
  const pid_t program = session.JobPid();
  // Checked before the kill below: a pid of 0 would send the signal to the test's own process
  // group, and -1 to whatever processes it may signal.
  ASSERT_GT(program, 0);
  kill(program, SIGTSTP);
  // Waits for the chooser to go before resuming. Without this the next wait could be met by the
  // frame drawn before the suspension.
  ASSERT_TRUE(session.WaitFor([](const test_support::Emulator& e) { return !ShowsTheChooser(e); }));
  session.Signal(SIGUSR1);  // fg
  ASSERT_TRUE(session.WaitFor(ShowsTheChooser));
  session.Send("\r");
  ASSERT_TRUE(session.WaitExit());
  session.Settle();
  // The screen has to be given back a second time at the end, although it was already given back
  // once on the suspension.
  EXPECT_FALSE(ShowsTheChooser(session.Screen()));
}

TEST(Program, PickInTheTerminalsOwnColoursSetsNoPalette) {
  const Scratch file("picked");
  test_support::PtySession session(
      {"/bin/sh", "-c", COLORDEMO_BINARY " pick --palette terminal --format json >" + file.path});
  ASSERT_TRUE(session.WaitFor(ShowsTheChooser));
  // The samples on blue (row 7) in the terminal's own colours, by their
  // ANSI numbers: PC blue as ANSI blue.
  for (int fg = 0; fg < 16; ++fg) {
    // The samples stand four columns apart from column 7 on, so the last one, colour 15, is at
    // column 67.
    const test_support::EmulatedCell cell = session.Screen().At(7, 7 + 4 * fg);
    // The emulator reports PC numbers, not ANSI ones: the sequence 44 for a blue background reads
    // back as 1.
    EXPECT_EQ(cell.fg, fg) << fg;
    EXPECT_EQ(cell.bg, 1) << fg;
  }
  session.Send("\r");
  ASSERT_TRUE(session.WaitExit());
  const std::string& out = session.Output();
  // The queries are the only OSC 4 there is; nothing is set, nothing reset.
  for (std::size_t at = out.find("\x1b]4;"); at != std::string::npos;
       at = out.find("\x1b]4;", at + 1)) {
    // As in the test on the memory terminal above: behind the colour number only a question mark
    // may follow.
    EXPECT_EQ(out.substr(out.find(';', at + 4), 3), ";?\a")
        << testing::PrintToString(out.substr(at, 30));
  }
  EXPECT_EQ(out.find("\x1b]104"), std::string::npos);
  std::ifstream in(file.path);
  std::stringstream picked;
  picked << in.rdbuf();
  // This terminal reports no palette: the values are not known.
  EXPECT_EQ(picked.str(),
            "{\"fg\": 7, \"bg\": 0, \"attr\": 7, \"blink\": false, \"sgr\": \"\\u001b[0;37;40m\", "
            "\"name\": \"light grey on black\", \"fg_rgb\": null, \"bg_rgb\": null, \"contrast\": "
            "null, \"fg_ansi\": 7, \"bg_ansi\": 0}\n");
}

TEST(Program, PickCopiesToTheClipboardThroughTheTerminal) {
  const Scratch file("picked");
  // Inside a tmux that does not say it passes the copy on (here no server
  // answers at that socket), the copy may go nowhere: that is said.
  for (const std::string environment : {"env -u TMUX -u STY", "env -u STY TMUX=/tmp/t,1,0"}) {
    test_support::PtySession session(
        {"/bin/sh", "-c", environment + " " COLORDEMO_BINARY " pick --copy >" + file.path});
    ASSERT_TRUE(session.WaitFor(ShowsTheChooser)) << environment;
    session.Send("\r");
    ASSERT_TRUE(session.WaitExit()) << environment;
    // The clipboard sequence reaches the terminal although standard output is a file. Its payload
    // is "7 0 7", the plain form of the default colours.
    EXPECT_NE(session.Output().find("\x1b]52;c;NyAwIDc=\x1b\\"), std::string::npos);
    const bool warned =
        session.Output().find("colordemo: --copy: tmux did not say") != std::string::npos;
    // Only the second environment contains "TMUX=" with the equals sign; the first names TMUX just
    // to unset it. The warning must therefore appear in the second run and be absent from the
    // first.
    EXPECT_EQ(warned, environment.find("TMUX=") != std::string::npos) << session.Output();
  }
}

// The row as the terminal shows it, in UTF-8.
std::string RowGlyphs(const test_support::Emulator& screen, int row) {
  // Joins the characters of the 80 columns as UTF-8, so that the row can be searched for a title
  // with an accent in the form it was given on the command line.
  std::string text;
  for (int column = 1; column <= 80; ++column) AppendUtf8(text, screen.At(row, column).ch);
  return text;
}

TEST(Program, PickShowsTheTitleAsGiven) {
  // UTF-8 as its characters, and PickColor's words for "none" as words.
  for (const std::string title : {"Caf\xc3\xa9", "NOTITLE"}) {
    test_support::PtySession session(
        {"/bin/sh", "-c",
         COLORDEMO_BINARY " pick --title '" + title + "' --subtitle NOSUBTITLE >/dev/null"});
    ASSERT_TRUE(session.WaitFor(ShowsTheChooser)) << title;
    // The title is expected on row 1 and the subtitle on row 3. They are searched for within the
    // row, so the test does not depend on the column where they start.
    EXPECT_NE(RowGlyphs(session.Screen(), 1).find(title), std::string::npos)
        << RowGlyphs(session.Screen(), 1);
    EXPECT_NE(RowGlyphs(session.Screen(), 3).find("NOSUBTITLE"), std::string::npos)
        << RowGlyphs(session.Screen(), 3);
    session.Send("\r");
    ASSERT_TRUE(session.WaitExit()) << title;
  }
}

TEST(Program, PickSgrToTheTerminalIsShownNotObeyed) {
  // Standard output is the terminal itself.
  test_support::PtySession session({"/bin/sh", "-c", COLORDEMO_BINARY " pick --format sgr"});
  ASSERT_TRUE(session.WaitFor(ShowsTheChooser));
  session.Send("\r");
  const auto status = session.WaitExit();
  ASSERT_TRUE(status && status->exited);
  EXPECT_EQ(status->code, 0);
  bool shown = false;
  for (int row = 1; row <= 25; ++row) {
    // The row is not fixed, as it depends on where the cursor was put after the chooser, so the
    // whole screen is searched. The blank behind the m shows that the sequence stands alone as
    // visible text: 37 and 40 are light grey on black, the default choice.
    shown = shown || session.Screen().RowText(row).starts_with("\\033[0;37;40m ");
  }
  EXPECT_TRUE(shown) << session.Output();
}

}  // namespace
}  // namespace colordemo
