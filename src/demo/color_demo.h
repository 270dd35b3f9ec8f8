// The demonstration driver: runs the chooser, shows the choice and asks
// whether to choose again and with which options.
#pragma once

namespace colordemo {

// The program's body; needs an installed console and ends the program.
void ColorDemo();

}  // namespace colordemo
