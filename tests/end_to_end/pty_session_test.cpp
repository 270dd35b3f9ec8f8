// The pseudo-terminal harness itself: what the other tests compare against
// must not depend on how fast the program starts.
#include "support/pty_session.h"

#include <gtest/gtest.h>

namespace colordemo::test_support {
namespace {

TEST(PtySession, TheModesFoundAreThoseBeforeTheProgramRan) {
  PtySession session({"/bin/sh", "-c", "stty raw -echo; echo ready; exec sleep 30"});
  ASSERT_TRUE(session.WaitFor(Shows(1, 1, "ready")));
  ASSERT_FALSE(session.Modes().c_lflag & ICANON);  // the program changed them
  EXPECT_TRUE(session.ModesAtStart().c_lflag & ICANON);
  EXPECT_TRUE(session.ModesAtStart().c_lflag & ECHO);
  EXPECT_FALSE(SameModes(session.ModesAtStart(), session.Modes()));
}

}  // namespace
}  // namespace colordemo::test_support
