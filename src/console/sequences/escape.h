// The bytes that open and close the terminal's control sequences, and the
// decimal parameters inside them.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace colordemo {

inline constexpr std::string_view kEscape = "\x1b";
inline constexpr std::string_view kCsi = "\x1b[";  // control sequence
inline constexpr std::string_view kOsc = "\x1b]";  // operating system command
inline constexpr std::string_view kDcs = "\x1bP";  // device control string
inline constexpr std::string_view kSs3 = "\x1bO";  // single shift 3: keys of the VT100 keypad
inline constexpr std::string_view kSt = "\x1b\\";  // string terminator
// Ends our OSCs: some terminals do not take ST. Also the bell itself.
inline constexpr char kBel = '\a';

// How ESC is spelled out in text that printf or a shell's prompt reads.
inline constexpr std::array<std::string_view, 4> kEscSpelledOut{"\\033", "\\e", "\\x1b", "\\E"};

std::size_t Digits(int n);  // n in 0-999
void AppendNumber(std::string& out, int n);

}  // namespace colordemo
