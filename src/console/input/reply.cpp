#include "console/input/reply.h"

#include <charconv>

namespace colordemo {

namespace {

bool Number(std::string_view text, int& value) {
  if (text.empty()) return false;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && value >= 0;
}

// The first two of the numbers separated by ';' (a field left empty is 0,
// as terminals read it); `wellFormed` when every field is digits alone.
struct Numbers {
  std::array<int, 2> values{};
  std::size_t count = 0;
  bool wellFormed = true;
};

Numbers ReadNumbers(std::string_view params) {
  Numbers n;
  for (;;) {
    std::size_t semicolon = params.find(';');
    std::string_view field = params.substr(0, semicolon);
    int value = 0;
    if (!field.empty() && !Number(field, value)) n.wellFormed = false;
    if (n.count < n.values.size()) n.values[n.count] = value;
    ++n.count;
    if (semicolon == std::string_view::npos) return n;
    params.remove_prefix(semicolon + 1);
  }
}

Reply Other() {
  return Reply{};
}

// DCS 1 $ r Ps SP q: the shape is the number just before " q" (tmux puts
// " q" first too). DCS 0 $ r: the request was not understood.
Reply StatusString(std::string_view body) {
  constexpr std::string_view kValid = "1$r", kShape = " q";
  if (!body.starts_with(kValid)) return Other();
  Reply reply{ReplyKind::kStatusString, {}, {}};
  if (!body.ends_with(kShape)) return reply;
  body.remove_suffix(kShape.size());
  std::string_view shape = body.substr(body.find_last_not_of("0123456789") + 1);
  if (shape.size() >= 1 && shape.size() <= 2) reply.text = std::string(shape);
  return reply;
}

// DCS > | name(version): XTVERSION's answer, the name as it came.
Reply TerminalName(std::string_view body) {
  constexpr std::string_view kName = ">|";
  if (!body.starts_with(kName) || body.size() == kName.size()) return Other();
  return Reply{ReplyKind::kTerminalName, {}, std::string(body.substr(kName.size()))};
}

// OSC 4;n;value, OSC 10;value, OSC 12;value. The value is taken as it
// came: whether it names a colour is for the reader to judge.
Reply Colour(std::string_view body) {
  std::size_t semicolon = body.find(';');
  if (semicolon == std::string_view::npos) return Other();
  std::string_view code = body.substr(0, semicolon), rest = body.substr(semicolon + 1);
  if (code == "10" || code == "12") {
    return Reply{ReplyKind::kColour, {code == "10" ? 10 : 12, 0}, std::string(rest)};
  }
  if (code != "4") return Other();
  std::size_t end = rest.find(';');
  int entry = 0;
  // tmux leaves the entry number out: which query it answers is for the
  // reader to tell. A number alone is no value.
  if (end == std::string_view::npos && !rest.empty() && !Number(rest, entry)) {
    return Reply{ReplyKind::kColour, {4, -1}, std::string(rest)};
  }
  if (end == std::string_view::npos || !Number(rest.substr(0, end), entry) || entry > 15) {
    return Other();
  }
  return Reply{ReplyKind::kColour, {4, entry}, std::string(rest.substr(end + 1))};
}

}  // namespace

Reply ControlSequenceReply(std::string_view params, std::string_view intermediates, char final) {
  // Only answers to our own queries are read, and each of those is private.
  if (params.starts_with('>') && intermediates.empty() && final == 'c') {
    return Reply{ReplyKind::kSecondaryAttributes, ReadNumbers(params.substr(1)).values, {}};
  }
  if (!params.starts_with('?')) return Other();
  Numbers n = ReadNumbers(params.substr(1));
  // Every terminal answers the attributes request: its reply ends the
  // wait whatever it holds.
  if (final == 'c') return Reply{ReplyKind::kDeviceAttributes, n.values, {}};
  if (final == 'u') return Reply{ReplyKind::kKittyKeyboard, n.values, {}};
  if (intermediates == "$" && final == 'y' && n.count == 2 && n.wellFormed) {
    return Reply{ReplyKind::kModeReport, n.values, {}};
  }
  return Other();
}

Reply StringReply(char introducer, std::string_view body) {
  if (introducer == 'P') return body.starts_with('>') ? TerminalName(body) : StatusString(body);
  if (introducer == ']') return Colour(body);
  return Other();
}

}  // namespace colordemo
