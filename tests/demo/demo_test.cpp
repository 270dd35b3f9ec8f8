// The demo driver on the in-memory terminal: result screen, questions and
// the carrying of the choice into the next pass.
#include <gtest/gtest.h>

#include "demo/color_demo.h"
#include "support/console_fixture.h"

namespace colordemo::test_support {
namespace {

// Runs ColorDemo() in this process on scripted keys and checks the cells it leaves on the
// in-memory screen. Run queues the keys before it starts the demo, because the whole run happens
// inside that one call. The script decides where the demo stops, and the checks then read the
// screen as it stood at that point. Stopping for want of a key is therefore an expected outcome,
// which lets a test look at a screen in mid-program.
const std::string kRight = "\x1b[C", kUp = "\x1b[A", kHome = "\x1b[H", kEnd = "\x1b[F",
                  kEnter = "\r";
const std::string kEarly = "early:";
const std::string kNoCharacterKey = "\x1b[1;5A";  // Ctrl+Up: a press with no key string

class DemoTest : public ConsoleFixture {
 protected:
  // kEnded stands for both a plain return from ColorDemo and a ProgramEnd thrown out of it; kIdle
  // means the script ran out while the demo still wanted a key.
  enum class Outcome { kEnded, kIdle };

  // Runs the demo on `keys`, each typed when the program waits for one
  // (those marked early: as soon as it reads); stops when it ends or waits
  // for a key that never comes.
  Outcome Run(const std::vector<std::string>& keys, bool closeInput = false) {
    for (const std::string& k : keys) {
      if (k.starts_with(kEarly)) {
        terminal.Type(k.substr(kEarly.size()));
      } else {
        terminal.TypeWhenIdle(k);
      }
    }
    // Closing comes after the keys are queued, so the demo still gets them before it meets the end
    // of input.
    if (closeInput) terminal.CloseInput();
    Start();
    try {
      ColorDemo();
      return Outcome::kEnded;
    } catch (const MemoryTerminal::Idle&) {
      return Outcome::kIdle;
    } catch (const ProgramEnd&) {
      return Outcome::kEnded;
    }
  }

