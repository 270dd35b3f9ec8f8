// Decodes input the way the console does, bytes as they arrive split at
// `cuts`, the rest decided only once no more bytes are coming. Shared by the
// key tests and the decoder's fuzz target.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "console/keys.h"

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
