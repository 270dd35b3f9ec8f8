// A console over an in-memory terminal, installed for the test's duration.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "console/console.h"
#include "console/console_state.h"
#include "support/key_strings.h"
#include "support/memory_terminal.h"

namespace colordemo::test_support {

inline TerminalInfo Piped() {
  return TerminalInfo{};
}

inline TerminalInfo Interactive() {
  TerminalInfo info;
  info.inputIsTerminal = true;
  info.outputIsTerminal = true;
  return info;
}

class ConsoleFixture : public ::testing::Test {
 protected:
  explicit ConsoleFixture(TerminalInfo info = Piped()) : info_(info), terminal(info) {
    if (info.Interactive()) terminal.AnswerQueries(1, 1);
  }

  // A fresh terminal and no console, for the next case of a table.
  void Reset() {
    installation.reset();
    console.reset();
    terminal = MemoryTerminal(info_);
    if (info_.Interactive()) terminal.AnswerQueries(1, 1);
  }

  void Start() {
    console.emplace(terminal, consoleOptions);
    installation.emplace(*console);
  }

  const Screen& Model() const { return console->Model(); }

  std::string Row(int row, int from = 1, int to = kColumns) const {
    std::string text;
    for (int c = from; c <= to; ++c) text += static_cast<char>(Model().At(row, c).ch);
    return text;
  }

  // Runs `body` until it ends the program (end of input, Break).
  template <typename Body>
  void RunToEnd(Body body) {
    EXPECT_THROW(body(), ProgramEnd);
  }

  TerminalInfo info_;
  ConsoleOptions consoleOptions;
  MemoryTerminal terminal;
  std::optional<Console> console;
  std::optional<ConsoleInstallation> installation;
};

}  // namespace colordemo::test_support
