// PickColor's nine arguments as one caller's variables, which the chooser
// reads and writes in place; for the chooser's tests and its fuzzer.
#pragma once

#include <cstdint>
#include <string>

#include "chooser/pick_color.h"

namespace colordemo::test_support {

struct ChooserArgs {
  std::string title = " TAMBORIX Color Selection Demo ";
  std::string subtitle = " Screen Text Colors ";
  std::int16_t initialFg = 10, initialBg = 4, blinkStage = 1, showValues = 1;
  std::int16_t chosenFg = 0, chosenBg = 0, attribute = 0;
};

inline void PickColorWith(ChooserArgs& args) {
  PickColor(args.title, args.subtitle, args.initialFg, args.initialBg, args.blinkStage,
            args.showValues, args.chosenFg, args.chosenBg, args.attribute);
}

}  // namespace colordemo::test_support
