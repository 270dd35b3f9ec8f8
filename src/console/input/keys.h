// Terminal input bytes -> PC key strings. A pure decoder: it never reads a
// descriptor or the clock; the caller says when no more bytes are coming.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/input/mouse.h"
#include "console/input/reply.h"

namespace colordemo {

enum class KeyEvent {
  kKey,       // a key press; its key string may be empty (a key the PC has no code for)
  kBreak,     // Ctrl+Break
  kModifier,  // Shift, Ctrl, Alt or a lock key pressed alone
  kRelease,   // a key let go, or a modifier key repeating: not a press
  kReply,     // a terminal's answer: not a key
  kMouse,     // a mouse report: not a key press
};

struct Keystroke {
  KeyEvent event = KeyEvent::kKey;
  std::string keyString;  // kReply: the answer's bytes as they came
  Mouse mouse{};          // kMouse only
  Reply reply{};          // kReply only

  bool IsKeyPress() const {
    return event == KeyEvent::kKey || event == KeyEvent::kBreak || event == KeyEvent::kModifier;
  }
  bool operator==(const Keystroke&) const = default;
};

// The longest string (OSC, DCS, APC, PM, SOS) taken whole; a longer one is
// cut there.
constexpr std::size_t kMaxStringLength = 512;

// A sequence cut at its length cap: the rest of it, up to its end, is skipped.
enum class CutOff : unsigned char { kNone, kString, kControlSequence };

struct DecodeOptions {
  bool utf8 = true;        // multi-byte characters are UTF-8, else Latin-1
  bool lfIsEnter = false;  // input from a pipe or file: lines end with LF
  // The terminal was asked: an ESC P / ESC ] / ESC _ / ESC ^ / ESC X string
  // is a reply whenever it comes, up to its terminator, not Alt+key and
  // typed text.
  bool stringReplies = true;
  // A cursor position query is outstanding: CSI row;col R is its report, not F3.
  bool expectCursorReport = false;
  // The start-up queries are outstanding: a string introducer with nothing
  // after it (ESC ] then another sequence, or nothing) is a reply broken
  // off, not Alt+key.
  bool awaitingReplies = false;
  CutOff cutOff = CutOff::kNone;  // the bytes go on a sequence cut at its cap
};

struct Decoded {
  std::size_t consumed = 0;  // 0: the bytes so far are the start of a longer sequence
  Keystroke keystroke;
  bool skipped = false;  // no keystroke: the tail of a cut sequence, or a malformed one ignored
  CutOff cutOff = CutOff::kNone;  // pass on as DecodeOptions::cutOff with the next bytes
};

// Decodes the first keystroke in `bytes` (not empty). With `noMoreBytes` an
// unfinished sequence is resolved at once (a lone ESC is the Esc key), and
// the tail of a cut sequence ends. A sequence past its cap is cut there
// however its bytes arrive: the caller carries `cutOff` from one call to the
// next, so the tail is skipped whether it came in the same read or later.
Decoded DecodeKey(std::string_view bytes, bool noMoreBytes, const DecodeOptions& options = {});

// All keystrokes of a complete input (skipped tails give none).
std::vector<Keystroke> DecodeAll(std::string_view bytes, DecodeOptions options = {});

// Key strings: one character, or code 0 and an extended key code. Extended
// codes the PC keyboard interface does not list give the empty string.
std::string PlainKey(int code);
std::string ExtendedKey(int code);

}  // namespace colordemo
