// The chooser's stages and moves, and PickColor itself.
#include "chooser/pick_color.h"

#include <optional>

#include "chooser/chooser.h"

namespace colordemo::chooser {

// SetUp must come first, as GridStageEntry looks up positions in the tables it fills. Enter in the
// grid ends the run when blinkStage is 0; otherwise the blink stage decides whether to finish,
// start over from the initial colours or go back to the grid.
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
        // chosenFg may be 16 to 31 here, which colOf would reject on the way back into the grid;
        // the saved value is 0 to 15.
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

// Derives the frame's place from the chosen colours: 10 on 4 gives row 4 + 4 * 2 = 12 and column 6
// + 10 * 4 = 46. ShowValues comes after ShowSample because it leaves 7 on 0 for the frame.
void Chooser::GridStageEntry() {
  inBlinkStage = false;
  frameRow = rowOf(chosenBg);
  frameCol = colOf(chosenFg);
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
    ReadKey();
    // Erase before the move, since EraseFrame works at the current frameRow and frameCol. Enter
    // moves nothing, so its frame can stay until the sample and values are redrawn.
    if (keyCode != kEnter) EraseSmallFrame();
    MoveInGrid();
    ShowSample();
    ShowValues();
    if (keyCode == kEnter) {
      EraseSmallFrame();
      return;
    }
  }
}

// Frame and colour change together, so the steps of 4 columns and 2 rows must match the tables
// from SetUp. The arrows wrap within their row or column: Right from column 66 goes to column 6
// and foreground 0 on the same background.
void Chooser::MoveInGrid() {
  switch (keyCode) {
    case kRight:
      if (frameCol < kLastFrameCol) {
        frameCol += 4;
        ++chosenFg;
      } else {
        frameCol = kFirstFrameCol;
        chosenFg = 0;
      }
      break;
    case kLeft:
      if (frameCol > kFirstFrameCol) {
        frameCol -= 4;
        --chosenFg;
      } else {
        frameCol = kLastFrameCol;
        chosenFg = 15;
      }
      break;
    case kUp:
      if (frameRow > kFirstFrameRow) {
        frameRow -= 2;
        --chosenBg;
      } else {
        frameRow = kLastFrameRow;
        chosenBg = 7;
      }
      break;
    case kDown:
      if (frameRow < kLastFrameRow) {
        frameRow += 2;
        ++chosenBg;
      } else {
        frameRow = kFirstFrameRow;
        chosenBg = 0;
      }
      break;
    case kHome:
      SetGridCell(0, 0);
      break;
    case kEnd:
      SetGridCell(15, 7);
      break;
    case kTab:
      frameCol = kLastFrameCol;
      chosenFg = 15;
      break;
    case kShiftTab:
      frameCol = kFirstFrameCol;
      chosenFg = 0;
      break;
    case kPgUp:
      frameRow = kFirstFrameRow;
      chosenBg = 0;
      break;
    case kPgDn:
      frameRow = kLastFrameRow;
      chosenBg = 7;
      break;
    case kClick:
      SetGridCell(clickFg, clickBg);
      break;
    // Goes back to the initial colours but stays in the grid.
    case kEsc:
      frameCol = colOf(initialFg);
      chosenFg = initialFg;
      frameRow = rowOf(initialBg);
      chosenBg = initialBg;
      break;
    default:
      break;
  }
}

void Chooser::SetGridCell(int fg, int bg) {
  frameCol = colOf(fg);
  chosenFg = static_cast<std::int16_t>(fg);
  frameRow = rowOf(bg);
  chosenBg = static_cast<std::int16_t>(bg);
}

// Chooses between the two forms by moving the big frame; frameCol tells which is current. chosenFg
// enters as 0 to 15 and changes by 16 with the frame, so it stays within 0 to 31.
Chooser::BlinkExit Chooser::BlinkStage() {
  savedFg = chosenFg;
  savedBg = chosenBg;
  inBlinkStage = true;  // until the next grid stage
  frameRow = kBlinkFrameRow;
  frameCol = kStandardFrameCol;
  for (;;) {
    DrawBigFrame();
    helpText = blinkHelp;
    helpExtra = " PgUp ";
    ShowHelp();
    ReadKey();
    if (keyCode != kEnter) EraseBigFrame();
    switch (keyCode) {
      // With only two forms, either direction leads to the other one.
      case kRight:
      case kTab:
        if (frameCol < kBlinkingFrameCol) {
          ToBlinking();
        } else {
          ToStandard();
        }
        break;
      case kLeft:
      case kShiftTab:
        if (frameCol > kStandardFrameCol) {
          ToStandard();
        } else {
          ToBlinking();
        }
        break;
      case kEsc:
        return BlinkExit::kRestart;
      case kPgUp:
        return BlinkExit::kBackToGrid;
      default:
        break;
    }
    ShowValues();
    if (keyCode == kEnter) return BlinkExit::kSelected;
  }
}

void Chooser::ToBlinking() {
  frameCol = kBlinkingFrameCol;
  chosenFg = static_cast<std::int16_t>(chosenFg + 16);
}

void Chooser::ToStandard() {
  frameCol = kStandardFrameCol;
  chosenFg = static_cast<std::int16_t>(chosenFg - 16);
}

void Chooser::ReadKey() {
  for (;;) {
    Input input = PollInput();
    if (!input.key.empty()) {
      // The cast keeps bytes from 128 up positive, and so every key below kClick, 256.
      keyCode = static_cast<unsigned char>(input.key.back());
      return;
    }
    if (input.mouse) {
      if (int code = KeyCodeOf(*input.mouse)) {
        keyCode = code;
        return;
      }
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
    // Each form takes the 21 columns of its frame, 6 to 26 or 50 to 70; a press between them means
    // nothing.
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
  for (int bg = 0; bg <= 7; ++bg) {
    if (press.row != rowOf(bg) + 1) continue;
    for (int fg = 0; fg <= 15; ++fg) {
      // Row 13, column 48 is 10 on 4, whose cells are columns 47 to 49. Column 50 lies between two
      // samples and matches neither.
      if (press.column < colOf(fg) + 1 || press.column > colOf(fg) + 3) continue;
      // A press on the framed sample selects it; another sample is stored for MoveInGrid to jump
      // to.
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
  // 10 on 4 gives 74; its blinking form, with chosenFg 26, gives 90. An exception from Run skips
  // this line, though chosenFg and chosenBg may have changed by then.
  attribute = static_cast<std::int16_t>(chosenBg * 16 + chosenFg);
}

}  // namespace colordemo
