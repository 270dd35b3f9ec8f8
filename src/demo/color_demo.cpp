/*
 * Runs the colour chooser in a loop: each pass picks a pair of colours, shows a line in them with
 * their numbers, then asks whether to go again. One struct carries the settings over, so a later
 * pass starts from the colours and switches the one before it left.
 */
#include "demo/color_demo.h"

#include <cctype>
#include <cstdint>
#include <string>

#include "chooser/pick_color.h"
#include "console/console.h"

namespace colordemo {

namespace {

// The driver's settings, carried from one pass to the next.
struct DemoState {
  std::int16_t blinkStage = 0;
  std::int16_t showValues = 0;
  std::int16_t initialFg = 0;
  std::int16_t initialBg = 0;
  std::string title;
  std::string subtitle;
  std::int16_t chosenFg = 0;
  std::int16_t chosenBg = 0;
  std::int16_t attribute = 0;
  std::string anotherAnswer;
  std::string blinkAnswer;
  std::string valuesAnswer;
};

// Only a lone y or Y counts: an empty line, "yes" or "y " with a space is a no.
bool IsYes(const std::string& answer) {
  std::string upper = answer;
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper == "Y";
}

}  // namespace

void ColorDemo() {
  DemoState s;
  s.blinkStage = 1;
  s.showValues = 1;
  s.initialFg = 10;
  s.initialBg = 4;
  s.title = " TAMBORIX Color Selection Demo ";
  s.subtitle = " Screen Text Colors ";
  for (;;) {
    PickColor(s.title, s.subtitle, s.initialFg, s.initialBg, s.blinkStage, s.showValues, s.chosenFg,
              s.chosenBg, s.attribute);
    ClearScreen();
    SetColor(s.chosenFg, s.chosenBg);
    PutText(" Color Selection is: Foreground ");
    PutNumber(s.chosenFg, 0);
    PutText(" Background ");
    PutNumber(s.chosenBg, 0);
    PutText(" Attribute ");
    PutNumber(s.attribute, 1);
    PutLine("");
    PutLine("Press a key...");
    WaitAnyKey();
    // The questions are asked in 7 on 0, not in the pair just chosen.
    SetColor(7, 0);
    ClearScreen();
    PutLine("");
    s.anotherAnswer = AskLine("Make Another Color Selection");
    if (!IsYes(s.anotherAnswer)) return;
    // A foreground above 15 loses 16 before it is offered again: 26 comes back as 10, while 10
    // stays 10.
    s.initialFg = s.chosenFg > 15 ? static_cast<std::int16_t>(s.chosenFg - 16) : s.chosenFg;
    s.initialBg = s.chosenBg;
    s.blinkAnswer = AskLine("Activate Blink Selection");
    s.blinkStage = IsYes(s.blinkAnswer) ? 1 : 0;
    s.valuesAnswer = AskLine("Activate Color Value Display");
    s.showValues = IsYes(s.valuesAnswer) ? 1 : 0;
  }
}

}  // namespace colordemo
