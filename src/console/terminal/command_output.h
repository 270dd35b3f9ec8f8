// What a command prints, for the few questions only another program can
// answer (tmux's options, say). Defined by the platform library the build
// links.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace colordemo {

// Runs `argv` (searched on PATH) with no input and its errors discarded, and
// returns its standard output if it exits with status 0 within `timeout`;
// otherwise (not there, failed, too slow: then killed) nothing.
std::optional<std::string> CommandOutput(const std::vector<std::string>& argv,
                                         std::chrono::milliseconds timeout);

}  // namespace colordemo
