// Standard output as a program's result goes there, and the way to the
// terminal past it. Defined by the platform library the build links.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace colordemo {

// Whether standard output is a terminal (not a file or a pipe).
bool StandardOutputIsTerminal();

// Why standard output can take nothing at all (closed, or open for reading
// only), before anything is asked of the user; empty when it may.
std::optional<std::string> StandardOutputRefuses();

// Empty when all of `text` was written, else why not: a script that asked
// for it must learn that it got nothing.
std::optional<std::string> WriteStandardOutput(std::string_view text);

// Writes `bytes` to the controlling terminal, never to standard output (a
// sequence meant for the terminal itself); nothing where there is none.
void WriteToControllingTerminal(std::string_view bytes);

}  // namespace colordemo
