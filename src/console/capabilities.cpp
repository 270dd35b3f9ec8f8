#include "console/capabilities.h"

#include <string_view>

namespace colordemo {

namespace {

// CSI ? 2026 ; v $ y: 1 set and 2 reset both mean the mode is known.
bool SynchronizedOutputReported(std::string_view reply) {
  constexpr std::string_view kHead = "\x1b[?2026;", kTail = "$y";
  if (!reply.starts_with(kHead) || !reply.ends_with(kTail)) return false;
  std::string_view value = reply.substr(kHead.size(), reply.size() - kHead.size() - kTail.size());
  return value == "1" || value == "2";
}

// DCS 1 $ r Ps SP q ST. The shape is the number just before " q" (tmux puts
// " q" first too).
std::optional<std::string> ReportedShape(std::string_view reply) {
  std::string_view body = reply.substr(0, reply.size() - 4);
  std::size_t digits = body.find_last_not_of("0123456789");
  std::string_view shape = body.substr(digits + 1);
  if (shape.empty() || shape.size() > 2) return std::nullopt;
  return std::string(shape);
}

}  // namespace

std::string StartUpQueries(bool linuxConsole) {
  std::string queries = "\x1b[6n\x1b[?u";
  if (!linuxConsole) queries += "\x1bP$q q\x1b\\";
  queries += "\x1b[?2026$p\x1b[c";
  return queries;
}

void TakeReply(Capabilities& capabilities, const Keystroke& reply) {
  if (reply.event == KeyEvent::kCursorReport) {
    capabilities.cursor = {reply.row, reply.column};
    return;
  }
  std::string_view text = reply.keyString;
  if (text.starts_with("\x1b[?2026;")) {
    capabilities.synchronizedOutput = SynchronizedOutputReported(text);
  } else if (text.starts_with("\x1b[?") && text.ends_with("c")) {
    capabilities.answered = true;
  } else if (text.starts_with("\x1b[?") && text.ends_with("u")) {
    capabilities.kittyKeyboard = true;
  } else if (text.starts_with("\x1bP1$r") && text.ends_with(" q\x1b\\")) {
    if (auto shape = ReportedShape(text)) capabilities.cursorShape = *shape;
  }
}

}  // namespace colordemo
