/*
 * Plays the terminal's side on one queue of input chunks: Write records the program's bytes and
 * queues answers to queries in them, Read and TakeEvents take chunks off the front, and FrontReady
 * decides whether the front one has arrived. A front chunk that is not ready holds back those
 * behind it. The clock now_ moves only in Wait and WaitForOutput; lastRead_, renewed when input or
 * a resize is taken, is the base for delays and for idleness.
 */
#include "support/memory_terminal.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <tuple>
#include <vector>

#include "console/sequences/colours.h"
#include "console/sequences/osc.h"
#include "console/sequences/queries.h"
#include "console/terminal/start_up_queries.h"

namespace colordemo {

void MemoryTerminal::Write(std::string_view bytes) {
  output_ += bytes;
  ++writes_;
  if (outputRate_ > 0) {
    // Backlog() still measures from the old backlogSince_, so it has to run before that is moved.
    // At 1000 bytes a second, 500 bytes pending and 100 more written 200 ms later leave 500 - 200
    // + 100 = 400.
    backlog_ = Backlog() + static_cast<std::int64_t>(bytes.size());
    backlogSince_ = now_;
  }
  if (answerRow_ <= 0) return;
  // The read-back answers the write that set our palette, with the start-up
  // queries or after them.
  std::string setting = SetPaletteColour(0, "rgb:");
  // What remains is a prefix that matches whatever colour value the program sets.
  setting.pop_back();  // the terminator
  const bool setsPalette = bytes.find(setting) != std::string_view::npos;
  const std::string attributes = twice_ ? "\x1b[?62c\x1b[?62c" : "\x1b[?62c";
  std::string reply;
  if (likeTmux_) {
    reply = AnswerLikeTmux(bytes);
    if (reply.empty()) return;
  } else if (bytes.find(kCursorPositionQuery) != std::string_view::npos) {
    const std::string cursor =
        "\x1b[" + std::to_string(answerRow_) + ";" + std::to_string(answerColumn_) + "R";
    reply = cursor + (twice_ ? cursor : "") + otherReplies_;
    // Each attributes request is answered in turn: those ahead of our
    // colours before the read-back's answers, the last one after them.
    int requests = AttributesRequests(bytes);
    // Starts at 1 to keep one reply back: of three requests, two are answered here and the third
    // after readBack_.
    for (int n = 1; n < requests; ++n) reply += attributes;
    reply += (setsPalette ? readBack_ : "") + attributes;
  } else if (setsPalette && bytes.find(kPrimaryAttributesQuery) != std::string_view::npos) {
    reply = readBack_ + attributes;
  } else {
    return;
  }
  // The answer comes ahead of keys not yet typed.
  auto at = input_.begin();
  while (at != input_.end() && at->arrival == Arrival::kAtOnce) ++at;
  // One that duplicates sends each answer as a write of its own.
  std::vector<std::string> pieces;
  // Without twice_ the whole reply is one piece. With it, the search starts at from + 1 to pass
  // the piece's own ESC, and an ESC followed by a backslash stays with the sequence it ends.
  for (std::size_t from = 0; from < reply.size();) {
    // Each sequence starts with an ESC that is not ST's.
    std::size_t next = twice_ ? from + 1 : reply.size();
    while (next < reply.size() &&
           !(reply[next] == '\x1b' && (next + 1 == reply.size() || reply[next + 1] != '\\')))
      ++next;
    pieces.push_back(reply.substr(from, next - from));
    from = next;
  }
  for (std::string& piece : pieces) {
    if (answerDelay_ == std::chrono::milliseconds{0}) {
      // Inserting into a deque invalidates its iterators, so `at` is taken anew, one past the new
      // chunk, which keeps the pieces in order.
      at = std::next(input_.insert(at, Chunk{std::move(piece), Arrival::kAtOnce}));
    } else {
      at = std::next(
          input_.insert(at, Chunk{std::move(piece), Arrival::kAtTime, {}, 0, now_ + answerDelay_}));
    }
  }
}

// Tries each byte offset as the start of a query. Colours set on the way go into tmuxPalette_ at
// once, so a query later in the same write already gets the new value.
std::string MemoryTerminal::AnswerLikeTmux(std::string_view bytes) {
  constexpr std::string_view kPalette = "\x1b]4;";
  std::string reply;
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    std::string_view rest = bytes.substr(at);
    if (rest.starts_with(kCursorPositionQuery)) {
      reply += "\x1b[" + std::to_string(answerRow_) + ";" + std::to_string(answerColumn_) + "R";
    } else if (rest.starts_with(kPrimaryAttributesQuery)) {
      reply += "\x1b[?1;2c";
    } else if (rest.starts_with(kPalette)) {
      rest.remove_prefix(kPalette.size());
      std::size_t semicolon = rest.find(';');
      std::size_t end = rest.find_first_of("\a\x1b");
      if (semicolon == std::string_view::npos || end == std::string_view::npos) continue;
      int entry = std::stoi(std::string(rest.substr(0, semicolon)));
      std::string_view value = rest.substr(semicolon + 1, end - semicolon - 1);
      if (value != "?") {
        std::optional<Rgb> rgb = ParseColourValue(value);
        if (!rgb) continue;
        // tmux answers in 16-bit components.
        char text[32];
        // Each byte is written twice, which scales it exactly: aa becomes aaaa and ff becomes
        // ffff, full scale.
        std::snprintf(text, sizeof text, "rgb:%02x%02x/%02x%02x/%02x%02x", rgb->r, rgb->r, rgb->g,
                      rgb->g, rgb->b, rgb->b);
        tmuxPalette_[entry] = text;
      } else if (auto set = tmuxPalette_.find(entry); set != tmuxPalette_.end()) {
        reply += "\x1b]4;" + set->second + "\a";
      }
    }
  }
  return reply;
}

