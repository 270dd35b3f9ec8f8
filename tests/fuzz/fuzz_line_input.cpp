// Fuzz target: any keys keep the line editor within its limits, and the
// answer rules give an answer drawn from the line or refuse it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "console/input/line_input.h"

using colordemo::EditResult;
using colordemo::LineEditor;
using colordemo::TakeAnswer;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  LineEditor editor;
  for (std::size_t i = 0; i < size; ++i) {
    std::string key;
    if (data[i] == 0 && i + 1 < size) {  // 0 and an extended code
      key = std::string{'\0', static_cast<char>(data[++i])};
    } else {
      key = std::string(1, static_cast<char>(data[i]));
    }
    std::string line = editor.Line();
    EditResult result = editor.Apply(key);
    if (result == EditResult::kBeep && editor.Line() != line) std::abort();
    if (editor.Line().size() > colordemo::kMaxLine) std::abort();
    if (editor.Cursor() > editor.Line().size()) std::abort();
    if (result == EditResult::kEnter || result == EditResult::kBreak) editor = LineEditor();
  }
  std::string line(reinterpret_cast<const char*>(data), size);
  if (auto answer = TakeAnswer(line)) {
    if (answer->size() > line.size()) std::abort();
    if (line.find(*answer) == std::string::npos) std::abort();
    if (!answer->empty() && line.find('"') == std::string::npos &&
        (answer->front() == ' ' || answer->back() == ' ')) {
      std::abort();
    }
  }
  return 0;
}
