// A terminal's answer to a query, read once where it is decoded: its kind,
// its numbers and its text.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace colordemo {

enum class ReplyKind : unsigned char {
  kOther,                // an answer nothing here reads, or one that says nothing
  kCursorPosition,       // CSI row ; column R: numbers row, column
  kDeviceAttributes,     // CSI ? attributes c: the first two attributes
  kSecondaryAttributes,  // CSI > type ; version ; ... c: the first two numbers
  kKittyKeyboard,        // CSI ? flags u: the flags
  kModeReport,           // CSI ? mode ; value $ y: mode, value
  kStatusString,         // DCS 1 $ r ... ST: the cursor shape number as text, if it names one
  kTerminalName,         // DCS > | name(version) ST: the text after the "|", as it came
  // OSC 4;n;value, OSC 10;value, OSC 12;value: 4, 10 or 12, then n (-1 for
  // OSC 4;value, as tmux answers, without the entry number); the value.
  kColour,
};

struct Reply {
  ReplyKind kind = ReplyKind::kOther;
  std::array<int, 2> numbers{};
  std::string text;

  bool operator==(const Reply&) const = default;
};

// A control sequence that is an answer: its parameter bytes (with any
// private marker), intermediate bytes and final byte. The cursor position
// report is read where it is told from a key.
Reply ControlSequenceReply(std::string_view params, std::string_view intermediates, char final);

// A string that is an answer: its introducer (P, ] or _) and what lies
// between that and its terminator.
Reply StringReply(char introducer, std::string_view body);

}  // namespace colordemo
