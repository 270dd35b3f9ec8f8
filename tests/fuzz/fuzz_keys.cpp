// Fuzz target: the key decoder gives the same keys however the input bytes
// are split into reads, only well-formed key strings and mouse positions.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "console/input/keys.h"
#include "support/decode_chunked.h"

using colordemo::DecodeKey;
using colordemo::DecodeOptions;
using colordemo::Keystroke;

namespace {

void CheckKeyString(const Keystroke& k) {
  if (k.event == colordemo::KeyEvent::kMouse) {
    // A mouse report is a position on the screen, never text.
    if (!k.keyString.empty() || k.mouse.row < 1 || k.mouse.column < 1) std::abort();
    return;
  }
  if (k.event != colordemo::KeyEvent::kKey) return;
  const std::string& s = k.keyString;
  if (s.size() > 2) std::abort();
  if (s.size() == 2 && (s[0] != '\0' || colordemo::ExtendedKey(s[1] & 0xFF) != s)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  DecodeOptions options;
  options.utf8 = data[0] & 1;
  options.lfIsEnter = data[0] & 2;
  options.expectCursorReport = data[0] & 4;
  options.awaitingReplies = data[0] & 8;
  options.stringReplies = !(data[0] & 16);
  std::uint8_t cutEvery = data[1];
  std::string bytes(reinterpret_cast<const char*>(data + 2), size - 2);
  std::vector<std::size_t> cuts;
  for (std::size_t i = 1; i < bytes.size(); ++i) {
    if (cutEvery == 0 || (i * 7 + cutEvery) % (cutEvery % 5 + 1) == 0) cuts.push_back(i);
  }
  auto whole = colordemo::test_support::DecodeChunked(bytes, {}, options);
  auto chunked = colordemo::test_support::DecodeChunked(bytes, cuts, options);
  if (whole != chunked) std::abort();
  for (const Keystroke& k : whole) CheckKeyString(k);
  return 0;
}
