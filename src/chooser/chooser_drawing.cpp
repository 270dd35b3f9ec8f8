/*
 * Draws the chooser's grid of samples and keeps the rows under it up to date. SetUp runs first: it
 * settles the texts, fills the position tables and builds the frame strings that the later
 * routines read. Frames are drawn and erased at frameRow and frameCol in whatever colour is
 * current, so ShowHelp and ShowValues end on 7 on 0 for them.
 */
#include "chooser/chooser.h"
#include "console/screen/text.h"

namespace colordemo::chooser {

// (79 - length) / 2, a half going to the even neighbour.
int CentredColumn(std::size_t length) {
  int twice = 79 - static_cast<int>(length);
  int column = twice / 2;
  // Length 28 gives 51, then 25, which is odd and becomes 26; length 30 gives 49, then 24, which
  // stays.
  if (twice % 2 != 0 && column % 2 != 0) ++column;
  return column;
}

void Chooser::SetUp() {
  SetTextMode();
  if (titleWords == TitleWords::kPickColor) {
    if (title.empty()) {
      title = kDefaultTitle;
    } else if (title == kNoTitle) {
      title.clear();
    }
    if (subtitle.empty()) {
      subtitle = kDefaultSubtitle;
    } else if (subtitle == kNoSubtitle) {
      subtitle.clear();
    }
  }
  SetColor(7, 0);
  ClearScreen();
  if (!title.empty()) titleCol = PlaceText(title);
  if (!subtitle.empty()) subtitleCol = PlaceText(subtitle);
  // At 9 the sample and its brackets fit inside the standard form's big frame, columns 6 to 26.
  sampleCol = blinkStage != 0 ? 9 : showValues != 0 ? 20 : 31;
  rowOf.Fill(4, 2);
  colOf.Fill(6, 4);
  for (int b = 0; b <= 7; ++b) {
    for (int f = 0; f <= 15; ++f) {
      Locate(rowOf(b) + 1, colOf(f) + 1);
      SetColor(f, b);
      PutText(kSample);
    }
  }
  if (!title.empty()) {
    SetColor(4, 3);
    Locate(1, titleCol);
    PutLine(title);
  }
  SetColor(7, 0);
  smallFrameTop = Join(Join(Chr(213), Repeat(3, 205)), Chr(184));
  smallFrameBottom = Join(Join(Chr(212), Repeat(3, 205)), Chr(190));
  bigFrameTop = Join(Join(Chr(213), Repeat(19, 205)), Chr(184));
  bigFrameBottom = Join(Join(Chr(212), Repeat(19, 205)), Chr(190));
  sideGlyph = Chr(179);
  smallFrameBlank = Blanks(5);
  bigFrameBlank = Blanks(21);
  gridHelp = " Crsr Up Dn Rt Lt PgUp PgDn  Tab ShTab  Home End ";
  blinkHelp = "    Crsr    Rt Lt           Tab  ShTab         ";
}

// Centres a title or subtitle, cutting one that is too long in place.
int Chooser::PlaceText(std::string& text) {
  // 77 is the longest text that centres on column 1; 78 would come out as column 0.
  if (text.size() <= 77) return CentredColumn(text.size());
  text.resize(78);
  return 1;
}

void Chooser::ShowHelp() {
  Locate(24, 4);
  SetColor(15, 5);
  PutText(helpText);
  if (!helpExtra.empty()) {
    SetColor(savedFg, savedBg);
    PutText(helpExtra);
  }
  // Esc is shown in the colours it restores; equal ones would hide the word.
  if (initialFg != initialBg) {
    SetColor(initialFg, initialBg);
  } else {
    SetColor(0, 7);
  }
  PutText(" Esc ");
  SetColor(1, 2);
  PutText(" ENTER Selects ");
  SetColor(7, 0);
  // The blink stage's longer help line would leave its last four cells
  // behind the grid stage's.
  if (helpExtra.empty()) PutText(Blanks(4));
}

void Chooser::ShowSample() {
  SetColor(chosenFg, chosenBg);
  if (!subtitle.empty()) {
    Locate(3, subtitleCol);
    PutLine(subtitle);
  }
  Locate(22, sampleCol);
  PutText(kStandardText);
  if (blinkStage != 0) {
    Locate(22, 53);
    SetColor(chosenFg + 16, chosenBg);
    PutText(kBlinkingText);
  }
}

void Chooser::ShowValues() {
  if (showValues != 0) {
    std::string fgText = Join(" ", std::to_string(chosenFg));
    std::string bgText = Join(" ", std::to_string(chosenBg));
    // Blank all three cells first: after " 10", the shorter " 9" would leave the 0 standing.
    SetColor(7, 0);
    Locate(22, sampleCol + 26);
    PutText("   ");
    Locate(22, sampleCol + 37);
    PutText("   ");
    SetColor(1, 7);
    Locate(22, sampleCol + 26);
    PutText(fgText);
    Locate(22, sampleCol + 37);
    PutText(bgText);
  }
  // Needed without values too: ShowSample left its own colours current, and the next frame would
  // be drawn in them.
  SetColor(7, 0);
}

void Chooser::DrawFrame(const std::string& top, const std::string& bottom, int width) {
  Locate(frameRow, frameCol);
  PutText(top);
  Locate(frameRow + 1, frameCol);
  PutText(sideGlyph);
  Locate(std::nullopt, frameCol + width - 1);
  PutText(sideGlyph);
  Locate(frameRow + 2, frameCol);
  PutText(bottom);
}

// Blanks only the border, so the sample inside needs no redraw.
void Chooser::EraseFrame(const std::string& blank, int width) {
  Locate(frameRow, frameCol);
  PutText(blank);
  Locate(frameRow + 1, frameCol);
  PutText(" ");
  Locate(std::nullopt, frameCol + width - 1);
  PutText(" ");
  Locate(frameRow + 2, frameCol);
  PutText(blank);
}

}  // namespace colordemo::chooser
