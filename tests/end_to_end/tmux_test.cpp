// A second real terminal: colordemo inside tmux, driven with send-keys and
// read back with capture-pane, colours included.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// Runs a shell command and returns what it printed.
std::string Shell(const std::string& command) {
  std::string out;
  // If popen fails the result is empty, the same as for a command that printed nothing. Only
  // standard output is read, and the exit status is dropped.
  if (FILE* pipe = popen(command.c_str(), "r")) {
    std::array<char, 4096> buffer;
    while (std::size_t n = fread(buffer.data(), 1, buffer.size(), pipe))
      out.append(buffer.data(), n);
    pclose(pipe);
  }
  return out;
}

// One character cell of the pane, with the colours in force where it was drawn.
struct TmuxCell {
  std::string ch;        // UTF-8
  int fg = -1, bg = -1;  // ANSI indexes; -1 = default
};

// One pane line of `capture-pane -e`: text with SGR sequences, as cells.
std::vector<TmuxCell> ParseLine(const std::string& line) {
  std::vector<TmuxCell> cells;
  int fg = -1, bg = -1;
  // The header has no step: each branch moves i past what it consumed, a whole escape sequence or
  // a whole character.
  for (std::size_t i = 0; i < line.size();) {
    if (line[i] == '\x1b' && i + 1 < line.size() && line[i + 1] == '[') {
      // Every CSI sequence is taken to be SGR, ended by m.
      std::size_t end = line.find('m', i);
      std::string params = line.substr(i + 2, end - i - 2);
      // Starting with one 0 makes the empty form ESC[m a reset. "1;92" becomes {1, 92}, and 92
      // then gives fg = 92 - 90 + 8 = 10.
      std::vector<int> numbers{0};
      for (char c : params) {
        if (c == ';')
          numbers.push_back(0);
        else
          numbers.back() = numbers.back() * 10 + (c - '0');
      }
      for (int n : numbers) {
        if (n == 0) fg = bg = -1;
        if (n >= 30 && n <= 37) fg = n - 30;
        if (n >= 90 && n <= 97) fg = n - 90 + 8;
        if (n >= 40 && n <= 47) bg = n - 40;
        if (n == 39) fg = -1;
        if (n == 49) bg = -1;
      }
      i = end + 1;
      continue;
    }
    // The lead byte gives the UTF-8 length, tested from the highest threshold down because the
    // ranges nest: U+2552 starts with 0xE2, so its three bytes make one cell.
    std::size_t length = 1;
    auto lead = static_cast<unsigned char>(line[i]);
    if (lead >= 0xF0)
      length = 4;
    else if (lead >= 0xE0)
      length = 3;
    else if (lead >= 0xC0)
      length = 2;
    cells.push_back({line.substr(i, length), fg, bg});
    i += length;
  }
  return cells;
}

// Each test gets a tmux server under a socket name holding the process id, with no configuration
// file, so the user's own sessions and settings stay out of it. The helpers capture the pane
// afresh on each call, so a test waits for a frame before it reads single cells.
class Tmux : public ::testing::Test {
 protected:
  void SetUp() override {
    // The skip returns from here with tmux_ still empty; TearDown runs all the same and uses that
    // to know there is no server to end.
    if (Shell("command -v tmux").empty()) GTEST_SKIP() << "tmux is not installed; skipping";
    tmux_ = "tmux -u -f /dev/null -L colordemo-test-" + std::to_string(getpid()) + " ";
  }
  void TearDown() override {
    if (!tmux_.empty()) Shell(tmux_ + "kill-server 2>/dev/null");
  }

  std::vector<std::string> Pane() {
    std::vector<std::string> rows;
    std::string out = Shell(tmux_ + "capture-pane -p -e -t demo");
    // Empty lines are kept as rows, so that index row - 1 stays the screen row.
    for (std::size_t start = 0; start < out.size();) {
      std::size_t end = out.find('\n', start);
      if (end == std::string::npos) end = out.size();
      rows.push_back(out.substr(start, end - start));
      start = end + 1;
    }
    return rows;
  }

  // Plain text of a row, columns from..to (1-based), cells as tmux shows them.
  std::string Text(int row, int from, int to) {
    auto rows = Pane();
    // A missing row reads as empty and a missing column as a space, since a captured line can end
    // before the pane's right edge.
    if (row > static_cast<int>(rows.size())) return {};
    auto cells = ParseLine(rows[static_cast<std::size_t>(row - 1)]);
    std::string text;
    for (int c = from; c <= to; ++c) {
      text += c <= static_cast<int>(cells.size()) ? cells[static_cast<std::size_t>(c - 1)].ch : " ";
    }
    return text;
  }

  // Unlike Text, a cell that was not captured throws std::out_of_range, which fails the test.
  TmuxCell At(int row, int column) {
    auto rows = Pane();
    auto cells = ParseLine(rows.at(static_cast<std::size_t>(row - 1)));
    return cells.at(static_cast<std::size_t>(column - 1));
  }

