/*
 * Turns the caller's clock into a shown or hidden phase for blinking cells and records when that
 * phase next flips, scanning a row for blinking cells only when its version moved.
 */
#include "console/render/blink.h"

#include <algorithm>

namespace colordemo {

bool BlinkTimer::Blinks(const Screen& screen, int rowsShown) {
  bool any = false;
  for (int r = 1; r <= std::min(rowsShown, kRows); ++r) {
    auto slot = static_cast<std::size_t>(r - 1);
    std::uint32_t version = screen.Changes().RowVersion(r);
    if (!known_[slot] || versions_[slot] != version) {
      const auto row = screen.Row(r);
      rowBlinks_[slot] =
          std::any_of(row.begin(), row.end(), [](const Cell& cell) { return cell.blink; });
      versions_[slot] = version;
      known_[slot] = true;
    }
    any = any || rowBlinks_[slot];
  }
  return any;
}

BlinkDrawing BlinkTimer::Frame(const Screen& screen, int rowsShown, TimePoint now) {
  if (style_ == BlinkStyle::kTerminal) return BlinkDrawing::kTerminal;
  if (style_ == BlinkStyle::kNone || stopped_) return BlinkDrawing::kShown;
  bool blinking = Blinks(screen, rowsShown);
  if (!blinking) {
    blinking_ = false;
    next_.reset();
    return BlinkDrawing::kShown;
  }
  // Text that starts to blink shows first, its whole half period.
  if (!blinking_) epoch_ = now;
  blinking_ = true;
  auto halves = (now - epoch_) / kHalfPeriod;
  // Toggles fall on whole half periods after epoch_, so a late frame does not shift the phase: at
  // 1200 ms halves is 2, the text shows and the next toggle is at 1500 ms.
  next_ = epoch_ + (halves + 1) * kHalfPeriod;
  return halves % 2 == 0 ? BlinkDrawing::kShown : BlinkDrawing::kHidden;
}

}  // namespace colordemo
