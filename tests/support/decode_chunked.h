// Decodes input the way the console does, bytes as they arrive split at
// `cuts`, the rest decided only once no more bytes are coming. Shared by the
// key tests and the decoder's fuzz target.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "console/input/keys.h"

namespace colordemo {

// Failures show keystrokes readably rather than as bytes.
inline void PrintTo(const Keystroke& k, std::ostream* os) {
  *os << "{event " << static_cast<int>(k.event) << ", key";
  for (unsigned char c : k.keyString) *os << ' ' << static_cast<int>(c);
  if (k.event == KeyEvent::kReply) {
    *os << ", reply " << static_cast<int>(k.reply.kind) << ' ' << k.reply.numbers[0] << ';'
        << k.reply.numbers[1] << " \"" << k.reply.text << '"';
  }
  if (k.event == KeyEvent::kMouse) {
    const Mouse& m = k.mouse;
    *os << ", button " << static_cast<int>(m.button) << " action " << static_cast<int>(m.action)
        << " at " << m.row << ';' << m.column << (m.shift ? " shift" : "") << (m.alt ? " alt" : "")
        << (m.ctrl ? " ctrl" : "");
  }
  *os << '}';
}

}  // namespace colordemo

namespace colordemo::test_support {

inline std::vector<Keystroke> DecodeChunked(const std::string& bytes,
                                            const std::vector<std::size_t>& cuts,
                                            DecodeOptions options = {}) {
  std::vector<Keystroke> keys;
  std::string pending;
  std::size_t from = 0;
  auto drain = [&](bool noMore) {
    std::size_t offset = 0;
    while (offset < pending.size()) {
      Decoded d = DecodeKey(std::string_view(pending).substr(offset), noMore, options);
      if (d.consumed == 0) break;
      offset += d.consumed;
      options.cutOff = d.cutOff;
      if (!d.skipped) keys.push_back(d.keystroke);
    }
    pending.erase(0, offset);
  };
  for (std::size_t cut : cuts) {
    pending += bytes.substr(from, cut - from);
    from = cut;
    drain(false);
  }
  pending += bytes.substr(from);
  drain(false);
  drain(true);
  return keys;
}

}  // namespace colordemo::test_support
