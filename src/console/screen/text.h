// Checked builders for the texts the program writes: a text is at most
// 32,767 bytes of code page 437, one cell per byte.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "console/screen/fatal_error.h"

namespace colordemo {

inline constexpr std::size_t kMaxText = 32767;

std::string Chr(int code, CallSite site = CallSite::Here());
std::string Blanks(int count, CallSite site = CallSite::Here());
std::string Repeat(int count, int code, CallSite site = CallSite::Here());
std::string Join(std::string_view a, std::string_view b, CallSite site = CallSite::Here());

// A number as the console writes it: sign position, digits, one blank.
std::string NumberText(std::int16_t value);

}  // namespace colordemo
