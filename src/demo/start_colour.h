// Starting colours as a script has them: a colour by number, by name or by
// its RGB value, and whatever `colordemo pick` printed, in any format.
#pragma once

#include <optional>
#include <string_view>

namespace colordemo {

// A PC colour 0..`highest` from its number, the name json prints ("light
// grey", also "light-grey" or "lightgrey", in any case) or "#rrggbb" that
// is exactly one of the sixteen.
std::optional<int> ColourValue(std::string_view text, int highest);

struct StartColours {
  int foreground = 7;  // 0-15: a blinking choice starts at its standard form
  int background = 0;  // 0-7
  bool operator==(const StartColours&) const = default;
};

// The colours in a whole output of `colordemo pick` (plain, shell, sgr, as
// written to a terminal or captured, sgr-params, json, ansi, hex, tmux, git,
// fish, ps1); none when it is not one.
std::optional<StartColours> ParsePickOutput(std::string_view text);

}  // namespace colordemo
