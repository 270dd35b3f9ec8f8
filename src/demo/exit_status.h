// The program's exit statuses that a shell script tells apart.
#pragma once

namespace colordemo {

// Standard output did not take the text.
constexpr int kOutputFailedStatus = 3;

}  // namespace colordemo
