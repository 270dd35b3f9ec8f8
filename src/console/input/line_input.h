// Prompted line input: the line editor, the line as the screen shows it, and
// the rules that take one answer from a typed line. Pure logic: the console
// reads the keys and handles a Break.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "console/input/keys.h"
#include "console/screen/screen.h"

namespace colordemo {

inline constexpr std::size_t kMaxLine = 255;

enum class EditResult {
  kChanged,  // the line, the cursor or the mode may have changed
  kBeep,     // refused: the line is unchanged
  kEnter,
  kBreak,
};

class LineEditor {
 public:
  // A non-empty key string (one character, or 0 and an extended code).
  EditResult Apply(std::string_view keyString);

  const std::string& Line() const { return line_; }
  std::size_t Cursor() const { return cursor_; }  // 0 to Line().size()
  bool InsertMode() const { return insert_; }

 private:
  EditResult Type(char ch);
  EditResult Extended(int code);

  std::string line_;
  std::size_t cursor_ = 0;
  bool insert_ = false;
};

// The answer held by a typed line, or nothing when the line holds more than
// one answer (a comma, or text after a closing quote).
std::optional<std::string> TakeAnswer(std::string_view line);

// One line typed on the screen after a prompt. The line continues on the
// following rows and scrolls like any output.
class PromptedLine {
 public:
  // Writes `prompt` and "? "; the line starts after them.
  PromptedLine(Screen& screen, std::string_view prompt);

  // Shows the line, and the cursor where the editor has it and in its mode:
  // before each key is read.
  void Show();
  // Hides the cursor and takes a key: a Break as kBreak, any other through
  // the editor.
  EditResult Take(const Keystroke& key);
  // Just past the end of the line, on the screen: where a Break's report goes.
  std::pair<int, int> End() const;
  // Ends the entered line: its answer, or nothing once "Redo from start" shows.
  std::optional<std::string> Finish();

 private:
  Screen& screen_;
  LineEditor editor_;
  int startRow_;
  int startColumn_;
  std::size_t shownLength_ = 0;
};

}  // namespace colordemo
