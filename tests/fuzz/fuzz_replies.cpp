// Fuzz target: whatever a terminal answers to the start-up queries, at
// start-up, to the colour check or late while the program waits for keys,
// the program asks nothing more once it has started but what it then
// waits for (a query sent as it runs or ends would have its answer typed
// into the shell), and it ends with the terminal handed back.
//
// Input: the cursor's row and column, a byte of flags (the terminal the
// environment names, see Environment, and how it answers: 64 every answer
// twice, 128 over a slow link), then the replies to the start-up queries,
// those to the colour check and late ones, separated by 0xFF bytes.
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/sequences/queries.h"
#include "console/terminal/palette.h"
#include "console/terminal/terminal_identity.h"
#include "support/memory_terminal.h"

using namespace colordemo;

namespace {

std::vector<std::string> Fields(std::string_view bytes, std::size_t count) {
  std::vector<std::string> fields(count);
  for (std::size_t i = 0; i < count; ++i) {
    std::size_t end = i + 1 == count ? std::string_view::npos : bytes.find('\xff');
    fields[i] = std::string(bytes.substr(0, end));
    if (end == std::string_view::npos) break;
    bytes.remove_prefix(end + 1);
  }
  return fields;
}

bool Contains(std::string_view text, std::string_view what) {
  return text.find(what) != std::string_view::npos;
}

// A query among bytes the program wrote: a control sequence that asks for
// the cursor's place or status (n), the attributes (c), a mode ($p) or the
// keyboard protocol flags (? u); a status string or capability request; a '?' in
// an OSC, which asks for a colour.
bool AsksSomething(std::string_view out) {
  if (Contains(out, "\x1bP$q") || Contains(out, "\x1bP+q")) return true;
  for (std::size_t at = out.find("\x1b["); at != std::string_view::npos;
       at = out.find("\x1b[", at + 2)) {
    std::size_t i = at + 2;
    while (i < out.size() && out[i] >= 0x30 && out[i] <= 0x3F) ++i;
    std::string_view params = out.substr(at + 2, i - at - 2);
    std::size_t intermediates = i;
    while (i < out.size() && out[i] >= 0x20 && out[i] <= 0x2F) ++i;
    if (i == out.size()) break;
    bool dollar = Contains(out.substr(intermediates, i - intermediates), "$");
    char final = out[i];
    // CSI ? n c sets the Linux console's cursor: the attributes request has
    // no private marker but > or =.
    bool attributes = final == 'c' && !params.starts_with('?');
    if (final == 'n' || attributes || (final == 'p' && dollar) || (final == 'u' && params == "?"))
      return true;
  }
  for (std::size_t at = out.find("\x1b]"); at != std::string_view::npos;
       at = out.find("\x1b]", at + 2)) {
    std::size_t end = out.find_first_of("\a\x1b", at + 2);
    if (Contains(out.substr(at, end == std::string_view::npos ? end : end - at), "?")) return true;
  }
  return false;
}

// The environment of flags 1-32: TERM=linux (1), alacritty (2, with its
// window variable), tmux (4), GNU screen (8, with TERM=screen if 32) and
// COLORTERM=truecolor (16). The terminal is identified from it as the
// platform does, so only the combinations the platform makes are fuzzed.
TerminalInfo Environment(std::uint8_t flags) {
  TerminalEnvironment environment;
  environment.term = flags & 1 ? "linux" : flags & 32 ? "screen" : "xterm-256color";
  if (flags & 2) environment.alacrittyWindowId = "1";
  if (flags & 4) environment.tmux = "/tmp/tmux-0/default,1,0";
  if (flags & 8) environment.sty = "1.pts-0.host";
  if (flags & 16) environment.colorterm = "truecolor";
  TerminalInfo facts;
  facts.inputIsTerminal = facts.outputIsTerminal = true;
  return IdentifyTerminal(environment, facts);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  std::vector<std::string> replies =
      Fields(std::string_view(reinterpret_cast<const char*>(data + 3), size - 3), 3);
  MemoryTerminal terminal(Environment(data[2]));
  terminal.AnswerQueries(1 + data[0] % 25, 1 + data[1] % 80, replies[0], replies[1]);
  if (data[2] & 64) terminal.AnswerEachTwice();
  if (data[2] & 128) terminal.AnswerAfter(std::chrono::milliseconds{20});
  // The late replies come once the program waits; a key that answers
  // the line question is typed after them.
  terminal.TypeWhenIdle(replies[2]);
  terminal.TypeWhenIdle("x\r");
  terminal.CloseInput();
  std::size_t started = 0;
  int status = RunProgram(terminal, [&terminal, &started] {
    started = terminal.Output().size();
    ClearScreen();
    PutText("Q");
    AskLine("Again");
    AskLine("Again");  // the input ends here
  });
  if (status != 0 || !terminal.Restored()) std::abort();
  // Typed text shows on the screen, but never as an ESC: only the
  // program's own sequences can ask. Once the program has started, only a
  // terminal that answers once all is read, or a TERM=linux that answered
  // as an emulator, is asked, for the read-back of ours set after its first
  // answers, and only while answers are awaited: never once the program
  // waited with nothing awaited (the late replies come then), nor as it
  // ends.
  std::string_view out = terminal.Output();
  std::size_t idle = std::max(started, terminal.OutputWhenIdle().value_or(out.size()));
  std::string awaited(out.substr(started, idle - started));
  if (terminal.Info().answersOnceAllRead || terminal.Info().linuxConsole) {
    std::string readBack = PaletteSequence();
    AppendPaletteQueries(readBack);
    readBack += kPrimaryAttributesQuery;
    if (std::size_t at = awaited.find(readBack); at != std::string::npos) {
      awaited.erase(at, readBack.size());
    }
  }
  if (AsksSomething(awaited) || AsksSomething(out.substr(idle))) std::abort();
  return 0;
}
