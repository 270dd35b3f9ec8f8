// Lets the user pick a colour once, on standard input and output (keys may
// come from a pipe), then prints the choice for the shell:
//   pick_one  ->  "fg bg attribute"
// Ctrl+C cancels: nothing printed, status 1.
#include <colordemo/chooser/pick.h>
#include <colordemo/console/terminal/open_terminal.h>

#include <cstdio>
#include <optional>

int main() {
  std::optional<colordemo::Choice> choice;
  {
    const auto terminal = colordemo::OpenTerminal(colordemo::TerminalOn::kStandardStreams);
    choice = colordemo::PickOn(*terminal, {.title = " Pick a prompt colour ", .showValues = true});
  }
  if (!choice) return 1;
  std::printf("%d %d %d\n", choice->foreground + (choice->blink ? 16 : 0), choice->background,
              choice->attribute);
  return 0;
}