  // Compares colours and blink only: the character is blanked in a copy, so `colour` must carry '
  // '. Both end columns are included.
  void ExpectCells(int row, int from, int to, Cell colour) {
    for (int c = from; c <= to; ++c) {
      Cell got = Model().At(row, c);
      got.ch = ' ';
      EXPECT_EQ(got, colour) << "row " << row << " column " << c;
    }
  }
};

TEST_F(DemoTest, ResultScreenInTheChosenColours) {
  EXPECT_EQ(Run({kEnter, kEnter}), Outcome::kIdle);
  // The attribute is background * 16 + foreground: 4 * 16 + 10 = 74. The coloured part ends at
  // column 66, so the last blank here is already a default cell.
  EXPECT_EQ(Row(1, 1, 67), " Color Selection is: Foreground  10  Background  4  Attribute  74  ");
  ExpectCells(1, 1, 66, Cell{' ', 10, 4});
  EXPECT_EQ(Model().At(1, 67), Cell{});
  EXPECT_EQ(Row(2), std::string(80, ' '));
  EXPECT_EQ(Row(3, 1, 15), "Press a key... ");
  ExpectCells(3, 1, 14, Cell{' ', 10, 4});
  EXPECT_EQ(Model().At(3, 15), Cell{});
  EXPECT_EQ(Model().CursorRow(), 4);
  EXPECT_EQ(Model().CursorColumn(), 1);
}

// A blinking foreground is shown with 16 added, and that sum goes into the attribute: 26 on 3
// gives 3 * 16 + 26 = 74, 31 on 7 gives 143. The cell itself holds 10 or 15 with the blink flag
// set.
TEST_F(DemoTest, ResultLineLengthsAndBlinkingChoices) {
  struct Case {
    std::vector<std::string> keys;
    std::string line;
    Cell colour;
  } cases[] = {
      {{kUp, kEnter, kRight, kEnter},
       " Color Selection is: Foreground  26  Background  3  Attribute  74 ",
       {' ', 10, 3, true}},
      {{kHome, kEnter, kEnter},
       " Color Selection is: Foreground  0  Background  0  Attribute  0 ",
       {' ', 0, 0}},
      {{kEnd, kEnter, kRight, kEnter},
       " Color Selection is: Foreground  31  Background  7  Attribute  143 ",
       {' ', 15, 7, true}},
  };
  for (const Case& c : cases) {
    Reset();
    EXPECT_EQ(Run(c.keys), Outcome::kIdle);
    int length = static_cast<int>(c.line.size());
    EXPECT_EQ(Row(1, 1, length), c.line);
    ExpectCells(1, 1, length, c.colour);
    EXPECT_EQ(Model().At(1, length + 1), Cell{});
  }
}

TEST_F(DemoTest, AnAnswerOtherThanYesEndsWithTheQuestionScreenOnView) {
  // The key without a character ends the wait but adds nothing to the answer, which is then just
  // "n".
  EXPECT_EQ(Run({kEnter, kEnter, kNoCharacterKey, "n", kEnter}), Outcome::kEnded);
  EXPECT_EQ(Row(1), std::string(80, ' '));
  EXPECT_EQ(Row(2, 1, 32), "Make Another Color Selection? n ");
  ExpectCells(2, 1, 31, Cell{' ', 7, 0});
  EXPECT_EQ(Model().CursorRow(), 3);
  EXPECT_EQ(Model().CursorColumn(), 1);
}

TEST_F(DemoTest, EnterAtPressAKeyAnswersTheFirstQuestionEmpty) {
  EXPECT_EQ(Run({kEnter, kEnter, kEnter}), Outcome::kEnded);
  EXPECT_EQ(Row(2), "Make Another Color Selection? " + std::string(50, ' '));
  EXPECT_EQ(Model().CursorRow(), 3);
}

TEST_F(DemoTest, AYAtPressAKeyIsTheFirstCharacterOfTheAnswer) {
  EXPECT_EQ(Run({kEnter, kEnter, "y", kEnter}), Outcome::kIdle);
  EXPECT_EQ(Row(2, 1, 31), "Make Another Color Selection? y");
  EXPECT_EQ(Row(3, 1, 26), "Activate Blink Selection? ");
  EXPECT_EQ(Model().CursorRow(), 3);
  EXPECT_EQ(Model().CursorColumn(), 27);
}

TEST_F(DemoTest, AKeyTypedBeforeTheWaitStaysAheadOfTheKeyThatEndsIt) {
  // The early "a" does not end the wait; "b" does, and both then go into the answer in typing
  // order.
  EXPECT_EQ(Run({kEnter, kEnter, kEarly + "a", "b", kEnter}), Outcome::kEnded);
  EXPECT_EQ(Row(2, 1, 32), "Make Another Color Selection? ab");
}

TEST_F(DemoTest, AnswersSetTheNextPass) {
  // Y, N, Y: the next chooser has no blink stage but shows the values.
  EXPECT_EQ(Run({kEnter, kEnter, kNoCharacterKey, "Y", kEnter, "N", kEnter, "Y", kEnter}),
            Outcome::kIdle);
  EXPECT_EQ(Row(22, 18, 48), ">  Standard Text  <   Fgnd:  10");
  EXPECT_EQ(Model().At(12, 46).ch, 213);  // the frame on 10 on 4
}

TEST_F(DemoTest, ABlinkingChoiceCarriesOverWithoutBlinking) {
  // Up takes the background from 4 to 3, which puts the frame two rows higher, on row 10 instead
  // of 12. The last answer shows that blanks and quotes around a y still count as yes.
  EXPECT_EQ(Run({kUp, kEnter, kRight, kEnter, "y", kEnter, "y", kEnter, " \"y\" ", kEnter}),
            Outcome::kIdle);
  EXPECT_EQ(Model().At(10, 46).ch, 213);  // 10 on 3
  EXPECT_EQ(Row(22, 35, 47), " 10  Bgnd:  3");
  EXPECT_EQ(Row(22, 53, 67), " Blinking Text ");
}

TEST_F(DemoTest, NotYesAnswersSwitchTheOptionsOff) {
  // "yes" is not y, and a blank inside the quotes is kept, so both answers count as no.
  EXPECT_EQ(Run({kEnter, kEnter, "y", kEnter, "yes", kEnter, "\" y\"", kEnter}), Outcome::kIdle);
  EXPECT_EQ(Row(22, 29, 47), ">  Standard Text  <");
  EXPECT_EQ(Row(22, 48, 80), std::string(33, ' '));
}

TEST_F(DemoTest, EndOfInputEndsTheProgram) {
  EXPECT_EQ(Run({kEnter, kEnter}, /*closeInput=*/true), Outcome::kEnded);
  // The end of input also gets past the key wait, so the question is drawn before the program
  // ends.
  EXPECT_EQ(Row(2, 1, 30), "Make Another Color Selection? ");
}

}  // namespace
}  // namespace colordemo::test_support
