// The chooser's state and routines, for one call of PickColor: the stages
// in pick_color.cpp, the drawing in chooser_drawing.cpp.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/input/key_codes.h"
#include "console/screen/fatal_error.h"

namespace colordemo::chooser {

constexpr std::string_view kDefaultTitle = " Select Your Desired Color ";
constexpr std::string_view kDefaultSubtitle = " Current Color Selection ";
constexpr std::string_view kNoTitle = "NOTITLE";
constexpr std::string_view kNoSubtitle = "NOSUBTITLE";
constexpr std::string_view kSample = "Txt";
constexpr std::string_view kBrackets = ">                 <";
constexpr std::string_view kStandardText = " Standard Text ";
constexpr std::string_view kBlinkingText = " Blinking Text ";

// Key codes: the last character of a key string, so a character code or an
// extended code.
using key_codes::kDown;
using key_codes::kEnd;
using key_codes::kEnter;
using key_codes::kEsc;
using key_codes::kHome;
using key_codes::kLeft;
using key_codes::kPgDn;
using key_codes::kPgUp;
using key_codes::kRight;
using key_codes::kShiftTab;
using key_codes::kTab;
using key_codes::kUp;
// A click on a sample that is not framed: past every character, so no key gives it.
inline constexpr int kClick = 0x100;

constexpr int kBlinkFrameRow = 21;
constexpr int kStandardFrameCol = 6;
constexpr int kBlinkingFrameCol = 50;
// The grid's colours: foregrounds 0-15 across, backgrounds 0-7 down; a
// foreground of 16 or more is its blinking form.
constexpr int kLastFg = 15, kLastBg = 7;
constexpr int kBlinking = 16;

// Where a title of `length` characters starts.
int CentredColumn(std::size_t length);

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

// How the chooser reads its title and subtitle. PickColor's callers write
// NOTITLE or NOSUBTITLE for a blank row and leave a text empty for the
// chooser's own. Pick says "no title" with a flag of its options, so it
// passes the texts as they are to be shown, an empty one for a blank row,
// and those two words can be a title too.
enum class TitleWords { kPickColor, kAsGiven };

class Chooser {
 public:
  Chooser(std::string& titleArg, std::string& subtitleArg, const std::int16_t& initialFgArg,
          const std::int16_t& initialBgArg, const std::int16_t& blinkStageArg,
          const std::int16_t& showValuesArg, std::int16_t& chosenFgArg, std::int16_t& chosenBgArg,
          TitleWords titleWordsArg = TitleWords::kPickColor)
      : titleWords(titleWordsArg),
        title(titleArg),
        subtitle(subtitleArg),
        initialFg(initialFgArg),
        initialBg(initialBgArg),
        blinkStage(blinkStageArg),
        showValues(showValuesArg),
        chosenFg(chosenFgArg),
        chosenBg(chosenBgArg) {}

  void Run();

 private:
  enum class BlinkExit { kSelected, kRestart, kBackToGrid };

  // Stages and moves.
  void Restart();
  void GridStageEntry();
  void GridStage();
  // The colours a key goes to, and the frame placed round them.
  void MoveInGrid(int key);
  void SetGridCell(int fg, int bg);
  // The frame goes where the chosen colours are: round their sample in the
  // grid, round their form in the blink stage.
  void PlaceGridFrame();
  void PlaceBlinkFrame();
  BlinkExit BlinkStage();
  // The next key's code, or the code a mouse press stands for.
  int ReadKey();
  // The key code a mouse press stands for; 0 when it means nothing here.
  int KeyCodeOf(const Mouse& press);

  // Drawing.
  void SetUp();
  static int PlaceText(std::string& text);
  void ShowHelp();
  void ShowSample();
  void ShowValues();
  void DrawFrame(const std::string& top, const std::string& bottom, int width);
  void EraseFrame(const std::string& blank, int width);
  void DrawSmallFrame() { DrawFrame(smallFrameTop, smallFrameBottom, 5); }
  void EraseSmallFrame() { EraseFrame(smallFrameBlank, 5); }
  void DrawBigFrame() { DrawFrame(bigFrameTop, bigFrameBottom, 21); }
  void EraseBigFrame() {
    SetColor(7, 0);
    EraseFrame(bigFrameBlank, 21);
  }

  TitleWords titleWords;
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
  std::string helpText, helpExtra;
  std::string smallFrameTop, smallFrameBottom, bigFrameTop, bigFrameBottom, sideGlyph;
  std::string smallFrameBlank, bigFrameBlank, gridHelp, blinkHelp;
  bool inBlinkStage = false;
  int clickFg = 0, clickBg = 0;  // the sample a kClick goes to
};

}  // namespace colordemo::chooser
