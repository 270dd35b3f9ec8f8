// `colordemo pick`: the chooser on the controlling terminal, the result on
// standard output.
#pragma once

#include "demo/command_line.h"

namespace colordemo {

// The program's exit status.
int RunPickCommand(const PickCommand& command);

}  // namespace colordemo
