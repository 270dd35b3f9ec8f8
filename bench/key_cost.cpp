// The chooser once, on a number of keys typed one after another and then
// Enter, every key drawn: for an instruction counter. Two runs' difference
// over their difference in keys is the cost of one key, e.g. with
//   valgrind --tool=callgrind --toggle-collect='colordemo::PickColor*'
// before `key_cost 1010 right` and before `key_cost 10 right`.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "chooser/pick_color.h"
#include "console/console.h"
#include "console/console_state.h"
#include "support/memory_terminal.h"

namespace {

// Keeps no output: storing it is not what a key costs.
class CountingTerminal : public colordemo::MemoryTerminal {
 public:
  void Write(std::string_view bytes) override { bytes_ += bytes.size(); }
  std::size_t bytes_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  using namespace colordemo;
  if (argc < 2) {
    std::fprintf(stderr, "usage: key_cost KEYS [right|down|home] [burst]\n");
    return 2;
  }
  int keys = std::atoi(argv[1]);
  const char* name = argc > 2 ? argv[2] : "right";
  std::string key = std::strcmp(name, "down") == 0   ? "\x1b[B"
                    : std::strcmp(name, "home") == 0 ? "\x1b[H"
                                                     : "\x1b[C";
  CountingTerminal terminal;
  // Each key once the program waits for it, as typed: each is drawn. With
  // "burst" they all arrive before the first is read.
  bool burst = argc > 3 && std::strcmp(argv[3], "burst") == 0;
  for (int i = 0; i <= keys; ++i) {
    std::string bytes = i < keys ? key : "\r";
    if (burst) {
      terminal.Type(bytes);
    } else {
      terminal.TypeWhenIdle(bytes);
    }
  }
  std::string title = " TAMBORIX Color Selection Demo ", subtitle = " Screen Text Colors ";
  std::int16_t initialFg = 10, initialBg = 4, blinkStage = 0, showValues = 1;
  std::int16_t chosenFg = 0, chosenBg = 0, attribute = 0;
  Console console(terminal);
  ConsoleInstallation installation(console);
  PickColor(title, subtitle, initialFg, initialBg, blinkStage, showValues, chosenFg, chosenBg,
            attribute);
  std::printf("%d keys: %zu bytes, colour %d\n", keys, terminal.bytes_, attribute);
  return 0;
}
