// The renderer: exact bytes for small updates, and any sequence of screens
// read back through an independent emulator.
#include "console/render/render.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <regex>

#include "support/emulator.h"

namespace colordemo {
namespace {

class RenderBytes : public ::testing::Test {
 protected:
  RenderBytes() {
    screen.ClearScreen();
    Render(screen, display, options, out);
    out.clear();
  }
  std::string Frame() {
    out.clear();
    Render(screen, display, options, out);
    return out;
  }
  Screen screen;
  Display display;
  RenderOptions options;
  std::string out;
};

TEST(Render, AClearFromAnUnknownTerminalResetsThePen) {
  Screen screen;
  screen.ClearScreen();
  Display display;
  std::string out;
  Render(screen, display, {}, out);
  EXPECT_EQ(out, "\x1b[0;37;40m\x1b[2J");
}

TEST_F(RenderBytes, OneCellIsAMoveAColourAndTheGlyph) {
  screen.Locate(3, 5);
  screen.SetColor(10, 4);
  screen.PutText("x");
  EXPECT_EQ(Frame(), "\x1b[3;5H\x1b[92;41mx");
  screen.PutText("y");
  EXPECT_EQ(Frame(), "y");
  EXPECT_EQ(Frame(), "");
}

// Cells written directly, as line input does, are drawn like any output:
// the first and the last column of a row as well.
TEST_F(RenderBytes, CellsSetDirectlyAreDrawn) {
  screen.Set(6, 1, Cell{'a', 7, 0});
  screen.Set(6, 80, Cell{'b', 7, 0});
  EXPECT_EQ(Frame(), "\x1b[6Ha\x1b[80Gb");
  screen.Set(6, 80, Cell{'b', 7, 0});  // the same again: nothing to send
  EXPECT_EQ(Frame(), "");
}

TEST_F(RenderBytes, OnlyTheChangedAttributeIsSent) {
  screen.Locate(1, 1);
  screen.SetColor(7, 1);
  screen.PutText("a");
  EXPECT_EQ(Frame(), "\x1b[H\x1b[44ma");
  screen.SetColor(23, 1);
  screen.PutText("b");
  EXPECT_EQ(Frame(), "\x1b[5mb");
  screen.SetColor(1, 1);
  screen.PutText("c");
  EXPECT_EQ(Frame(), "\x1b[34;25mc");
}

TEST_F(RenderBytes, ShortGapsAreWrittenThroughLongOnesSkipped) {
  screen.Locate(2, 1);
  screen.PutText("abcdefghij");
  Frame();
  screen.Locate(2, 1);
  screen.PutText("X");
  screen.Locate(2, 4);
  screen.PutText("Y");
  EXPECT_EQ(Frame(), "\rXbcY");  // rewriting b and c is cheaper than a move
  screen.Locate(2, 1);
  screen.PutText("Z");
  screen.Locate(2, 10);
  screen.PutText("W");
  EXPECT_EQ(Frame(), "\rZ\x1b[8CW");
}

TEST_F(RenderBytes, BoxCharactersAreUtf8OrAsciiStandIns) {
  screen.Locate(1, 1);
  screen.PutText("\xd5\xcd\xb8");
  EXPECT_EQ(Frame(), "\x1b[H\xe2\x95\x92\xe2\x95\x90\xe2\x95\x95");
  options.utf8 = false;
  screen.Locate(2, 1);
  screen.PutText("\xd4\xb3\x82");
  EXPECT_EQ(Frame(), "\x1b[2H+|?");
}

TEST_F(RenderBytes, ScrollingIsOneCommand) {
  screen.Locate(24, 1);
  screen.PutText("last");
  Frame();
  screen.LineBreak();
  EXPECT_EQ(Frame(), "\x1b[S");
}

TEST_F(RenderBytes, BlankRunsAreErased) {
  screen.Locate(5, 1);
  screen.PutText(std::string(80, 'x'));
  Frame();
  screen.Locate(5, 11);
  screen.PutText(std::string(20, ' '));
  EXPECT_EQ(Frame(), "\x1b[5;11H\x1b[20X");
  screen.Locate(5, 41);
  screen.PutText(std::string(40, ' '));
  EXPECT_EQ(Frame(), "\x1b[41G\x1b[K");
}

TEST_F(RenderBytes, AFrameMovedSidewaysIsShiftedNotRewritten) {
  const std::string top = "\xd5\xcd\xcd\xcd\xb8";
  screen.Locate(12, 42);
  screen.PutText(top);
  Frame();
  screen.Locate(12, 42);
  screen.PutText("     ");
  screen.Locate(12, 38);
  screen.PutText(top);
  EXPECT_EQ(Frame(), "\x1b[9D\x1b[4P");  // back from column 47, then delete
  screen.Locate(12, 38);
  screen.PutText("     ");
  screen.Locate(12, 42);
  screen.PutText(top);
  EXPECT_EQ(Frame(), "\x1b[4@");
  options.terminalColumns = 100;  // cells beyond the screen would move too
  screen.Locate(12, 42);
  screen.PutText("     ");
  screen.Locate(12, 46);
  screen.PutText(top);
  EXPECT_EQ(Frame().find("\x1b[4@"), std::string::npos);
}

// The chooser's samples row by row: black text after bright green on red.
TEST_F(RenderBytes, OnTheLinuxConsoleADarkForegroundAfterABrightOneEndsTheBold) {
  screen.Locate(2, 1);
  screen.SetColor(10, 4);
  screen.PutText("Txt ");
  screen.SetColor(0, 0);
  screen.PutText("Txt ");
  screen.SetColor(1, 0);
  screen.PutText("Txt");
  const Display before = display;
  EXPECT_EQ(Frame(), "\x1b[2H\x1b[92;41mTxt \x1b[30;40mTxt \x1b[34mTxt");
  display = before;
  options.linuxConsole = true;
  EXPECT_EQ(Frame(), "\x1b[2H\x1b[92;41mTxt \x1b[22;30;40mTxt \x1b[34mTxt");
}

// A cursor down stops at the scroll region's bottom margin, row 24: row 25
// is reached by position.
TEST_F(RenderBytes, RowTwentyFiveIsNeverReachedByACursorDown) {
  screen.Set(23, 5, Cell{'a', 7, 0});
  screen.Set(24, 6, Cell{'b', 7, 0});
  screen.Set(25, 7, Cell{'c', 7, 0});
  EXPECT_EQ(Frame(), "\x1b[23;5Ha\x1b[Bb\x1b[25;7Hc");
  screen.Set(25, 1, Cell{'d', 7, 0});
  screen.Set(25, 2, Cell{'e', 7, 0});
  screen.Set(24, 2, Cell{'f', 7, 0});
  EXPECT_EQ(Frame(), "\x1b[24;2Hf\x1b[25Hde");
}

TEST_F(RenderBytes, TheCursorIsShownOnlyWhenAsked) {
  screen.Locate(4, 9);
  screen.cursorVisible = true;
  EXPECT_EQ(Frame(), "\x1b[4 q\x1b[4;9H\x1b[?25h");
  screen.insertCursor = true;
  EXPECT_EQ(Frame(), "\x1b[2 q");
  screen.cursorVisible = false;
  EXPECT_EQ(Frame(), "\x1b[?25l");
}

// Random drawing, rendered frame by frame, must read back cell for cell.
TEST(Render, ColourStylesOfTheSgr) {
  const Pen kGreyOnBlack{7, 0}, kYellowOnBlue{14, 1}, kBrownOnGrey{6, 7, true};
  const struct {
    ColourStyle style;
    std::optional<Pen> from;
    Pen to;
    const char* sgr;
  } cases[] = {
      {{}, std::nullopt, kGreyOnBlack, "\x1b[0;37;40m"},
      {{}, kGreyOnBlack, kYellowOnBlue, "\x1b[93;44m"},
      // The terminal's defaults are the PC grey on black.
      {{true, false}, std::nullopt, kGreyOnBlack, "\x1b[0m"},
      {{true, false}, std::nullopt, kYellowOnBlue, "\x1b[0;93;44m"},
      {{true, false}, kYellowOnBlue, kGreyOnBlack, "\x1b[39;49m"},
      // The palette did not take: the PC's own RGB.
      {{false, true}, std::nullopt, kYellowOnBlue, "\x1b[0;38;2;255;255;85;48;2;0;0;170m"},
      {{false, true}, kYellowOnBlue, kBrownOnGrey, "\x1b[38;2;170;85;0;48;2;170;170;170;5m"},
      {{true, true}, kYellowOnBlue, kGreyOnBlack, "\x1b[39;49m"},
      {{true, true}, std::nullopt, Pen{7, 1}, "\x1b[0;48;2;0;0;170m"},
      // Where bright foregrounds are bold ones, a dark one after them ends
      // the bold; after a reset or another dark one there is none to end.
      {{false, false, true}, kYellowOnBlue, kBrownOnGrey, "\x1b[22;33;47;5m"},
      {{true, false, true}, kYellowOnBlue, kGreyOnBlack, "\x1b[22;39;49m"},
      {{false, false, true}, kYellowOnBlue, Pen{14, 0}, "\x1b[40m"},
      {{false, false, true}, kGreyOnBlack, kYellowOnBlue, "\x1b[93;44m"},
      {{false, false, true}, kBrownOnGrey, kGreyOnBlack, "\x1b[37;40;25m"},
      {{false, false, true}, std::nullopt, kBrownOnGrey, "\x1b[0;33;47;5m"},
      // No palette and no 24-bit colour: the nearest fixed indexes.
      {{false, false, false, true}, std::nullopt, kYellowOnBlue, "\x1b[0;38;5;227;48;5;19m"},
      {{false, false, false, true}, kYellowOnBlue, kBrownOnGrey, "\x1b[38;5;130;48;5;248;5m"},
      {{true, false, false, true}, kBrownOnGrey, kGreyOnBlack, "\x1b[39;49;25m"},
  };
  for (const auto& c : cases) {
    std::string out;
    AppendSgr(out, c.from, c.to, c.style);
    EXPECT_EQ(out, c.sgr) << testing::PrintToString(c.sgr);
  }
}

TEST(Render, TheNearest256ColourIndexOfEachPcColour) {
  // The PC's 0xaa is nearest the cube's 175, its 0x55 the cube's 95; its
  // greys are nearer the grey ramp (168 and 88) than the cube.
  const int nearest[16] = {16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231};
  for (int pc = 0; pc < 16; ++pc) EXPECT_EQ(Nearest256(pc), nearest[pc]) << pc;
}

TEST(Render, TheCursorTakesTheColourOfTheTextUnderIt) {
  const struct {
    Cell under;
    int colour;
  } cases[] = {
      {Cell{'a', 14, 1}, 14},      {Cell{' ', 7, 0}, 7},
      {Cell{' ', 1, 1}, 15},                              // text as the background: white shows
      {Cell{' ', 9, 1}, 9},        {Cell{' ', 7, 7}, 0},  // on light grey, black
      {Cell{'x', 0, 0, true}, 15},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CursorColourFor(c.under), c.colour) << int{c.under.fg} << " on " << int{c.under.bg};
  }
}

TEST_F(RenderBytes, AShownCursorIsColouredOnlyWhenItsCellChangesColour) {
  options.cursorColour = true;
  screen.SetColor(14, 1);
  screen.Locate(5, 1);
  screen.PutText("ab");
  screen.cursorVisible = true;
  // Past the text: a blank of the clear, grey on black.
  EXPECT_EQ(Frame(),
            "\x1b[5H\x1b[93;44mab\x1b]12;rgb:aa/aa/aa\a\x1b]10;rgb:aa/aa/aa\a\x1b[4 q\x1b[?25h");
  screen.PutText("c");
  EXPECT_EQ(Frame(), "\x1b[?25lc\x1b[?25h");
  screen.Locate(5, 1);
  EXPECT_EQ(Frame(), "\x1b]12;rgb:ff/ff/55\a\x1b]10;rgb:ff/ff/55\a\r");
  screen.cursorVisible = false;
  EXPECT_EQ(Frame(), "\x1b[?25l");
}

// The undo of the cursor's looks is set with the frame that changes them.
TEST_F(RenderBytes, AFrameSaysWhetherItShapedOrColouredTheCursor) {
  options.cursorColour = true;
  auto changes = [this] {
    out.clear();
    CursorChanges c = Render(screen, display, options, out);
    return std::pair{c.shape, c.colour};
  };
  screen.Locate(4, 9);
  EXPECT_EQ(changes(), std::pair(false, false));  // hidden
  screen.cursorVisible = true;
  EXPECT_EQ(changes(), std::pair(true, true));
  EXPECT_EQ(changes(), std::pair(false, false));
  screen.insertCursor = true;
  EXPECT_EQ(changes(), std::pair(true, false));
  screen.SetColor(14, 1);
  screen.PutText("a");  // the cursor now stands past a yellow cell, on grey
  screen.Locate(4, 9);
  EXPECT_EQ(changes(), std::pair(false, true));
  screen.cursorVisible = false;
  screen.insertCursor = false;
  EXPECT_EQ(changes(), std::pair(false, false));
}

TEST_F(RenderBytes, OnTwentyFourRowsTheBottomRowIsNotDrawn) {
  options.terminalRows = 24;
  screen.Locate(24, 1);
  screen.PutText("a");
  screen.Locate(25, 1);
  screen.PutText("b");
  screen.cursorVisible = true;  // on row 25: not shown either
  EXPECT_EQ(Frame(), "\x1b[24Ha");
  options.terminalRows = 25;
  Invalidate(display);
  EXPECT_NE(Frame().find("\x1b[25Hb"), std::string::npos);
}

// A terminal that erases, scrolls, inserts and deletes in its default
// colours, as GNU screen does, from one that takes the current background:
// each such command runs with the colours reset, then the pen is restored.
std::string WithoutBackColourErase(const std::string& bytes) {
  static const std::regex kErasing("\x1b\\[[0-9;]*[JKXS@P]");
  return std::regex_replace(bytes, kErasing,
                            "\x1b"
                            "7\x1b[0m$&\x1b"
                            "8");
}

TEST(Render, WithoutBackColourEraseBlanksInAColourAreWritten) {
  const struct {
    int column, count;
    const char* withErase;
    std::string without;
  } cases[] = {
      {1, 80, "\x1b[5H\x1b[44m\x1b[K", "\x1b[5H\x1b[44m" + std::string(80, ' ')},
      {11, 20, "\x1b[5;11H\x1b[44m\x1b[20X", "\x1b[5;11H\x1b[44m" + std::string(20, ' ')},
  };
  for (bool erase : {true, false}) {
    for (const auto& c : cases) {
      Screen screen;
      screen.ClearScreen();
      Display display;
      RenderOptions options;
      options.backColourErase = erase;
      std::string out;
      Render(screen, display, options, out);
      screen.Locate(5, c.column);
      screen.SetColor(7, 1);
      screen.PutText(std::string(static_cast<std::size_t>(c.count), ' '));
      out.clear();
      Render(screen, display, options, out);
      EXPECT_EQ(out, erase ? c.withErase : c.without) << erase << " " << c.column;
    }
  }
}

// Random frames, each read back through the emulator (with the terminal's
// erases as `options` says), must show exactly the model; `check` sees each
// frame's bytes.
void RandomFramesShowTheModel(const RenderOptions& options,
                              const std::function<void(const std::string&)>& check) {
  std::mt19937 random(11);
  for (int trial = 0; trial < 20; ++trial) {
    test_support::Emulator emulator;
    emulator.Feed("\x1b[1;24r");
    Screen screen;
    Display display;
    std::string out;
    screen.ClearScreen();
    for (int frame = 0; frame < 30; ++frame) {
      int operations = 1 + static_cast<int>(random() % 20);
      for (int i = 0; i < operations; ++i) {
        switch (random() % 10) {
          case 0:
            screen.SetColor(static_cast<int>(random() % 32), static_cast<int>(random() % 16));
            break;
          case 1:
            screen.Locate(1 + static_cast<int>(random() % 25), 1 + static_cast<int>(random() % 80));
            break;
          case 2:
            screen.PutLine("line");
            break;
          case 3:
            if (random() % 8 == 0) screen.ClearScreen();
            break;
          case 4:
            screen.PutText(std::string(1 + random() % 30, ' '));
            break;
          case 5:
            screen.PutText("\xd5\xcd\xcd\xb8\xb3\xdb\x82");
            break;
          default: {
            std::string text;
            for (std::size_t n = 1 + random() % 12; n > 0; --n) {
              text += static_cast<char>('a' + random() % 26);
            }
            screen.PutText(text);
          }
        }
      }
      out.clear();
      Render(screen, display, options, out);
      check(out);
      emulator.Feed(options.backColourErase ? out : WithoutBackColourErase(out));
      for (int r = 1; r <= kRows; ++r) {
        for (int c = 1; c <= kColumns; ++c) {
          Cell want = screen.At(r, c);
          Cell got;
          ASSERT_TRUE(emulator.AsCell(r, c, got)) << r << "," << c;
          if (want.ch == ' ') {  // a blank's foreground cannot be seen
            want.fg = got.fg;
            got.blink = want.blink;
          }
          ASSERT_EQ(got, want) << "trial " << trial << " frame " << frame << " at " << r << "," << c
                               << " char " << int(want.ch) << " erase " << options.backColourErase;
        }
      }
    }
  }
}

TEST(Render, EmulatorShowsExactlyTheModel) {
  for (bool backColourErase : {true, false}) {
    RenderOptions options;
    options.backColourErase = backColourErase;
    RandomFramesShowTheModel(options, [](const std::string&) {});
  }
}

// Emacs's term: only the VT100's control sequences, which it follows as
// its terminfo entry says (CHA would land a column right, ECH and SU do
// nothing), and no back-colour erase. Its default colours as the PC's too,
// as at the end, where blanks in them may be erased.
TEST(Render, WithoutTheLaterCsiFormsOnlyTheVt100OnesAreSent) {
  static const std::regex kCsi("\x1b\\[[0-9;?]*[ -/]*([@-~])");
  for (bool defaultColours : {false, true}) {
    RenderOptions options;
    options.backColourErase = false;
    options.extendedCsi = false;
    options.colours.defaultColours = defaultColours;
    RandomFramesShowTheModel(options, [](const std::string& out) {
      for (std::sregex_iterator it(out.begin(), out.end(), kCsi), end; it != end; ++it) {
        ASSERT_NE(std::string_view("HABCDJKLMP@hlmr").find((*it)[1].str()[0]),
                  std::string_view::npos)
            << "sent " << it->str().substr(1);
      }
    });
  }
}

}  // namespace
}  // namespace colordemo
