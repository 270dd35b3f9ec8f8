// Whether a row whose content moved sideways (a frame one column-step over)
// is cheaper to shift with one delete or insert than to write again.
#pragma once

#include <optional>

#include "console/render/render_cost.h"

namespace colordemo {

struct RowShift {
  int shift;     // negative: characters deleted, the row moves left
  Pen fill;      // the pen the entering blanks take
  RowCells row;  // the row as it shows once shifted, from the first column on
};

// The cheapest shift of `shown` from column `first` on, with `pen` current,
// if it beats repainting the cells from `first` to `last` that differ.
// `first` is the row's first cell that differs.
std::optional<RowShift> ChooseShift(RowView wanted, RowView shown, int first, int last,
                                    const Pen& pen, bool utf8);

}  // namespace colordemo
