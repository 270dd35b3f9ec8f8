/*
 * Edits one typed line on the screen and turns it into an answer. A PromptedLine prints its prompt
 * and notes where the cursor lands; after that, Show repaints the line and Take passes a keystroke
 * to the LineEditor, whose result tells the caller whether to go on, and Finish judges the text.
 * The editor knows only the text, cursor index and insert mode, so screen positions are worked out
 * from the noted start.
 */
#include "console/input/line_input.h"

#include <algorithm>

#include "console/input/key_codes.h"
#include "console/screen/cell.h"

namespace colordemo {

using namespace key_codes;

namespace {

// Where character `index` of a line typed from (row, column) stands.
std::pair<int, int> LinePosition(int startRow, int startColumn, std::size_t index) {
  // Counts cells from column 1 of the start row: if kColumns were 80, index 5 from column 78 gives
  // offset 82, so the next row, column 3.
  int offset = startColumn - 1 + static_cast<int>(index);
  return {startRow + offset / kColumns, offset % kColumns + 1};
}

}  // namespace

EditResult LineEditor::Apply(std::string_view keyString) {
  if (keyString.size() == 2 && keyString[0] == '\0') {
    return Extended(static_cast<unsigned char>(keyString[1]));
  }
  // An empty key string, from a key without a PC code, ends here too.
  if (keyString.size() != 1) return EditResult::kBeep;
  auto code = static_cast<unsigned char>(keyString[0]);
  switch (code) {
    case kEnter:
      return EditResult::kEnter;
    case kCtrlC:
      return EditResult::kBreak;
    case kBackspace:
      if (cursor_ > 0) {
        line_.erase(--cursor_, 1);
      } else if (!line_.empty()) {
        // Nothing stands left of the cursor, so the first character goes and the cursor stays at
        // 0.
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
  // At the end there is nothing to overwrite, so overtyping adds as well. Only growth is limited:
  // a full line can still be overtyped.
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
    // A missing closing quote is accepted, and trailing blanks are then kept.
    if (close == std::string_view::npos) return std::string(line.substr(start + 1));
    std::size_t rest = line.find_first_not_of(' ', close + 1);
    if (rest != std::string_view::npos) return std::nullopt;
    return std::string(line.substr(start + 1, close - start - 1));
  }
  if (line.find(',', start) != std::string_view::npos) return std::nullopt;
  std::string_view answer = line.substr(start);
  // The character at `start` is not a blank, so the search always finds one.
  answer = answer.substr(0, answer.find_last_not_of(' ') + 1);
  return std::string(answer);
}

PromptedLine::PromptedLine(Screen& screen, std::string_view prompt) : screen_(screen) {
  screen_.PutText(prompt);
  screen_.PutText("? ");
  startRow_ = screen_.CursorRow();
  startColumn_ = screen_.CursorColumn();
}

void PromptedLine::Show() {
  const std::string& line = editor_.Line();
  std::size_t last = std::max(line.size(), editor_.Cursor());
  // `last` includes the cursor's cell just past the text, so room is made for it too. The start
  // row moves up with the scrolled text.
  while (LinePosition(startRow_, startColumn_, last).first > kTextAreaRows && startRow_ > 1) {
    screen_.Locate(kTextAreaRows, 1);
    screen_.LineBreak();
    --startRow_;
  }
  // Runs to the longer of the old and new lengths: after 5 characters shrink to 4, index 4 is
  // painted blank.
  for (std::size_t i = 0; i < std::max(line.size(), shownLength_); ++i) {
    auto [row, column] = LinePosition(startRow_, startColumn_, i);
    if (row > kRows) break;
    screen_.Set(row, column, screen_.ColourCell(i < line.size() ? line[i] : ' '));
  }
  shownLength_ = line.size();
  auto [row, column] = LinePosition(startRow_, startColumn_, editor_.Cursor());
  screen_.Locate(std::min(row, kRows), column);
  screen_.cursorVisible = true;
  screen_.insertCursor = editor_.InsertMode();
}

EditResult PromptedLine::Take(const Keystroke& key) {
  screen_.cursorVisible = false;
  // Ctrl+Break arrives with an empty key string, which Apply would only beep at.
  return key.event == KeyEvent::kBreak ? EditResult::kBreak : editor_.Apply(key.keyString);
}

std::pair<int, int> PromptedLine::End() const {
  auto [row, column] = LinePosition(startRow_, startColumn_, editor_.Line().size());
  return {std::min(row, kRows), column};
}

std::optional<std::string> PromptedLine::Finish() {
  screen_.LineBreak();
  // On a rejected line the editor's text and the start position are not reset here.
  if (auto answer = TakeAnswer(editor_.Line())) return answer;
  screen_.LineBreak();
  screen_.PutText("Redo from start");
  screen_.LineBreak();
  return std::nullopt;
}

}  // namespace colordemo
