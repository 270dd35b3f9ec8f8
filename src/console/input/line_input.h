// The line editor of prompted line input and the rules that take one answer
// from a typed line. Pure logic: the console shows the line and reads keys.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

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

}  // namespace colordemo
