// The chooser driven by scripted keys on the in-memory terminal, checked
// cell by cell.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <sstream>

#include "support/chooser_args.h"
#include "support/console_fixture.h"
#include "support/emulator.h"
#include "support/layouts.h"

namespace colordemo::test_support {
namespace {

const std::string kRight = "\x1b[C", kLeft = "\x1b[D", kUp = "\x1b[A", kDown = "\x1b[B",
                  kHome = "\x1b[H", kEnd = "\x1b[F", kPgUp = "\x1b[5~", kPgDn = "\x1b[6~",
                  kTab = "\t", kShiftTab = "\x1b[Z", kEnter = "\r", kF1 = "\x1bOP", kEsc = "\x1b";
// Keys come as a person types them, each a while after the one before: a
// lone ESC is the Esc key once nothing has followed it for a moment.
constexpr std::chrono::milliseconds kBetweenKeys{200};

// A test that runs the chooser more than once must call Reset and give `args` new defaults before
// each further run, as a run writes its results into `args`.
class ChooserTest : public ConsoleFixture {
 protected:
  // Piped input by default, for which no mouse reports are asked; the mouse tests pass
  // Interactive().
  explicit ChooserTest(TerminalInfo info = Piped()) : ConsoleFixture(info) {}

  // Runs the chooser on `keys`; true if it returned, false if it was still
  // waiting for a key when the input ended.
  bool Pick(const std::vector<std::string>& keys) {
    for (const std::string& k : keys) terminal.TypeAfter(kBetweenKeys, k);
    // A chooser that wants a further key then meets the end of input and throws ProgramEnd. With
    // the input left open the wait would end in another way, and the catch below would miss it.
    terminal.CloseInput();
    Start();
    try {
      PickColorWith(args);
      return true;
    } catch (const ProgramEnd&) {
      // A FatalError is not caught here: the out-of-range test relies on it reaching the caller.
      return false;
    }
  }

  // Cells that differ from `expected`, one per line, for a readable failure.
  std::string Differences(const Screen& expected) const {
    std::ostringstream out;
    int shown = 0;
    for (int r = 1; r <= kRows; ++r) {
      for (int c = 1; c <= kColumns; ++c) {
        const Cell& got = Model().At(r, c);
        const Cell& want = expected.At(r, c);
        if (got == want) continue;
        if (++shown > 20) return out.str() + "...\n";
        out << "row " << r << " col " << c << ": got '" << got.ch << "' " << int(got.fg) << " on "
            << int(got.bg) << (got.blink ? " blink" : "") << ", want '" << want.ch << "' "
            << int(want.fg) << " on " << int(want.bg) << (want.blink ? " blink" : "") << "\n";
      }
    }
    return out.str();
  }

  // Where the small frame's top-left corner is, or {0, 0}.
  std::pair<int, int> SmallFrame() const {
    // The corner can be in 8 rows by 16 columns of places: row 4 + 2 * bg, column 6 + 4 * fg. For
    // 10 on 4 that is row 12, column 46. Character 213 is the top-left corner.
    for (int r = 4; r <= 18; r += 2) {
      for (int c = 6; c <= 66; c += 4) {
        if (Model().At(r, c).ch == 213) return {r, c};
      }
    }
    return {0, 0};
  }

