// The one loop that writes every byte to a descriptor: riding out
// interrupts, short writes and a descriptor left non-blocking by someone
// else. Signal-safe, so the handlers use it too.
#pragma once

#include <cstddef>

namespace colordemo::posix {

// No time limit: waits for room as long as it takes.
constexpr int kNoBudget = -1;

// 0 once every byte is written, else the errno value it stopped at: EIO for
// a descriptor that takes nothing, EAGAIN when `budgetMs` (if not
// kNoBudget) ran out with bytes left.
int WriteAll(int fd, const char* data, std::size_t length, int budgetMs = kNoBudget);

}  // namespace colordemo::posix
