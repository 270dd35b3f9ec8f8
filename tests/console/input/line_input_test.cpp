// The line editor's keys and the rules that take the answer from a line.
#include "console/input/line_input.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/key_strings.h"

namespace colordemo {
namespace {

using test_support::Ext;
const std::string kLeft = Ext(75), kRight = Ext(77), kHome = Ext(71), kEnd = Ext(79),
                  kIns = Ext(82), kDel = Ext(83), kUp = Ext(72), kBackspace = "\x08", kEsc = "\x1b";

// The keys are applied in order to a fresh editor. The cursor counts from 0, so after typing "abc"
// it is 3, one past the last character.
struct EditCase {
  const char* name;
  std::vector<std::string> keys;
  std::string line;
  std::size_t cursor;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// EditCase; without it a failure would dump the raw bytes of the struct.
void PrintTo(const EditCase& c, std::ostream* out) {
  *out << c.name;
}

class Editing : public testing::TestWithParam<EditCase> {};

TEST_P(Editing, GivesLineAndCursor) {
  LineEditor editor;
  // Results are ignored here, so a key that does nothing can be part of a case; only the final
  // state counts.
  for (const std::string& key : GetParam().keys) editor.Apply(key);
  EXPECT_EQ(editor.Line(), GetParam().line);
  EXPECT_EQ(editor.Cursor(), GetParam().cursor);
}

// The case names become test names, so they must be unique and hold only letters, digits or
// underscores. In InsertInserts two Lefts take the cursor from 3 to 1, and x goes in before b.
INSTANTIATE_TEST_SUITE_P(
    Keys, Editing,
    testing::Values(
        EditCase{"Typing", {"a", "b", "c"}, "abc", 3},
        EditCase{"OverwriteReplaces", {"a", "b", "c", kLeft, kLeft, "x"}, "axc", 2},
        EditCase{"InsertInserts", {"a", "b", "c", kLeft, kLeft, kIns, "x"}, "axbc", 2},
        EditCase{"InsTogglesBack", {"a", "b", kHome, kIns, kIns, "x"}, "xb", 1},
        EditCase{"BackspaceDeletesLeft", {"a", "b", "c", kBackspace}, "ab", 2},
        EditCase{"BackspaceAtStartDeletesUnderCursor", {"a", "b", kHome, kBackspace}, "b", 0},
        EditCase{"BackspaceOnEmptyLine", {kBackspace}, "", 0},
        EditCase{"DelUnderCursor", {"a", "b", "c", kHome, kDel}, "bc", 0},
        EditCase{"DelAtEndDoesNothing", {"a", kDel}, "a", 1},
        EditCase{"LeftStopsAtStart", {"a", kLeft, kLeft}, "a", 0},
        EditCase{"RightAtEndAddsBlank", {"a", kRight}, "a ", 2},
        EditCase{"RightInsideMoves", {"a", "b", kHome, kRight}, "ab", 1},
        EditCase{"HomeAndEnd", {"a", "b", kHome, "x", kEnd, "y"}, "xby", 3},
        EditCase{"EscErases", {"a", "b", kEsc}, "", 0},
        EditCase{"HighCodesAreCharacters", {"\x82"}, "\x82", 1}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(LineEditor, KeysWithoutEditingMeaningBeep) {
  LineEditor editor;
  editor.Apply("a");
  // The last key is spelled as a std::string because a braced list in a range-for needs elements
  // of one type.
  for (const std::string& key : {kUp, Ext(73), Ext(81), Ext(15), Ext(30), std::string("\x01")}) {
    EXPECT_EQ(editor.Apply(key), EditResult::kBeep);
  }
  EXPECT_EQ(editor.Line(), "a");
  EXPECT_EQ(editor.Apply("\r"), EditResult::kEnter);
  EXPECT_EQ(editor.Apply("\x03"), EditResult::kBreak);
}

TEST(LineEditor, HoldsAt255Characters) {
  LineEditor editor;
  // A failure here stops the test, as the checks below need a full line.
  for (int i = 0; i < 255; ++i) ASSERT_EQ(editor.Apply("x"), EditResult::kChanged);
  EXPECT_EQ(editor.Apply("y"), EditResult::kBeep);
  // At the end of a line Right would append a blank, which no longer fits.
  EXPECT_EQ(editor.Apply(kRight), EditResult::kBeep);
  // With insertion on, even a character typed at the start would lengthen the line, so it is
  // refused.
  editor.Apply(kIns);
  editor.Apply(kHome);
  EXPECT_EQ(editor.Apply("y"), EditResult::kBeep);
  editor.Apply(kIns);
  EXPECT_EQ(editor.Apply("y"), EditResult::kChanged);  // overwriting does not grow it
  EXPECT_EQ(editor.Line().size(), 255u);
  EXPECT_EQ(editor.Line()[0], 'y');
}

TEST(TakeAnswer, Rules) {
  struct Case {
    const char* line;
    // No value means the line is refused, while an empty string is a valid answer.
    std::optional<std::string> answer;
  } cases[] = {
      {"y", "y"},
      {"   y  ", "y"},
      {"\"y\"", "y"},
      {"  \"y\"   ", "y"},
      {"\" y\"", " y"},
      {"\"y", "y"},
      {"\"a,b\"", "a,b"},
      {"", ""},
      {"    ", ""},
      {"yes", "yes"},
      {"a b ", "a b"},
      {"Y,", std::nullopt},
      {"y,n", std::nullopt},
      {",", std::nullopt},
      {"\"y\" x", std::nullopt},
      {"\"y\"x", std::nullopt},
  };
  // The brackets make leading and trailing blanks visible in a failure message.
  for (const Case& c : cases) EXPECT_EQ(TakeAnswer(c.line), c.answer) << "[" << c.line << "]";
}

}  // namespace
}  // namespace colordemo