// The queue must not be empty. A kWhenIdle chunk is never ready as such: Wait turns it into
// kAtOnce when the program counts as idle.
bool MemoryTerminal::FrontReady() const {
  const Chunk& front = input_.front();
  switch (front.arrival) {
    case Arrival::kAtOnce:
      return true;
    case Arrival::kWhenIdle:
      return false;
    case Arrival::kAfterDelay:
      return now_ >= lastRead_ + front.delay;
    case Arrival::kOnWrite:
      return writes_ > front.writesBefore;
    case Arrival::kAtTime:
      return now_ >= front.at;
  }
  return false;
}

ReadStatus MemoryTerminal::Read(std::string& into, std::size_t most) {
  if (!input_.empty()) {
    // Keys queued behind a resize stay unread until TakeEvents has taken it.
    if (input_.front().resize) return ReadStatus::kNothing;  // comes as an event
    if (!FrontReady() || most == 0) return ReadStatus::kNothing;
    std::string& bytes = input_.front().bytes;
    if (bytes.size() > most) {
      // The rest waits here, as it would in the tty's buffer.
      into.append(bytes, 0, most);
      bytes.erase(0, most);
      // The remainder has already arrived. Left as kAfterDelay, it would be held back for its
      // delay again, counted from this read.
      input_.front().arrival = Arrival::kAtOnce;
    } else {
      into += bytes;
      input_.pop_front();
    }
    lastRead_ = now_;
    return ReadStatus::kData;
  }
  return closed_ ? ReadStatus::kClosed : ReadStatus::kNothing;
}

void MemoryTerminal::Wait(std::optional<std::chrono::milliseconds> timeout) {
  if (events_.interrupt || (!input_.empty() && FrontReady())) return;
  // Time alone cannot make a kOnWrite chunk ready, so it counts here like an empty queue. With
  // waits of 500 ms and nothing read, twenty bring the clock to kIdleAfter and the next one
  // throws.
  if (input_.empty() || input_.front().arrival == Arrival::kOnWrite) {
    // Nothing could ever arrive: a test that waits here would hang for ever.
    if (!closed_ && (!timeout || now_ - lastRead_ >= kIdleAfter)) throw Idle();
    if (timeout) now_ += *timeout;
    return;
  }
  Chunk& front = input_.front();
  if (front.arrival == Arrival::kWhenIdle) {
    if (timeout && now_ - lastRead_ < kIdleAfter) {
      now_ += *timeout;
    } else {
      front.arrival = Arrival::kAtOnce;
      if (!outputWhenIdle_) outputWhenIdle_ = output_.size();
    }
    return;
  }
  // Only kAfterDelay and kAtTime get this far. FrontReady was false, so the arrival lies ahead of
  // now_.
  auto arrives = front.arrival == Arrival::kAtTime ? front.at : lastRead_ + front.delay;
  now_ = timeout ? std::min(arrives, now_ + *timeout) : arrives;
}

std::int64_t MemoryTerminal::Backlog() const {
  if (outputRate_ <= 0) return 0;
  auto taken = std::chrono::duration_cast<std::chrono::nanoseconds>(now_ - backlogSince_).count() *
               outputRate_ / 1'000'000'000;
  return std::max<std::int64_t>(0, backlog_ - taken);
}

void MemoryTerminal::WaitForOutput(std::optional<std::chrono::milliseconds> timeout) {
  // Output can be pending only with a rate above 0, so the division below never divides by zero.
  // One byte at 3 bytes a second gives 333333334 ns; one nanosecond less and Backlog would still
  // report the byte.
  if (!OutputPending() || events_.interrupt || (!input_.empty() && FrontReady())) return;
  // Rounded up, so that the backlog is gone when the wait ends.
  auto until = backlogSince_ +
               std::chrono::nanoseconds{(backlog_ * 1'000'000'000 + outputRate_ - 1) / outputRate_};
  if (timeout) until = std::min(until, now_ + *timeout);
  if (!input_.empty() && input_.front().arrival == Arrival::kAfterDelay) {
    until = std::min(until, lastRead_ + input_.front().delay);
  }
  now_ = std::max(now_, until);
}

// Hands each event over once. Until this clears an interrupt, Wait and WaitForOutput return
// without moving the clock.
TerminalEvents MemoryTerminal::TakeEvents() {
  if (!input_.empty() && input_.front().resize && FrontReady()) {
    std::tie(info_.rows, info_.columns) = *input_.front().resize;
    input_.pop_front();
    lastRead_ = now_;
    events_.repaint = true;
  }
  TerminalEvents events = events_;
  events_ = {};
  return events;
}

}  // namespace colordemo
