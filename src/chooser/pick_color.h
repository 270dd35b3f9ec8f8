// The colour chooser: shows all 128 foreground/background combinations,
// lets the user frame one with the keyboard and hands the choice back.
#pragma once

#include <cstdint>
#include <string>

#include "console/screen/requires_cxx20.h"  // first: says so below C++20

namespace colordemo {

// Needs an installed console (RunProgram). Returns only when the user
// selects with Enter; the current colour is then 7 on 0.
void PickColor(std::string& title, std::string& subtitle, const std::int16_t& initialFg,
               const std::int16_t& initialBg, const std::int16_t& blinkStage,
               const std::int16_t& showValues, std::int16_t& chosenFg, std::int16_t& chosenBg,
               std::int16_t& attribute);

}  // namespace colordemo
