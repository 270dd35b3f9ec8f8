// Checked text builders and the number format.
#include "console/screen/text.h"

#include <gtest/gtest.h>

namespace colordemo {
namespace {

// A trailing space is always added; the leading place holds a space for zero and positive values
// and the minus sign for negative ones. The last two cases are the ends of the 16-bit range.
TEST(Text, NumberFormat) {
  struct Case {
    int value;
    const char* text;
  } cases[] = {{10, " 10 "}, {4, " 4 "},          {0, " 0 "},
               {-5, "-5 "},  {-32768, "-32768 "}, {32767, " 32767 "}};
  for (const Case& c : cases) {
    EXPECT_EQ(NumberText(static_cast<std::int16_t>(c.value)), c.text) << c.value;
  }
}

TEST(Text, LimitsAreIllegalFunctionCalls) {
  EXPECT_EQ(Chr(255), "\xff");
  EXPECT_EQ(Blanks(0), "");
  // 32000 + 767 is exactly the longest text allowed; one byte more fails below.
  EXPECT_EQ(Join(std::string(32000, 'a'), std::string(767, 'b')).size(), 32767u);
  auto failsWith5 = [](auto call) {
    try {
      call();
    } catch (const FatalError& e) {
      return e.Number() == 5;
    }
    return false;
  };
  EXPECT_TRUE(failsWith5([] { Chr(256); }));
  EXPECT_TRUE(failsWith5([] { Chr(-1); }));
  EXPECT_TRUE(failsWith5([] { Blanks(-1); }));
  EXPECT_TRUE(failsWith5([] { Repeat(3, 300); }));
  EXPECT_TRUE(failsWith5([] { Join(std::string(32767, 'a'), "b"); }));
}

TEST(Text, FatalErrorNamesModuleAndAddress) {
  try {
    Chr(300);
  } catch (const FatalError& e) {
    EXPECT_EQ(e.ModuleName(), "text_test");
    char expected[16];
    // The address is the source line of the failing call and the operation's code, both in
    // hexadecimal. The 4 is the distance up to Chr(300), so adding or removing lines between them
    // breaks the test.
    std::snprintf(expected, sizeof expected, "%04X:%04X", static_cast<unsigned>(__LINE__ - 4),
                  static_cast<unsigned>(Operation::kChr));
    EXPECT_EQ(e.Address(), expected);
    return;
  }
  FAIL() << "no fatal error";
}

}  // namespace
}  // namespace colordemo
