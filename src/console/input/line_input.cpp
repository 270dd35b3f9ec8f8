/*
 * Edits one line of text a key at a time and takes a single answer out of finished text. Apply
 * sorts a key string by its length: two bytes led by 0 go to Extended, and one byte is either a
 * control code handled on the spot or a character for Type. The text, cursor and insert flag last
 * from call to call, and the cursor stays between 0 and the line's length.
 */
#include "console/input/line_input.h"

#include "console/input/key_codes.h"

namespace colordemo {

using namespace key_codes;

EditResult LineEditor::Apply(std::string_view keyString) {
  if (keyString.size() == 2 && keyString[0] == '\0') {
    return Extended(static_cast<unsigned char>(keyString[1]));
  }
  if (keyString.size() != 1) return EditResult::kBeep;
  auto code = static_cast<unsigned char>(keyString[0]);
  switch (code) {
    case kEnter:
      return EditResult::kEnter;
    case kCtrlC:
      return EditResult::kBreak;
    case kBackspace:
      // With the cursor at 0, Backspace deletes the first character instead: "abc" becomes "bc".
      if (cursor_ > 0) {
        line_.erase(--cursor_, 1);
      } else if (!line_.empty()) {
        line_.erase(0, 1);
      }
      return EditResult::kChanged;
    case kEsc:
      line_.clear();
      cursor_ = 0;
      return EditResult::kChanged;
    default:
      break;
  }
  if (code < 32) return EditResult::kBeep;
  return Type(static_cast<char>(code));
}

EditResult LineEditor::Type(char ch) {
  // Overwriting keeps the length, so a full line of 255 still takes a character inside it but
  // beeps at its end.
  bool adds = insert_ || cursor_ == line_.size();
  if (adds && line_.size() >= kMaxLine) return EditResult::kBeep;
  if (adds) {
    line_.insert(cursor_, 1, ch);
  } else {
    line_[cursor_] = ch;
  }
  ++cursor_;
  return EditResult::kChanged;
}

EditResult LineEditor::Extended(int code) {
  switch (code) {
    case kLeft:
      if (cursor_ > 0) --cursor_;
      return EditResult::kChanged;
    case kRight:
      // Going through Type applies the length limit here too.
      if (cursor_ == line_.size()) return Type(' ');  // as if a blank were typed
      ++cursor_;
      return EditResult::kChanged;
    case kHome:
      cursor_ = 0;
      return EditResult::kChanged;
    case kEnd:
      cursor_ = line_.size();
      return EditResult::kChanged;
    case kIns:
      insert_ = !insert_;
      return EditResult::kChanged;
    case kDel:
      if (cursor_ < line_.size()) line_.erase(cursor_, 1);
      return EditResult::kChanged;
    default:
      return EditResult::kBeep;
  }
}

std::optional<std::string> TakeAnswer(std::string_view line) {
  std::size_t start = line.find_first_not_of(' ');
  if (start == std::string_view::npos) return std::string();
  if (line[start] == '"') {
    std::size_t close = line.find('"', start + 1);
    // An unclosed quote takes the rest as it is, trailing blanks included.
    if (close == std::string_view::npos) return std::string(line.substr(start + 1));
    std::size_t rest = line.find_first_not_of(' ', close + 1);
    if (rest != std::string_view::npos) return std::nullopt;
    return std::string(line.substr(start + 1, close - start - 1));
  }
  // Searched only in unquoted text: "a,b" in quotes is one answer.
  if (line.find(',', start) != std::string_view::npos) return std::nullopt;
  std::string_view answer = line.substr(start);
  answer = answer.substr(0, answer.find_last_not_of(' ') + 1);
  return std::string(answer);
}

}  // namespace colordemo
