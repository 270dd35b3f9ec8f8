#include "chooser/pick_color.h"

#include <array>
#include <string_view>

#include "console/console.h"
#include "console/text.h"

namespace colordemo {

namespace {

constexpr std::string_view kDefaultTitle = " Select Your Desired Color ";
constexpr std::string_view kDefaultSubtitle = " Current Color Selection ";
constexpr std::string_view kNoTitle = "NOTITLE";
constexpr std::string_view kNoSubtitle = "NOSUBTITLE";
constexpr std::string_view kSample = "Txt";
constexpr std::string_view kBrackets = ">                 <";
constexpr std::string_view kStandardText = " Standard Text ";
constexpr std::string_view kBlinkingText = " Blinking Text ";

// Key codes: the last character of a key string.
enum KeyCode : int {
  kTab = 9,
  kEnter = 13,
  kShiftTab = 15,
  kEsc = 27,
  kHome = 71,
  kUp = 72,
  kPgUp = 73,
  kLeft = 75,
  kRight = 77,
  kEnd = 79,
  kDown = 80,
  kPgDn = 81,
};

constexpr int kBlinkFrameRow = 21;
constexpr int kStandardFrameCol = 6;
constexpr int kBlinkingFrameCol = 50;
constexpr int kFirstFrameCol = 6, kLastFrameCol = 66;
constexpr int kFirstFrameRow = 4, kLastFrameRow = 18;

// (79 - length) / 2, a half going to the even neighbour.
int CentredColumn(std::size_t length) {
  int twice = 79 - static_cast<int>(length);
  int column = twice / 2;
  if (twice % 2 != 0 && column % 2 != 0) ++column;
  return column;
}

// A position table whose index is checked like an array subscript.
template <std::size_t N>
class PositionTable {
 public:
  void Fill(int first, int step) {
    for (std::size_t i = 0; i < N; ++i) values_[i] = static_cast<std::int16_t>(first + step * i);
  }
  int operator()(int index, CallSite site = CallSite::Here()) const {
    if (index < 0 || index >= static_cast<int>(N)) SubscriptOutOfRange(site);
    return values_[static_cast<std::size_t>(index)];
  }

 private:
  std::array<std::int16_t, N> values_{};
};

// The chooser's local state and routines; lives for one call of PickColor.
class Chooser {
 public:
  Chooser(std::string& titleArg, std::string& subtitleArg, const std::int16_t& initialFgArg,
          const std::int16_t& initialBgArg, const std::int16_t& blinkStageArg,
          const std::int16_t& showValuesArg, std::int16_t& chosenFgArg, std::int16_t& chosenBgArg)
      : title(titleArg),
        subtitle(subtitleArg),
        initialFg(initialFgArg),
        initialBg(initialBgArg),
        blinkStage(blinkStageArg),
        showValues(showValuesArg),
        chosenFg(chosenFgArg),
        chosenBg(chosenBgArg) {}

  void Run() {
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
          chosenFg = static_cast<std::int16_t>(savedFg);
          chosenBg = static_cast<std::int16_t>(savedBg);
          break;
      }
    }
  }

 private:
  enum class BlinkExit { kSelected, kRestart, kBackToGrid };

