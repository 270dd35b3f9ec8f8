/*
 * Measures and writes the decimal parameters of control sequences, which must not be negative.
 */
#include "console/sequences/escape.h"

namespace colordemo {

std::size_t Digits(int n) {
  return n >= 100 ? 3 : n >= 10 ? 2 : 1;
}

void AppendNumber(std::string& out, int n) {
  char digits[12];
  int length = 0;
  // Digits come out lowest first, hence the reversed append; testing afterwards lets 0 produce one
  // digit.
  do {
    digits[length++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n > 0);
  while (length > 0) out += digits[--length];
}

}  // namespace colordemo