  bool WaitFor(int row, int from, const std::string& text) {
    for (int i = 0; i < 200; ++i) {
      // The width is counted in cells, not bytes: " ENTER Selects " has 15, so from column 58 it
      // ends at 72.
      int to = from + static_cast<int>(ParseLine(text).size()) - 1;
      if (Text(row, from, to) == text) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

  // What a file holds once its writer has finished it with a newline.
  static std::string WaitForLine(const std::string& path) {
    for (int i = 0; i < 200; ++i) {
      std::ifstream in(path);
      std::stringstream text;
      text << in.rdbuf();
      if (text.str().ends_with('\n')) return text.str();
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Without a final newline this can't equal a finished line, so the caller's comparison fails
    // and shows it.
    return "(nothing within 10 s)";
  }

  std::string tmux_;
};

TEST_F(Tmux, FirstScreenWithColoursAndOneMove) {
  Shell(tmux_ + "new-session -d -s demo -x 80 -y 25 'LANG=C.UTF-8 " COLORDEMO_BINARY "'");
  ASSERT_TRUE(WaitFor(24, 58, " ENTER Selects "));
  EXPECT_EQ(Text(1, 24, 54), " TAMBORIX Color Selection Demo ");
  TmuxCell title = At(1, 25);
  EXPECT_EQ(title.fg, 1);  // PC red is ANSI 1
  EXPECT_EQ(title.bg, 6);  // PC cyan is ANSI 6
  EXPECT_EQ(Text(12, 46, 50), "\u2552\u2550\u2550\u2550\u2555");
  EXPECT_EQ(Text(13, 46, 50), "\u2502Txt\u2502");
  TmuxCell sample = At(13, 47);
  EXPECT_EQ(sample.fg, 10);  // light green
  EXPECT_EQ(sample.bg, 1);   // on red
  EXPECT_EQ(Text(22, 35, 37), " 10");

  Shell(tmux_ + "send-keys -t demo Right");
  ASSERT_TRUE(WaitFor(22, 35, " 11"));
  EXPECT_EQ(Text(12, 50, 54), "\u2552\u2550\u2550\u2550\u2555");
  // One move shifts the frame four columns, from 46 to 50. Column 50 held the old right corner and
  // now holds the left one, so only 46 to 49 must be blank.
  EXPECT_EQ(Text(12, 46, 49), "    ");
  EXPECT_EQ(Text(13, 50, 54), "\u2502Txt\u2502");
  // PC numbering swaps the red and blue bits: colour 11 (1011) is ANSI 14 (1110).
  EXPECT_EQ(At(3, 31).fg, 14);  // the subtitle in light cyan now
}

}  // namespace

namespace {

// The way the manual shows it: a script sets the colours by eval.
TEST_F(Tmux, PickSetsTheShellVariablesThatEvalReads) {
  // Right takes 10 to 11 and Down 4 to 5, so ATTR is 5 * 16 + 11 = 91. In the second case FG keeps
  // its marker text, which shows that a cancelled pick gave eval nothing to set.
  const struct {
    std::string script, keys, line;
  } cases[] = {
      {"eval \"$(" COLORDEMO_BINARY " pick --fg 10 --bg 4 --format shell)\"\n"
       "echo \"FG=$FG BG=$BG ATTR=$ATTR BLINK=$BLINK\"",
       "Right Down Enter", "FG=11 BG=5 ATTR=91 BLINK=0\n"},
      {"FG=unset; choice=$(" COLORDEMO_BINARY " pick --format shell); status=$?\n"
       "eval \"$choice\"; echo \"status=$status FG=$FG\"",
       "Right C-c", "status=130 FG=unset\n"},
  };
  const std::string base = testing::TempDir() + "colordemo_tmux_" + std::to_string(getpid());
  for (const auto& c : cases) {
    const std::string script = base + ".sh", out = base + ".out";
    // A line left by the previous case would satisfy WaitForLine at once.
    std::remove(out.c_str());
    // The redirection covers just the script's last command, the echo. The temporary stream closes
    // at the end of this statement, so the script is complete before sh opens it.
    std::ofstream(script) << c.script << " >" << out << "\n";
    Shell(tmux_ + "new-session -d -s demo -x 80 -y 25 'sh " + script + "'");
    ASSERT_TRUE(WaitFor(24, 58, " ENTER Selects ")) << c.keys;
    Shell(tmux_ + "send-keys -t demo " + c.keys);
    EXPECT_EQ(WaitForLine(out), c.line) << c.keys;
    // The next case reuses the name demo, which must be free by then; the session may already have
    // ended with its script.
    Shell(tmux_ + "kill-session -t demo 2>/dev/null");
  }
}

// --copy asks tmux whether it passes the copy on, and warns only when not.
TEST_F(Tmux, CopyWarnsOnlyWhereTmuxKeepsTheCopy) {
  const std::string base = testing::TempDir() + "colordemo_copy_" + std::to_string(getpid());
  for (const std::string setting : {"on", "off", "external"}) {
    const std::string script = base + ".sh", out = base + ".out", err = base + ".err",
                      status = base + ".status";
    for (const std::string& file : {out, err, status}) std::remove(file.c_str());
    // The status is written after pick has ended, so once its line is there the other two files
    // are complete.
    std::ofstream(script) << COLORDEMO_BINARY " pick --copy 2>" << err << " >" << out
                          << "; echo $? >" << status << "\n";
    // The escaped semicolon reaches tmux as its own command separator, so one call starts the
    // server and sets the option, before Enter is sent.
    Shell(tmux_ + "new-session -d -s demo -x 80 -y 25 'sh " + script +
          "' \\; set -s set-clipboard " + setting);
    ASSERT_TRUE(WaitFor(24, 58, " ENTER Selects ")) << setting;
    Shell(tmux_ + "send-keys -t demo Enter");
    EXPECT_EQ(WaitForLine(status), "0\n") << setting;
    EXPECT_EQ(WaitForLine(out), "7 0 7\n") << setting;
    std::ifstream in(err);
    std::stringstream said;
    said << in.rdbuf();
    // Under "external" tmux may set the clipboard itself but does not accept a copy from a program
    // inside it, so the warning is due there as under "off".
    if (setting == "on") {
      EXPECT_EQ(said.str(), "") << setting;
    } else {
      EXPECT_NE(said.str().find("set-clipboard is " + setting), std::string::npos) << said.str();
    }
    Shell(tmux_ + "kill-session -t demo 2>/dev/null");
  }
}

}  // namespace