  void SetUp() {
    SetTextMode();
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
    SetColor(7, 0);
    ClearScreen();
    if (!title.empty()) titleCol = PlaceText(title);
    if (!subtitle.empty()) subtitleCol = PlaceText(subtitle);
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
  static int PlaceText(std::string& text) {
    if (text.size() <= 77) return CentredColumn(text.size());
    text.resize(78);
    return 1;
  }

  void Restart() {
    chosenFg = initialFg;
    chosenBg = initialBg;
  }

  void GridStageEntry() {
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

  void GridStage() {
    for (;;) {
      DrawSmallFrame();
      ReadKey();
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

  void MoveInGrid() {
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

  void SetGridCell(int fg, int bg) {
    frameCol = colOf(fg);
    chosenFg = static_cast<std::int16_t>(fg);
    frameRow = rowOf(bg);
    chosenBg = static_cast<std::int16_t>(bg);
  }

  BlinkExit BlinkStage() {
    savedFg = chosenFg;
    savedBg = chosenBg;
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

  void ToBlinking() {
    frameCol = kBlinkingFrameCol;
    chosenFg = static_cast<std::int16_t>(chosenFg + 16);
  }

  void ToStandard() {
    frameCol = kStandardFrameCol;
    chosenFg = static_cast<std::int16_t>(chosenFg - 16);
  }

  void ShowHelp() {
    Locate(24, 4);
    SetColor(15, 5);
    PutText(helpText);
    if (!helpExtra.empty()) {
      SetColor(savedFg, savedBg);
      PutText(helpExtra);
    }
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

  void ShowSample() {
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

  void ShowValues() {
    if (showValues != 0) {
      std::string fgText = Join(" ", std::to_string(chosenFg));
      std::string bgText = Join(" ", std::to_string(chosenBg));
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
    SetColor(7, 0);
  }

  void ReadKey() {
    std::string key;
    for (;;) {
      key = PollKey();
      if (!key.empty()) break;
      IdleUntilInput();  // sleeps instead of polling again at once
    }
    keyCode = static_cast<unsigned char>(key.back());
  }

  void DrawFrame(const std::string& top, const std::string& bottom, int width) {
    Locate(frameRow, frameCol);
    PutText(top);
    Locate(frameRow + 1, frameCol);
    PutText(sideGlyph);
    Locate(std::nullopt, frameCol + width - 1);
    PutText(sideGlyph);
    Locate(frameRow + 2, frameCol);
    PutText(bottom);
  }

  void EraseFrame(const std::string& blank, int width) {
    Locate(frameRow, frameCol);
    PutText(blank);
    Locate(frameRow + 1, frameCol);
    PutText(" ");
    Locate(std::nullopt, frameCol + width - 1);
    PutText(" ");
    Locate(frameRow + 2, frameCol);
    PutText(blank);
  }

  void DrawSmallFrame() { DrawFrame(smallFrameTop, smallFrameBottom, 5); }
  void EraseSmallFrame() { EraseFrame(smallFrameBlank, 5); }
  void DrawBigFrame() { DrawFrame(bigFrameTop, bigFrameBottom, 21); }
  void EraseBigFrame() {
    SetColor(7, 0);
    EraseFrame(bigFrameBlank, 21);
  }

  // The caller's variables, worked on directly.
  std::string& title;
  std::string& subtitle;
  const std::int16_t& initialFg;
  const std::int16_t& initialBg;
  const std::int16_t& blinkStage;
  const std::int16_t& showValues;
  std::int16_t& chosenFg;
  std::int16_t& chosenBg;

  PositionTable<8> rowOf;
  PositionTable<16> colOf;
  int titleCol = 1;
  int subtitleCol = 1;
  int sampleCol = 31;
  int frameRow = 0;
  int frameCol = 0;
  int savedFg = 0;
  int savedBg = 0;
  int keyCode = 0;
  std::string helpText, helpExtra;
  std::string smallFrameTop, smallFrameBottom, bigFrameTop, bigFrameBottom, sideGlyph;
  std::string smallFrameBlank, bigFrameBlank, gridHelp, blinkHelp;
};

}  // namespace

void PickColor(std::string& title, std::string& subtitle, const std::int16_t& initialFg,
               const std::int16_t& initialBg, const std::int16_t& blinkStage,
               const std::int16_t& showValues, std::int16_t& chosenFg, std::int16_t& chosenBg,
               std::int16_t& attribute) {
  Chooser chooser(title, subtitle, initialFg, initialBg, blinkStage, showValues, chosenFg,
                  chosenBg);
  chooser.Run();
  attribute = static_cast<std::int16_t>(chosenBg * 16 + chosenFg);
}

}  // namespace colordemo
