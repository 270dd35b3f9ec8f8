// Fuzz target: any argument vector (the input split at NUL bytes) parses to
// an action whose values are in range, or to a message that is one line of
// printable UTF-8: nothing in it that a terminal would obey.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "demo/command_line.h"

using namespace colordemo;

namespace {

// Decodes `text` as UTF-8 on its own terms: false at a byte outside a
// whole, shortest-form character, or at a C0, DEL or C1 control.
bool PrintableUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = lead < 0x80    ? 1
                         : lead >= 0xF0 ? 4
                         : lead >= 0xE0 ? 3
                         : lead >= 0xC0 ? 2
                                        : 0;
    if (length == 0 || lead > 0xF7 || i + length > text.size()) return false;
    char32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = code << 6 | (next & 0x3F);
    }
    constexpr char32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < kShortest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
      return false;
    }
    if (code < 0x20 || (code >= 0x7F && code <= 0x9F)) return false;
    i += length;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string_view> arguments;
  for (std::size_t start = 0; start <= input.size();) {
    const std::size_t end = std::min(input.find('\0', start), input.size());
    arguments.push_back(input.substr(start, end - start));
    start = end + 1;
  }
  const CommandLine line = ParseCommandLine(arguments);
  if ((line.action == Action::kError) == line.error.empty()) std::abort();
  if (!PrintableUtf8(line.error)) std::abort();
  const PickOptions& options = line.pick.options;
  if (options.foreground < 0 || options.foreground > 15) std::abort();
  if (options.background < 0 || options.background > 7) std::abort();
  return 0;
}
