// Key strings as the console gives them, for the tests to spell keys with.
#pragma once

#include <string>

namespace colordemo::test_support {

// The key string of extended code `code`: 0 and the code.
inline std::string Ext(int code) {
  return std::string{'\0', static_cast<char>(code)};
}

}  // namespace colordemo::test_support
