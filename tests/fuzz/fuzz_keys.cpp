// Fuzz target: the key decoder gives the same keys however the input bytes
// are split into reads, and only well-formed key strings.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "console/keys.h"

using colordemo::DecodeKey;
using colordemo::DecodeOptions;
using colordemo::Keystroke;

namespace {

// Decodes the way the console does: as bytes arrive, the rest only when no
// more are coming.
std::vector<Keystroke> Decode(const std::string& bytes, const std::vector<std::size_t>& cuts,
                              const DecodeOptions& options) {
  std::vector<Keystroke> keys;
  std::string pending;
  std::size_t from = 0;
  auto drain = [&](bool noMore) {
    std::size_t offset = 0;
    while (offset < pending.size()) {
      auto d = DecodeKey(std::string_view(pending).substr(offset), noMore, options);
      if (d.consumed == 0) break;
      if (offset + d.consumed > pending.size()) std::abort();
      offset += d.consumed;
      keys.push_back(d.keystroke);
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
  if (!pending.empty()) std::abort();  // nothing may be left undecoded
  return keys;
}

void CheckKeyString(const Keystroke& k) {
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
  options.expectStringReply = data[0] & 8;
  std::uint8_t cutEvery = data[1];
  std::string bytes(reinterpret_cast<const char*>(data + 2), size - 2);
  std::vector<std::size_t> cuts;
  for (std::size_t i = 1; i < bytes.size(); ++i) {
    if (cutEvery == 0 || (i * 7 + cutEvery) % (cutEvery % 5 + 1) == 0) cuts.push_back(i);
  }
  auto whole = Decode(bytes, {}, options);
  auto chunked = Decode(bytes, cuts, options);
  if (whole != chunked) std::abort();
  for (const Keystroke& k : whole) CheckKeyString(k);
  return 0;
}
