// The bytes that show hidden blinking text again, for an end the console
// does not see coming: a signal that ends or stops the program while the
// text is hidden has them written before the terminal is given back.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "console/render/render.h"
#include "console/screen/screen.h"

namespace colordemo {

// Every blinking cell on view in its colours: each run at a full cursor
// position and in a full SGR, as nothing is known of the terminal's state
// when they go out, then the colours reset.
void AppendShownBlinking(const Screen& screen, const RenderOptions& options, std::string& out);

// Those bytes, built again only once a row with blinking text changed or
// the frames draw differently: mostly once per hidden half second.
class BlinkReveal {
 public:
  // Whether the bytes were built again.
  bool Update(const Screen& screen, const RenderOptions& options);
  const std::string& Bytes() const { return bytes_; }
  // Nothing is built: the next Update builds afresh.
  void Forget() { known_ = false; }

 private:
  std::string bytes_;
  bool known_ = false;
  bool utf8_ = true;
  bool linuxConsole_ = false;
  int rows_ = 0;
  ColourStyle colours_;
  std::array<std::uint32_t, kRows> versions_{};
  std::array<bool, kRows> rowBlinks_{};
};

}  // namespace colordemo
