// The real programs in a pseudo-terminal, read back through libvterm.
#include <gtest/gtest.h>

#include "support/pty_session.h"

namespace colordemo::test_support {
namespace {
}  // namespace
}  // namespace colordemo::test_support
