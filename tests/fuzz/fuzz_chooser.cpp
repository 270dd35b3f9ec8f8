// Fuzz target: the chooser, or the whole program, driven by arbitrary keys
// on the in-memory terminal. Before each key it reads, the screen must agree with its
// colours; on return the attribute must be the sum of its parts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "console/console.h"
#include "console/console_state.h"
#include "demo/color_demo.h"
#include "support/chooser_args.h"
#include "support/memory_terminal.h"

using namespace colordemo;
using colordemo::test_support::ChooserArgs;
using colordemo::test_support::PickColorWith;

namespace {

// Checks the screen each time the chooser asks for input.
class CheckingTerminal : public MemoryTerminal {
 public:
  const Console* console = nullptr;
  const ChooserArgs* choice = nullptr;

  ReadStatus Read(std::string& into, std::size_t most) override {
    if (console) Check(console->Model());
    return MemoryTerminal::Read(into, most);
  }

 private:
  void Check(const Screen& s) const {
    if (s.CursorRow() < 1 || s.CursorRow() > kRows) std::abort();
    if (s.CursorColumn() < 1 || s.CursorColumn() > kPastEnd) std::abort();
    if (!choice) return;  // the whole program: its colours are its own
    int fg = choice->chosenFg, bg = choice->chosenBg;
    if (bg < 0 || bg > 7 || fg < 0 || fg > 31) std::abort();
    int sampleCol = choice->blinkStage ? 9 : choice->showValues ? 20 : 31;
    if (choice->showValues) {
      std::string field;
      for (int c = sampleCol + 26; c <= sampleCol + 28; ++c)
        field += static_cast<char>(s.At(22, c).ch);
      std::string want = " " + std::to_string(fg);
      want.resize(3, ' ');
      if (field != want) std::abort();
      if (s.At(22, sampleCol + 27) != (Cell{s.At(22, sampleCol + 27).ch, 1, 7})) std::abort();
    }
    bool bigFrame = s.At(21, 6).ch == 213 || s.At(21, 50).ch == 213;
    if (bigFrame) {
      if ((s.At(21, 50).ch == 213) != (fg >= 16)) std::abort();
      return;
    }
    if (fg > 15) std::abort();
    int frames = 0;
    for (int r = 4; r <= 18; r += 2) {
      for (int c = 6; c <= 66; c += 4) frames += s.At(r, c).ch == 213;
    }
    if (frames != 1 || s.At(4 + 2 * bg, 6 + 4 * fg).ch != 213) std::abort();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  ChooserArgs choice{.title = " Fuzz ", .subtitle = ""};
  choice.initialFg = data[0] & 15;
  choice.initialBg = (data[0] >> 4) & 7;
  choice.blinkStage = data[1] & 1;
  choice.showValues = (data[1] >> 1) & 1;
  CheckingTerminal terminal;
  if (data[1] & 4) {
    // The whole program: the chooser, the result screen and the questions.
    for (std::size_t i = 2; i < size; ++i)
      terminal.Type(std::string(1, static_cast<char>(data[i])));
    terminal.CloseInput();
    int status = RunProgram(terminal, [&terminal] {
      terminal.console = &CurrentConsole();
      ColorDemo();
    });
    terminal.console = nullptr;
    if (status != 0) std::abort();
    return 0;
  }
  // Each byte is a read of its own; ESC with what follows forms sequences.
  for (std::size_t i = 2; i < size; ++i) {
    terminal.Type(std::string(1, static_cast<char>(data[i])));
  }
  terminal.CloseInput();
  Console console(terminal);
  ConsoleInstallation installation(console);
  terminal.choice = &choice;
  terminal.console = &console;
  try {
    for (;;) {
      PickColorWith(choice);
      if (choice.attribute != choice.chosenBg * 16 + choice.chosenFg) std::abort();
      if (console.Model().Foreground() != 7 || console.Model().Background() != 0) std::abort();
      choice.initialFg = static_cast<std::int16_t>(choice.chosenFg & 15);
      choice.initialBg = choice.chosenBg;
    }
  } catch (const ProgramEnd&) {
  }
  terminal.console = nullptr;
  return 0;
}