  // Both input and output: the chooser reads its settings here and writes titles, chosen colours
  // and attribute back.
  ChooserArgs args;
};

TEST_F(ChooserTest, FirstScreenMatchesTheLayoutCellForCell) {
  EXPECT_FALSE(Pick({}));
  EXPECT_EQ(Differences(FirstKeyScreen()), "");
  EXPECT_EQ(Model().Foreground(), 7);
  EXPECT_EQ(Model().Background(), 0);
}

struct LayoutCase {
  std::int16_t blinkStage, showValues;
  std::vector<std::pair<int, std::string>> row22;  // column, text
  // Cells beyond it must equal a default Cell, which catches coloured blanks that a comparison of
  // text would miss.
  int lastUsedColumn;
};

TEST_F(ChooserTest, Row22ForEachFlagSetting) {
  const LayoutCase cases[] = {
      {1,
       0,
       {{7, ">"}, {9, " Standard Text "}, {25, "<"}, {51, ">"}, {53, " Blinking Text "}, {69, "<"}},
       69},
      {0,
       1,
       {{18, ">"},
        {20, " Standard Text "},
        {36, "<"},
        {40, "Fgnd:"},
        {46, " 10"},
        {51, "Bgnd:"},
        {57, " 4"}},
       59},
      {0, 0, {{29, ">"}, {31, " Standard Text "}, {47, "<"}}, 47},
  };
  for (const LayoutCase& c : cases) {
    Reset();
    args = ChooserArgs{};
    args.blinkStage = c.blinkStage;
    args.showValues = c.showValues;
    Pick({});
    std::string expected(80, ' ');
    // Columns count from 1 and string positions from 0, so {7, ">"} lands at index 6.
    for (const auto& [column, text] : c.row22) expected.replace(column - 1, text.size(), text);
    EXPECT_EQ(Row(22), expected) << c.blinkStage << c.showValues;
    for (int col = c.lastUsedColumn + 1; col <= 80; ++col) {
      EXPECT_EQ(Model().At(22, col), Cell{}) << col;
    }
  }
}

TEST_F(ChooserTest, DefaultAndSuppressedTitles) {
  args.title = "";
  args.subtitle = "";
  Pick({});
  EXPECT_EQ(Row(1, 26, 52), " Select Your Desired Color ");
  EXPECT_EQ(Model().At(1, 26), (Cell{' ', 4, 3}));
  EXPECT_EQ(Row(3, 27, 51), " Current Color Selection ");
  EXPECT_EQ(args.title, " Select Your Desired Color ");
  EXPECT_EQ(args.subtitle, " Current Color Selection ");
}

TEST_F(ChooserTest, NoTitleLeavesRowsBlankAndTheVariablesEmpty) {
  // The match is exact: TitleCentringAndCutting has "notitle" and "NOTITLE " drawn as ordinary
  // titles.
  args.title = "NOTITLE";
  args.subtitle = "NOSUBTITLE";
  Pick({});
  EXPECT_EQ(Row(1), std::string(80, ' '));
  EXPECT_EQ(Row(3), std::string(80, ' '));
  EXPECT_EQ(args.title, "");
  EXPECT_EQ(args.subtitle, "");
}

// The expected columns fit 2 * ((80 - length) / 4) in whole numbers, but at least 1: length 20
// gives 30, 22 gives 28, 76 gives 2, and 77 gives 0, so 1. At most 78 characters are drawn.
TEST_F(ChooserTest, TitleCentringAndCutting) {
  struct Case {
    std::string title;
    int column;
    std::string drawn;
  } cases[] = {
      {std::string(20, 'a'), 30, std::string(20, 'a')},
      {std::string(22, 'a'), 28, std::string(22, 'a')},
      {std::string(24, 'a'), 28, std::string(24, 'a')},
      {std::string(74, 'a'), 2, std::string(74, 'a')},
      {std::string(76, 'a'), 2, std::string(76, 'a')},
      {std::string(77, 'a'), 1, std::string(77, 'a')},
      {std::string(78, 'b'), 1, std::string(78, 'b')},
      {std::string(80, 'c'), 1, std::string(78, 'c')},
      {"notitle", 36, "notitle"},
      {"NOTITLE ", 36, "NOTITLE "},
  };
  for (const Case& c : cases) {
    Reset();
    args = ChooserArgs{};
    args.title = c.title;
    Pick({});
    EXPECT_EQ(Row(1, c.column, c.column + static_cast<int>(c.drawn.size()) - 1), c.drawn)
        << c.title.size();
    if (c.column > 1) {
      EXPECT_EQ(Model().At(1, c.column - 1).ch, ' ') << c.title.size();
    }
    // The cut is written back too: 80 characters come back as 78.
    EXPECT_EQ(args.title, c.drawn);
  }
}

struct NavigationCase {
  const char* name;
  int fg, bg;  // starting colours
  std::vector<std::string> keys;
  int wantFg, wantBg;
};

void PrintTo(const NavigationCase& c, std::ostream* out) {
  *out << c.name;
}

class Navigation : public ChooserTest, public ::testing::WithParamInterface<NavigationCase> {};

TEST_P(Navigation, MovesTheFrameAndTheColours) {
  const NavigationCase& n = GetParam();
  args.initialFg = static_cast<std::int16_t>(n.fg);
  args.initialBg = static_cast<std::int16_t>(n.bg);
  // Without the blink stage row 22 holds one sample from column 20 and the foreground number in
  // columns 46 to 48, where the checks below look.
  args.blinkStage = 0;
  std::vector<std::string> keys = n.keys;
  EXPECT_FALSE(Pick(keys));
  EXPECT_EQ(SmallFrame(), std::make_pair(4 + 2 * n.wantBg, 6 + 4 * n.wantFg));
  EXPECT_EQ(args.chosenFg, n.wantFg);
  EXPECT_EQ(args.chosenBg, n.wantBg);
  EXPECT_EQ(Row(22, 46, 48), " " + std::to_string(n.wantFg) + (n.wantFg < 10 ? " " : ""));
  EXPECT_EQ(Model().At(22, 20),
            (Cell{' ', static_cast<std::uint8_t>(n.wantFg), static_cast<std::uint8_t>(n.wantBg)}));
}

// Moves wrap within the 16 foregrounds and 8 backgrounds. Capital letters share their codes with
// the second byte of PC extended keys: M (77) is Right, P (80) is Down. So G, O, I, Q act as Home,
// End, PgUp, PgDn and go through 0 on 0, 15 on 7 and 15 on 0 to 15 on 7. Ctrl+O is code 15, which
// is Shift+Tab.
INSTANTIATE_TEST_SUITE_P(
    Keys, Navigation,
    ::testing::Values(
        NavigationCase{"Right", 10, 4, {kRight}, 11, 4},
        NavigationCase{"RightWraps", 15, 2, {kRight}, 0, 2},
        NavigationCase{"Left", 10, 4, {kLeft}, 9, 4},
        NavigationCase{"LeftWraps", 0, 2, {kLeft}, 15, 2},
        NavigationCase{"Up", 10, 4, {kUp}, 10, 3}, NavigationCase{"UpWraps", 3, 0, {kUp}, 3, 7},
        NavigationCase{"Down", 10, 4, {kDown}, 10, 5},
        NavigationCase{"DownWraps", 3, 7, {kDown}, 3, 0},
        NavigationCase{"Home", 10, 4, {kHome}, 0, 0},
        NavigationCase{"HomeAtHome", 0, 0, {kHome}, 0, 0},
        NavigationCase{"End", 10, 4, {kEnd}, 15, 7}, NavigationCase{"Tab", 10, 4, {kTab}, 15, 4},
        NavigationCase{"ShiftTab", 10, 4, {kShiftTab}, 0, 4},
        NavigationCase{"PgUp", 10, 4, {kPgUp}, 10, 0},
        NavigationCase{"PgDn", 10, 4, {kPgDn}, 10, 7},
        NavigationCase{"EscGoesBack", 10, 4, {kRight, kDown, kDown, kEsc}, 10, 4},
        NavigationCase{"ALetterAfterEscIsNotAlt", 10, 4, {kDown, kEsc, "M"}, 11, 4},
        NavigationCase{"OtherKeysChangeNothing", 10, 4, {kF1, " ", "5", "h", "\x1b[2~"}, 10, 4},
        NavigationCase{"UpperCaseLettersActAsKeys", 10, 4, {"M", "P", "P"}, 11, 6},
        NavigationCase{"CtrlIIsTab", 10, 4, {"\x09"}, 15, 4},
        NavigationCase{"CtrlOIsShiftTab", 10, 4, {"\x0f"}, 0, 4},
        NavigationCase{"GOIQ", 10, 4, {"G", "O", "I", "Q"}, 15, 7}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(ChooserTest, EnterWithoutBlinkStageReturnsAndErasesTheFrame) {
  args.blinkStage = 0;
  ASSERT_TRUE(Pick({kRight, kEnter}));
  EXPECT_EQ(args.chosenFg, 11);
  EXPECT_EQ(args.chosenBg, 4);
  // The attribute is fg + 16 * bg, here 11 + 64.
  EXPECT_EQ(args.attribute, 75);
  EXPECT_EQ(SmallFrame(), std::make_pair(0, 0));
  EXPECT_EQ(Model().At(12, 50), Cell{});
  EXPECT_EQ(Model().Foreground(), 7);
}

TEST_F(ChooserTest, BlinkStageChoosesTheBlinkingForm) {
  // The first Enter takes 10 on 4 into the blink stage, Right moves to the blinking form, and the
  // second Enter selects it.
  ASSERT_TRUE(Pick({kEnter, kRight, kEnter}));
  // The blinking form adds 16 to the foreground: 10 + 16. The attribute below follows as 26 + 16 *
  // 4 = 90.
  EXPECT_EQ(args.chosenFg, 26);
  EXPECT_EQ(args.chosenBg, 4);
  EXPECT_EQ(args.attribute, 90);
  // In code page 437 these bytes are a frame's top corners and double line: 21 cells above the
  // blinking sample. Character 179 is the side.
  EXPECT_EQ(Row(21, 50, 70), "\xd5" + std::string(19, '\xcd') + "\xb8");
  EXPECT_EQ(Model().At(22, 50).ch, 179);
  EXPECT_EQ(Model().At(22, 70).ch, 179);
  EXPECT_EQ(Row(23, 50, 70), "\xd4" + std::string(19, '\xcd') + "\xbe");
  // The frame has left the standard sample, which sits on the same rows 44 columns further left.
  EXPECT_EQ(Row(21, 6, 26), std::string(21, ' '));
  EXPECT_EQ(Row(22, 35, 37), " 26");
  // The samples keep their grid-stage colours.
  EXPECT_EQ(Model().At(22, 9), (Cell{' ', 10, 4}));
  EXPECT_EQ(Model().At(22, 53), (Cell{' ', 10, 4, true}));
  EXPECT_EQ(Model().At(3, 30), (Cell{' ', 10, 4}));
}

TEST_F(ChooserTest, BlinkStageHelpLine) {
  args.initialFg = 2;
  args.initialBg = 6;
  // A single Enter only opens the blink stage, so the help line is read while the chooser waits
  // there. Right has moved the foreground from 2 to 3.
  EXPECT_FALSE(Pick({kRight, kEnter}));
  EXPECT_EQ(Row(24, 4, 76), std::string("    Crsr    Rt Lt           Tab  ShTab         ") +
                                " PgUp  Esc  ENTER Selects ");
  EXPECT_EQ(Model().At(24, 51), (Cell{' ', 3, 6}));  // the colours PgUp goes back to
  EXPECT_EQ(Model().At(24, 57), (Cell{' ', 2, 6}));  // the colours Esc goes back to
  EXPECT_EQ(Model().At(24, 62), (Cell{' ', 1, 2}));
  EXPECT_EQ(Row(21, 6, 6), "\xd5");
}

TEST_F(ChooserTest, EnterAtOnceInTheBlinkStageKeepsTheStandardForm) {
  ASSERT_TRUE(Pick({kEnter, kEnter}));
  EXPECT_EQ(args.chosenFg, 10);
  EXPECT_EQ(args.attribute, 74);
  EXPECT_EQ(Model().At(21, 6).ch, 213);
  EXPECT_EQ(Model().At(21, 26).ch, 184);
}

// There are only two forms, so Right, Left, Tab and Shift+Tab all switch to the other one: an odd
// number of them ends on 26, an even number on 10. Up, Down and Home do nothing.
TEST_F(ChooserTest, BlinkStageFormKeysAlternate) {
  struct Case {
    std::vector<std::string> keys;
    int fg;
  } cases[] = {{{kRight}, 26},
               {{kRight, kRight}, 10},
               {{kTab}, 26},
               {{kLeft}, 26},
               {{kShiftTab, kShiftTab}, 10},
               {{kRight, kLeft}, 10},
               {{kUp, kDown, kHome}, 10}};
  for (const Case& c : cases) {
    Reset();
    args = ChooserArgs{};
    // Each case is played between the Enter that opens the blink stage and the Enter that selects.
    std::vector<std::string> keys = {kEnter};
    keys.insert(keys.end(), c.keys.begin(), c.keys.end());
    keys.push_back(kEnter);
    ASSERT_TRUE(Pick(keys));
    EXPECT_EQ(args.chosenFg, c.fg) << c.keys.size();
  }
}

TEST_F(ChooserTest, PgUpInTheBlinkStageGoesBackWithTheSavedColours) {
  // Down gives 10 on 5, which the blink stage keeps. PgUp drops the blinking form that Right moved
  // to, so the foreground is 10 again, not 26, and the frame is back at row 4 + 2 * 5.
  EXPECT_FALSE(Pick({kDown, kEnter, kRight, kPgUp}));
  EXPECT_EQ(args.chosenFg, 10);
  EXPECT_EQ(args.chosenBg, 5);
  EXPECT_EQ(SmallFrame(), std::make_pair(14, 46));
  EXPECT_EQ(Row(21, 50, 50), " ");
  // The help line is the grid stage's again, with nothing left behind.
  EXPECT_EQ(Row(24, 4, 52), " Crsr Up Dn Rt Lt PgUp PgDn  Tab ShTab  Home End ");
  EXPECT_EQ(Row(24, 73, 76), "    ");
  EXPECT_EQ(Model().At(24, 73), Cell{});
}

TEST_F(ChooserTest, EscInTheBlinkStageRestarts) {
  // Esc undoes the first Right as well, unlike PgUp: the screen is the very first one, 10 on 4.
  EXPECT_FALSE(Pick({kRight, kEnter, kRight, kEsc}));
  EXPECT_EQ(args.chosenFg, 10);
  EXPECT_EQ(args.chosenBg, 4);
  EXPECT_EQ(Differences(FirstKeyScreen()), "");
}

TEST_F(ChooserTest, EqualStartingColoursShowEscInBlackOnWhite) {
  args.initialFg = 0;
  args.initialBg = 0;
  Pick({});
  // Drawn as 0 on 0, the Esc label could not be read.
  EXPECT_EQ(Model().At(24, 53), (Cell{' ', 0, 7}));
  EXPECT_EQ(Row(22, 35, 37), " 0 ");
  EXPECT_EQ(Model().At(22, 37), Cell{});
}

TEST_F(ChooserTest, StartingColoursOutOfRangeAreSubscriptErrors) {
  // Each pair is one step past an end of the ranges 0 to 15 and 0 to 7.
  for (auto [fg, bg] : {std::pair{16, 0}, std::pair{0, 8}, std::pair{-1, 0}}) {
    Reset();
    args = ChooserArgs{};
    args.initialFg = static_cast<std::int16_t>(fg);
    args.initialBg = static_cast<std::int16_t>(bg);
    try {
      Pick({});
      ADD_FAILURE() << "no error for " << fg << " on " << bg;
    } catch (const FatalError& e) {
      EXPECT_EQ(e.Number(), 9);
      EXPECT_STREQ(e.what(), "Subscript out of range");
      EXPECT_EQ(e.ModuleName(), "pick_color");
    }
  }
}

// Mouse reports as xterm's SGR form sends them: press, then release.
std::string Click(int row, int column) {
  // The report puts the column before the row, the reverse of this function's parameters. Button 0
  // is the left one.
  return "\x1b[<0;" + std::to_string(column) + ";" + std::to_string(row) + "M\x1b[<0;" +
         std::to_string(column) + ";" + std::to_string(row) + "m";
}
// The middle cell of the sample of `fg` on `bg`.
std::string ClickSample(int fg, int bg) {
  // One row below and two columns right of the frame's corner: 10 on 4 is row 13, column 48.
  return Click(5 + 2 * bg, 8 + 4 * fg);
}
// In SGR reports 64 and 65 are the wheel, and 35 is 32 for motion plus 3 for no button held.
const std::string kWheelUp = "\x1b[<64;40;12M", kWheelDown = "\x1b[<65;40;12M",
                  kMotion = "\x1b[<35;41;13M";

struct MouseCase {
  const char* name;
  std::vector<std::string> mouse, keys;  // the same screen and result either way
};

class MouseMatchesKeys : public ChooserTest, public ::testing::WithParamInterface<MouseCase> {
 protected:
  MouseMatchesKeys() : ChooserTest(Interactive()) {}

  // Runs the chooser afresh on `input`.
  bool PickAfresh(const std::vector<std::string>& input) {
    Reset();
    // A terminal that reports its palette and takes ours: the frames go in
    // the palette's indexes from the first on.
    terminal.AnswerQueries(1, 1, "\x1b]4;1;rgb:cdcd/0000/0000\a", "\x1b]4;1;rgb:aaaa/0000/0000\a");
    args = ChooserArgs{};
    return Pick(input);
  }
};

TEST_P(MouseMatchesKeys, SameScreenAndResult) {
  bool mouseReturned = PickAfresh(GetParam().mouse);
  // A copy, since the second run resets the console.
  Screen mouseScreen = Model();
  ChooserArgs mouseArgs = args;
  bool keyReturned = PickAfresh(GetParam().keys);
  EXPECT_TRUE(mouseScreen == Model());
  EXPECT_EQ(mouseReturned, keyReturned);
  EXPECT_EQ(mouseArgs.chosenFg, args.chosenFg);
  EXPECT_EQ(mouseArgs.chosenBg, args.chosenBg);
}

// The chooser starts on 10 on 4 and offers the blinking form.
INSTANTIATE_TEST_SUITE_P(
    Clicks, MouseMatchesKeys,
    ::testing::Values(
        MouseCase{"ASampleMovesTheFrameThere",
                  {ClickSample(3, 6)},
                  {kHome, kRight, kRight, kRight, kDown, kDown, kDown, kDown, kDown, kDown}},
        MouseCase{"TheFramedSampleSelects", {ClickSample(10, 4)}, {kEnter}},
        MouseCase{
            "AMovedFrameThenSelects", {ClickSample(0, 0), ClickSample(0, 0)}, {kHome, kEnter}},
        MouseCase{"ItsEdgeCellsCountToo", {Click(5, 7), Click(5, 9)}, {kHome, kEnter}},
        MouseCase{
            "TheWheelMovesTheBackground", {kWheelUp, kWheelUp, kWheelDown}, {kUp, kUp, kDown}},
        MouseCase{"ElsewhereNothing",
                  {Click(1, 40), Click(4, 6), Click(5, 10), Click(22, 20), kMotion, "\x1b[<2;8;5M"},
                  {}},
        MouseCase{"BlinkStageOtherFormThenSelect",
                  {kEnter, Click(22, 60), Click(23, 55)},
                  {kEnter, kRight, kEnter}},
        MouseCase{"BlinkStageFramedFormSelects", {kEnter, Click(21, 6)}, {kEnter, kEnter}},
        MouseCase{"BlinkStageWheelDoesNothing", {kEnter, kWheelDown}, {kEnter}}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(MouseMatchesKeys, MotionAndClicksThatMeanNothingWriteNothing) {
  // Only the input's own frames: the blinking sample's come with the time.
  consoleOptions.blink = BlinkStyle::kNone;
  EXPECT_FALSE(PickAfresh({}));
  std::pair idle{terminal.Output(), terminal.Writes()};
  EXPECT_FALSE(PickAfresh({kMotion, Click(1, 40), "\x1b[<2;8;5M"}));
  EXPECT_EQ((std::pair{terminal.Output(), terminal.Writes()}), idle);
}

TEST_F(ChooserTest, AMouseReportThatWasNotAskedForIsSwallowed) {
  // Input from a pipe: no mouse reports were asked for.
  EXPECT_FALSE(Pick({ClickSample(3, 6)}));
  // Still the corner for 10 on 4. Had the click counted, it would be at row 16, column 18 for 3 on
  // 6.
  EXPECT_EQ(SmallFrame(), (std::pair{12, 46}));
}

TEST_F(ChooserTest, AKeyRedrawsOnlyWhatItChanges) {
  Pick({});
  // A run without keys measures the first screen; taken from the second run's total, it leaves the
  // bytes that Right cost.
  std::size_t firstScreen = terminal.Output().size();
  Reset();
  args = ChooserArgs{};
  Pick({kRight});
  std::size_t withKey = terminal.Output().size() - firstScreen;
  EXPECT_LT(withKey, 300u);
}

// Keys that come in one read are drawn as one frame with the newest state,
// and every one of them counts: the screen, what the terminal shows and the
// result are those of the same keys typed one at a time.
TEST_F(ChooserTest, AKeyBurstSkipsFramesButNoKey) {
  // No lone Esc may stand in these lists: joined to the next key in the burst, it would no longer
  // read as the Esc key.
  const std::vector<std::vector<std::string>> cases = {
      // The input ends in the grid stage: the last frame is what shows.
      {kRight, kRight, kDown, kEnd, kDown, kLeft, kUp, kUp, kDown, kRight, kHome, kRight, kTab,
       kDown, kShiftTab, kPgDn, kRight},
      // Chosen through the blink stage.
      {kLeft, kLeft, kUp, kRight, kDown, kDown, kEnter, kRight, kLeft, kRight, kEnter}};
  for (const auto& keys : cases) {
    SCOPED_TRACE(keys.size());
    Reset();
    args = ChooserArgs{};
    bool returned = Pick(keys);
    Screen expected = Model();
    ChooserArgs expectedArgs = args;
    int expectedWrites = terminal.Writes();
    console->HandBack();  // draws the last state, as the end does
    std::string expectedOutput = terminal.Output();

    Reset();
    args = ChooserArgs{};
    std::string burst;
    for (const std::string& k : keys) burst += k;
    // One Type call hands over the whole burst at once. Pick cannot be used, since it puts a gap
    // before each key.
    terminal.Type(burst);
    terminal.CloseInput();
    Start();
    bool burstReturned = true;
    try {
      PickColorWith(args);
    } catch (const ProgramEnd&) {
      burstReturned = false;
    }
    EXPECT_EQ(burstReturned, returned);
    EXPECT_TRUE(Model() == expected) << Differences(expected);
    EXPECT_EQ(args.chosenFg, expectedArgs.chosenFg);
    EXPECT_EQ(args.chosenBg, expectedArgs.chosenBg);
    EXPECT_EQ(args.attribute, expectedArgs.attribute);
    // Typed singly, the run writes more often than there are keys; the burst must manage with at
    // most two writes.
    EXPECT_GT(expectedWrites, static_cast<int>(keys.size()));
    EXPECT_LT(terminal.Writes(), 3);
    console->HandBack();
    // The two outputs may differ in bytes, so each is replayed in its own emulator and the
    // resulting screens are compared.
    Emulator one, all;
    one.Feed(expectedOutput);
    all.Feed(terminal.Output());
    for (int r = 1; r <= kRows; ++r) {
      for (int c = 1; c <= kColumns; ++c) {
        // A blank shows only its background.
        EmulatedCell a = one.At(r, c), b = all.At(r, c);
        bool blank = a.ch == ' ';
        EXPECT_TRUE(a.ch == b.ch && a.bg == b.bg && (blank || (a.fg == b.fg && a.blink == b.blink)))
            << "row " << r << " col " << c;
      }
    }
  }
}

// A terminal that answers no palette query (as a multiplexer or an
// editor's terminal in between does): the colours switch to the fixed
// 256-colour indexes when its answers end, with the attributes reply a
// while after the start-up write, or with the answers' time where it
// answers only the cursor's place. Whenever the program waits, what the
// terminal shows is read back and held against the screen model, and so is
// what a signal would write to show hidden blinking text again.
class CheckedTerminal : public MemoryTerminal {
 public:
  explicit CheckedTerminal(std::optional<std::chrono::milliseconds> attributesAfter)
      : MemoryTerminal(Interactive()) {
    if (attributesAfter) {
      AnswerQueries(1, 1);
      AnswerAfter(*attributesAfter);
    } else {
      TypeOnNextWrite("\x1b[1;1R");
    }
  }

  void Wait(std::optional<std::chrono::milliseconds> timeout) override {
    if (console) Check();
    MemoryTerminal::Wait(timeout);
  }
  TerminalEvents TakeEvents() override {
    TerminalEvents events = MemoryTerminal::TakeEvents();
    if (Info().rows != sizes_.back().rows || Info().columns != sizes_.back().columns) {
      sizes_.push_back({Output().size(), Info().rows, Info().columns});
    }
    return events;
  }

  const Console* console = nullptr;
  std::string faults;  // those of the first check that found any
  int checks = 0;
  bool fixedColours = false;  // the last check found them, and no others

 private:
  struct Size {
    std::size_t from;  // the output written from here on was drawn at it
    int rows, columns;
  };

  // The output read back, `more` after it, with the window's size changed
  // where it changed.
  std::unique_ptr<Emulator> ReadBack(std::string_view more) const {
    auto emulator = std::make_unique<Emulator>();
    std::string_view output = Output();
    for (std::size_t k = 0; k < sizes_.size(); ++k) {
      std::size_t to = k + 1 < sizes_.size() ? sizes_[k + 1].from : output.size();
      emulator->Resize(sizes_[k].rows, sizes_[k].columns);
      emulator->Feed(output.substr(sizes_[k].from, to - sizes_[k].from));
    }
    emulator->Feed(more);
    return emulator;
  }

  // Every cell as the model holds it (a blank shows only its background),
  // the blinking ones all shown or, `hiddenAllowed`, all hidden as blanks
  // in their background, never with SGR 5; every colour in one form.
  std::string Differences(const Emulator& emulator, bool hiddenAllowed, bool* hiddenFound) {
    const Screen& model = console->Model();
    std::string found;
    int shown = 0, hidden = 0;
    bool palette = false, fixed = false;
    for (int r = 1; r <= kRows; ++r) {
      for (int c = 1; c <= kColumns; ++c) {
        const Cell want = model.At(r, c);
        EmulatedCell e = emulator.At(r, c);
        Cell got;
        palette = palette || e.paletteColour;
        fixed = fixed || e.fixedColour;
        bool looks = emulator.AsCell(r, c, got) && !e.blink && got.bg == want.bg;
        bool asHeld = looks && got.ch == want.ch && (want.ch == ' ' || got.fg == want.fg);
        bool blank = looks && got.ch == ' ';
        if (want.blink && want.ch != ' ') {
          shown += asHeld;
          hidden += blank;
        }
        if (!asHeld && !(hiddenAllowed && want.blink && blank) && found.size() < 300) {
          found += "row " + std::to_string(r) + " col " + std::to_string(c) + ": got '" +
                   static_cast<char>(got.ch) + "' " + std::to_string(e.fg) + " on " +
                   std::to_string(e.bg) + ", want '" + static_cast<char>(want.ch) + "' " +
                   std::to_string(want.fg) + " on " + std::to_string(want.bg) + "\n";
        }
      }
    }
    if (shown > 0 && hidden > 0) found += "blinking text part shown, part hidden\n";
    if (palette && fixed) found += "palette colours beside fixed ones\n";
    fixedColours = fixed && !palette;
    if (hiddenFound) *hiddenFound = hidden > 0 && shown == 0;
    return found;
  }

  void Check() {
    ++checks;
    bool hidden = false;
    std::string found = Differences(*ReadBack({}), true, &hidden);
    if (hidden) {
      if (Reveal().empty()) found += "hidden, and nothing would show it again\n";
      const bool fixed = fixedColours;
      std::string revealed = Differences(*ReadBack(Reveal()), false, nullptr);
      if (!revealed.empty()) found += "as a signal would show it again:\n" + revealed;
      fixedColours = fixed;
    }
    if (!found.empty() && faults.empty()) {
      faults = "at wait " + std::to_string(checks) + ":\n" + found;
    }
  }

  std::vector<Size> sizes_{{0, 25, 80}};
};

// The switch of colours draws everything again, as a resize or a resume
// does; each may come before or after a key that changes the blinking
// sample's colours, and in either half of the blink.
TEST(ChooserOnAnswers, WhatShowsFollowsTheScreenHoweverTheSwitchKeysRepaintsAndBlinkFall) {
  using std::chrono::milliseconds;
  enum class Repaint { kNone, kResume, kResize };
  const std::optional<milliseconds> answers[] = {
      milliseconds{0},   milliseconds{120}, milliseconds{380}, milliseconds{450},
      milliseconds{499}, milliseconds{500}, std::nullopt};
  for (const auto& answer : answers) {
    for (int key : {80, 430, 499, 500, 760}) {
      for (Repaint repaint : {Repaint::kNone, Repaint::kResume, Repaint::kResize}) {
        SCOPED_TRACE((answer ? "attributes after " + std::to_string(answer->count()) + " ms"
                             : std::string("the cursor alone")) +
                     ", key after " + std::to_string(key) + " ms, repaint " +
                     std::to_string(static_cast<int>(repaint)));
        CheckedTerminal terminal(answer);
        terminal.TypeAfter(milliseconds{key}, kRight);
        if (repaint == Repaint::kResume) terminal.ResizeAfter(milliseconds{310}, 25, 80);
        if (repaint == Repaint::kResize) terminal.ResizeAfter(milliseconds{310}, 30, 100);
        terminal.TypeAfter(milliseconds{170}, kRight);
        Console console(terminal);
        ConsoleInstallation installation(console);
        terminal.console = &console;
        ChooserArgs args;
        // Idle once the keys are read: the blink goes on until then.
        EXPECT_THROW(PickColorWith(args), MemoryTerminal::Idle);
        terminal.console = nullptr;
        EXPECT_EQ(console.Model().At(22, 54), (Cell{'B', 12, 4, true}));
        EXPECT_GT(terminal.checks, 10);
        EXPECT_TRUE(terminal.fixedColours);
        EXPECT_EQ(terminal.faults, "");
      }
    }
  }
}

}  // namespace
}  // namespace colordemo::test_support
