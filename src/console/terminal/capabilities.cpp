#include "console/terminal/capabilities.h"

#include <charconv>

#include "console/sequences/colours.h"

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

// An OSC reply's body without the OSC and the terminator.
std::optional<std::string_view> OscBody(std::string_view reply) {
  if (!reply.starts_with("\x1b]")) return std::nullopt;
  reply.remove_prefix(2);
  if (reply.ends_with('\a')) {
    reply.remove_suffix(1);
  } else if (reply.ends_with("\x1b\\")) {
    reply.remove_suffix(2);
  } else {
    return std::nullopt;
  }
  return reply;
}

// The first report of a colour is the user's; the second, after ours were
// set, is what took.
void TakeColour(Capabilities& capabilities, std::optional<std::string> ReportedColours::*which,
                int entry, std::string_view value) {
  auto slot = [&](ReportedColours& colours) -> std::optional<std::string>& {
    return entry >= 0 ? colours.palette[static_cast<std::size_t>(entry)] : colours.*which;
  };
  std::optional<std::string>& found = slot(capabilities.found);
  std::optional<std::string>& target = found ? slot(capabilities.readBack) : found;
  target = SendableColour(value) ? std::string(value) : std::string();
}

void TakeColourReply(Capabilities& capabilities, std::string_view body) {
  std::size_t semicolon = body.find(';');
  if (semicolon == std::string_view::npos) return;
  std::string_view code = body.substr(0, semicolon), rest = body.substr(semicolon + 1);
  if (code == "4") {
    std::size_t end = rest.find(';');
    if (end == std::string_view::npos) return;
    int entry = -1;
    auto [ptr, error] = std::from_chars(rest.data(), rest.data() + end, entry);
    if (error != std::errc() || ptr != rest.data() + end || entry < 0 || entry > 15) return;
    TakeColour(capabilities, nullptr, entry, rest.substr(end + 1));
  } else if (code == "10") {
    TakeColour(capabilities, &ReportedColours::foreground, -1, rest);
  } else if (code == "12") {
    TakeColour(capabilities, &ReportedColours::cursor, -1, rest);
  }
}

}  // namespace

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
  } else if (auto body = OscBody(text)) {
    TakeColourReply(capabilities, *body);
  }
}

}  // namespace colordemo
