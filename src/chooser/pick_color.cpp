// The chooser's stages and moves, and PickColor itself.
#include "chooser/pick_color.h"

#include <optional>

#include "chooser/chooser.h"

namespace colordemo::chooser {

// Runs the chooser as two stages that share the caller's chosenFg and chosenBg and the frame
// position derived from them. The grid stage loops until Enter, which ends the run when blinkStage
// is 0. Otherwise the blink stage decides whether to finish, start over from the initial colours
// or go back to the grid. A pass of either loop draws the frame, waits for a key, then updates
// colours and frame position together. Mouse presses become key codes first, so both loops handle
// one kind of input.
void Chooser::Run() {
  // Clicks are asked for only while the chooser reads: the terminal's own
  // selection works everywhere else.
  MouseReports mouse;
  SetUp();
  Restart();
  for (;;) {
    GridStageEntry();
    GridStage();
    if (blinkStage == 0) return;
    switch (BlinkStage()) {
      case BlinkExit::kSelected:
        return;
      case BlinkExit::kRestart:
        Restart();
        break;
      case BlinkExit::kBackToGrid:
        // The blink stage may have left chosenFg at 16 or more, which colOf, with its 16 entries,
        // would reject in PlaceGridFrame. A grid choice of 10 that was switched to 26 is 10 again
        // here.
        chosenFg = static_cast<std::int16_t>(savedFg);
        chosenBg = static_cast<std::int16_t>(savedBg);
        break;
    }
  }
}

void Chooser::Restart() {
  chosenFg = initialFg;
  chosenBg = initialBg;
}

void Chooser::GridStageEntry() {
  inBlinkStage = false;
  PlaceGridFrame();
  SetColor(10, 0);
  Locate(22, sampleCol - 2);
  PutText(kBrackets);
  if (blinkStage != 0) {
    Locate(22, 51);
    PutLine(kBrackets);
  }
  if (showValues != 0) {
    Locate(22, sampleCol + 20);
    PutText("Fgnd:");
    Locate(22, sampleCol + 31);
    PutText("Bgnd:");
  }
  helpText = gridHelp;
  helpExtra.clear();
  ShowHelp();
  ShowSample();
  ShowValues();
}

void Chooser::GridStage() {
  for (;;) {
    DrawSmallFrame();
    const int key = ReadKey();
    // Must come before MoveInGrid, which overwrites frameRow and frameCol: the erase is given no
    // position of its own. Enter moves nothing, so its frame can wait until the sample and values
    // are redrawn.
    if (key != kEnter) EraseSmallFrame();
    MoveInGrid(key);
    ShowSample();
    ShowValues();
    if (key == kEnter) {
      EraseSmallFrame();
      return;
    }
  }
}

void Chooser::MoveInGrid(int key) {
  int fg = chosenFg, bg = chosenBg;
  switch (key) {
    case kRight:
      fg = fg < kLastFg ? fg + 1 : 0;
      break;
    case kLeft:
      fg = fg > 0 ? fg - 1 : kLastFg;
      break;
    case kUp:
      bg = bg > 0 ? bg - 1 : kLastBg;
      break;
    case kDown:
      bg = bg < kLastBg ? bg + 1 : 0;
      break;
    case kHome:
      fg = bg = 0;
      break;
    case kEnd:
      fg = kLastFg;
      bg = kLastBg;
      break;
    case kTab:
      fg = kLastFg;
      break;
    case kShiftTab:
      fg = 0;
      break;
    case kPgUp:
      bg = 0;
      break;
    case kPgDn:
      bg = kLastBg;
      break;
    case kClick:
      fg = clickFg;
      bg = clickBg;
      break;
    case kEsc:
      fg = initialFg;
      bg = initialBg;
      break;
    default:
      return;
  }
  SetGridCell(fg, bg);
}

void Chooser::SetGridCell(int fg, int bg) {
  chosenFg = static_cast<std::int16_t>(fg);
  chosenBg = static_cast<std::int16_t>(bg);
  PlaceGridFrame();
}

void Chooser::PlaceGridFrame() {
  // Both tables check their index, so starting colours outside 0-7 and 0-15 end in
  // SubscriptOutOfRange; PickColor does not check them beforehand.
  frameRow = rowOf(chosenBg);
  frameCol = colOf(chosenFg);
}

Chooser::BlinkExit Chooser::BlinkStage() {
  savedFg = chosenFg;
  savedBg = chosenBg;
  inBlinkStage = true;  // until the next grid stage
  PlaceBlinkFrame();
  for (;;) {
    DrawBigFrame();
    helpText = blinkHelp;
    helpExtra = " PgUp ";
    ShowHelp();
    const int key = ReadKey();
    if (key != kEnter) EraseBigFrame();
    switch (key) {
      case kRight:
      case kTab:
      case kLeft:
      case kShiftTab:
        // Two forms: each way goes to the other.
        chosenFg = static_cast<std::int16_t>(chosenFg >= kBlinking ? chosenFg - kBlinking
                                                                   : chosenFg + kBlinking);
        // The frame follows the form just switched to: 10 becomes 26 and moves it to column 50,
        // and the next switch takes both back.
        PlaceBlinkFrame();
        break;
      case kEsc:
        return BlinkExit::kRestart;
      case kPgUp:
        return BlinkExit::kBackToGrid;
      default:
        break;
    }
    ShowValues();
    if (key == kEnter) return BlinkExit::kSelected;
  }
}

void Chooser::PlaceBlinkFrame() {
  frameRow = kBlinkFrameRow;
  frameCol = chosenFg >= kBlinking ? kBlinkingFrameCol : kStandardFrameCol;
}

int Chooser::ReadKey() {
  for (;;) {
    Input input = PollInput();
    // The cast keeps codes within 0-255 even where char is signed, so a high byte is not negative
    // and no key can equal kClick.
    if (!input.key.empty()) return static_cast<unsigned char>(input.key.back());
    if (input.mouse) {
      if (int code = KeyCodeOf(*input.mouse)) return code;
      continue;  // a press that means nothing here draws nothing
    }
    IdleUntilInput();  // sleeps instead of polling again at once
  }
}

int Chooser::KeyCodeOf(const Mouse& press) {
  using Button = Mouse::Button;
  if (inBlinkStage) {
    if (press.button != Button::kLeft || press.row < kBlinkFrameRow ||
        press.row > kBlinkFrameRow + 2)
      return 0;
    // Each form covers 21 columns, 6-26 and 50-70. A click on the framed one confirms it like
    // Enter.
    for (int form : {kStandardFrameCol, kBlinkingFrameCol}) {
      if (press.column < form || press.column > form + 20) continue;
      return form == frameCol ? kEnter : kRight;  // Right goes to the other form
    }
    return 0;
  }
  if (press.button == Button::kWheelUp) return kUp;
  if (press.button == Button::kWheelDown) return kDown;
  if (press.button != Button::kLeft) return 0;
  // The sample's own three cells: the frames of neighbours overlap.
  for (int bg = 0; bg <= kLastBg; ++bg) {
    // rowOf and colOf give the frame's top left corner, so the sample lies one row below it and
    // one to three columns to its right.
    if (press.row != rowOf(bg) + 1) continue;
    for (int fg = 0; fg <= kLastFg; ++fg) {
      if (press.column < colOf(fg) + 1 || press.column > colOf(fg) + 3) continue;
      if (fg == chosenFg && bg == chosenBg) return kEnter;
      clickFg = fg;
      clickBg = bg;
      return kClick;
    }
  }
  return 0;
}

}  // namespace colordemo::chooser

namespace colordemo {

void PickColor(std::string& title, std::string& subtitle, const std::int16_t& initialFg,
               const std::int16_t& initialBg, const std::int16_t& blinkStage,
               const std::int16_t& showValues, std::int16_t& chosenFg, std::int16_t& chosenBg,
               std::int16_t& attribute) {
  chooser::Chooser chooser(title, subtitle, initialFg, initialBg, blinkStage, showValues, chosenFg,
                           chosenBg);
  chooser.Run();
  // For example, 10 on 4 gives 74, and its blinking form, 26 on 4, gives 90.
  attribute = static_cast<std::int16_t>(chosenBg * 16 + chosenFg);
}

}  // namespace colordemo
