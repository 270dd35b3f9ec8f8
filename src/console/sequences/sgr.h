// SGR, the colours and blink of the text that follows: CSI p ; ... m.
#pragma once

#include <string_view>

namespace colordemo {

// Back to the terminal's default colours, no blink.
inline constexpr std::string_view kSgrReset = "\x1b[0m";

}  // namespace colordemo
