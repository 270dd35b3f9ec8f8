// Blinking text drawn by the console itself, as the PC's text mode does it:
// every blinking cell in its colours, then with its text hidden, half a
// second each, all in one phase. No terminal is trusted to blink: many draw
// SGR 5 still, dimmed, or not at all. The clock is the caller's.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>

#include "console/render/blink_style.h"
#include "console/screen/screen.h"

namespace colordemo {

// How a frame draws the blinking cells.
enum class BlinkDrawing {
  kTerminal,  // as they are, with SGR 5
  kShown,     // in their colours, without SGR 5
  kHidden,    // as blanks in their colours
};

// The cell as a frame with `drawing` puts it on the terminal.
inline Cell DrawnCell(Cell cell, BlinkDrawing drawing) {
  if (!cell.blink || drawing == BlinkDrawing::kTerminal) return cell;
  cell.blink = false;
  if (drawing == BlinkDrawing::kHidden) cell.ch = ' ';
  return cell;
}

class BlinkTimer {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;
  static constexpr std::chrono::milliseconds kHalfPeriod{500};

  explicit BlinkTimer(BlinkStyle style = BlinkStyle::kConsole) : style_(style) {}

  // How the frame drawn at `now` draws blinking cells, with rows 1 to
  // `rowsShown` of `screen` on view. Rows are looked at again only once
  // they changed.
  BlinkDrawing Frame(const Screen& screen, int rowsShown, TimePoint now);
  // When the frame after the last one must be drawn for the blink to go
  // on; none while nothing blinks on view, so that an idle console sleeps.
  std::optional<TimePoint> NextToggle() const { return next_; }
  // From now on blinking cells stay in their colours: the program ends.
  void Stop() {
    stopped_ = true;
    next_.reset();
  }

 private:
  bool Blinks(const Screen& screen, int rowsShown);

  BlinkStyle style_;
  bool stopped_ = false;
  bool blinking_ = false;
  TimePoint epoch_{};  // when blinking cells came on view: their phase starts
  std::optional<TimePoint> next_;
  std::array<bool, kRows> rowBlinks_{};
  std::array<std::uint32_t, kRows> versions_{};
  std::array<bool, kRows> known_{};
};

}  // namespace colordemo
