// Starting colours from a colour's name or value, and from whatever pick
// printed: every output of every format leads back to its colours.
#include "demo/start_colour.h"

#include <gtest/gtest.h>

#include <string>

#include "demo/pick_output.h"

namespace colordemo {

void PrintTo(const StartColours& start, std::ostream* out) {
  *out << start.foreground << " on " << start.background;
}

namespace {

TEST(StartColours, EveryOutputOfPickLeadsBackToItsColours) {
  // Blinking choices start at their standard form: the chooser starts there.
  const struct {
    OutputFormat format;
    OutputTo to;
  } formats[] = {
      {OutputFormat::kPlain, OutputTo::kCapture},     {OutputFormat::kShell, OutputTo::kCapture},
      {OutputFormat::kSgr, OutputTo::kCapture},       {OutputFormat::kSgr, OutputTo::kTerminal},
      {OutputFormat::kSgrParams, OutputTo::kCapture}, {OutputFormat::kJson, OutputTo::kCapture},
      {OutputFormat::kAnsi, OutputTo::kCapture},      {OutputFormat::kHex, OutputTo::kCapture},
      {OutputFormat::kTmux, OutputTo::kCapture},      {OutputFormat::kGit, OutputTo::kCapture},
      {OutputFormat::kFish, OutputTo::kCapture},      {OutputFormat::kPs1, OutputTo::kCapture},
  };
  for (const auto& [format, to] : formats) {
    for (int bg = 0; bg < 8; ++bg) {
      for (int fg = 0; fg < 16; ++fg) {
        for (const bool blink : {false, true}) {
          const Choice choice{.foreground = fg,
                              .background = bg,
                              .blink = blink,
                              .attribute = bg * 16 + fg + (blink ? 16 : 0)};
          std::string output = FormatChoice(choice, format, to);
          const StartColours want{fg, bg};
          EXPECT_EQ(ParsePickOutput(output), want) << testing::PrintToString(output);
          // As $(...) gives it: without the line's end.
          while (!output.empty() && output.back() == '\n') output.pop_back();
          EXPECT_EQ(ParsePickOutput(output), want) << testing::PrintToString(output);
        }
      }
    }
  }
}

TEST(StartColours, OtherTextIsNoStart) {
  for (const char* text : {
           "",
           "   ",
           "7 0 8",  // the attribute does not match
           "32 0 32",
           "7 8 135",           // out of range
           "7 9",               // ansi background 9 is no PC background
           "\x1b[0;100m",       // a bright background
           "\x1b[0;93;44",      // no final m
           "\\033[0;1;93;44m",  // bold is not ours
           "0;93;x",
           "fg=colour11",  // no background
           "fg=colour11,bg=colour12",
           "fg=colour11,bg=colour4,bold",
           "brightyellow",
           "brightyellow brightblue",  // background 8-15
           "brightyellow blue bold",
           "bryellow --background=brblue",
           "bryellow -b blue",
           "#123456 #000000",
           "#ffff55 #ffff55",
           "{\"fg\": 16, \"bg\": 1}",
           "{\"fg\": 7}",
           "FG=7",
           "FG=7 BG=9",
           "yellow on blue",
       }) {
    EXPECT_EQ(ParsePickOutput(text), std::nullopt) << testing::PrintToString(std::string(text));
  }
}

TEST(StartColours, AColourByNumberNameOrValue) {
  const struct {
    const char* text;
    int highest;
    std::optional<int> colour;
  } cases[] = {
      {"14", 15, 14},        {"yellow", 15, 14},   {"Yellow", 15, 14},    {"light grey", 15, 7},
      {"light-grey", 15, 7}, {"lightgrey", 15, 7}, {"LIGHT GREY", 15, 7}, {"bright white", 15, 15},
      {"#ffff55", 15, 14},   {"#FFFF55", 15, 14},  {"#aa5500", 7, 6},     {"brown", 7, 6},
      {"yellow", 7, {}},     {"#ffff55", 7, {}},   {"8", 7, {}},          {"#123456", 15, {}},
      {"#ffff5", 15, {}},    {"ffff55", 15, {}},   {"", 15, {}},          {"-", 15, {}},
      {"purple", 15, {}},    {"16", 15, {}},       {" 7", 15, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ColourValue(c.text, c.highest), c.colour) << c.text << " up to " << c.highest;
  }
}

}  // namespace
}  // namespace colordemo
