/*
 * Runs a terminal on the Windows console. Written bytes are fed to a CellConsole, and Flush draws
 * the rows that changed, places the cursor and queues replies as input. Key records and piped
 * bytes gather in one string that Read hands out. The state sits in a Session, which gActive
 * shares with the control, terminate, crash and exit handlers, so that they can restore the
 * console too. The session's lock guards drawing and giving back. The console's state must be
 * recorded before any mode changes, and the destructor gives it back before unhooking the
 * handlers.
 */
#include "console/platform/windows_terminal.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "console/platform/windows_console_state.h"
#include "console/terminal/cell_console.h"
#include "console/terminal/key_records.h"
#include "console/terminal/no_terminal.h"

namespace colordemo {
namespace windows {

// Standard input that is a pipe or a file: read on a thread of its own, as
// the pipe has no handle to wait on.
struct Piped {
  // Held by the reader thread and by Read around `bytes`, `ended` and the changes to `ready`.
  std::mutex lock;
  std::string bytes;
  bool ended = false;
  // Manual-reset: it stays signalled until Read has emptied `bytes`, and for good once Read has
  // seen `ended`.
  HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
};

struct Session {
  FoundConsole found;
  HANDLE in = INVALID_HANDLE_VALUE, out = INVALID_HANDLE_VALUE;
  bool ownHandles = false;
  bool inConsole = false, outConsole = false;
  // Auto-reset: one Wait uses the signal up, while the flags below keep the reason for it.
  HANDLE wake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  // Manual-reset: once the destructor sets it, a handler that starts to wait later still gets
  // through.
  HANDLE ended = CreateEventW(nullptr, TRUE, FALSE, nullptr);

  // The cells, the screen buffers and the giving back: the control handler
  // runs on a thread of its own.
  std::recursive_timed_mutex lock;
  // Empty when the output is not a console, so outConsole is tested before it is used.
  std::optional<CellConsole> cells;
  HANDLE shown = INVALID_HANDLE_VALUE;  // out, or the alternate buffer while it shows
  HANDLE alternate = nullptr;
  SMALL_RECT window{};  // of the buffer shown
  // The LooksVersion last applied; Flush calls ApplyLooks when the cells have a different one.
  std::uint64_t looks = 0;
  std::string leave;
  std::string reveal;  // shows hidden blinking text again, before `leave`
  bool givenBack = false;

  KeyRecordTranslator keys;
  std::string input;  // translated keys and answers not yet read
  bool inputClosed = false;
  std::shared_ptr<Piped> piped;
  // Atomic because the control handler sets `interrupt` and `hangUp` on its own thread.
  std::atomic<bool> interrupt{false}, hangUp{false}, resized{false};
};

}  // namespace windows

using namespace windows;

namespace {

// The session the handlers act on. While it is null they leave the console alone.
std::atomic<Session*> gActive{nullptr};
std::terminate_handler gPreviousTerminate = nullptr;

// Cells per WriteConsoleOutputW: older consoles refuse a buffer past 64 KiB.
constexpr int kCellsPerWrite = 8000;

COLORREF Colour(Rgb rgb) {
  return RGB(rgb.r, rgb.g, rgb.b);
}

// System messages end in a line break and often a full stop, which are trimmed so that the text
// fits into a longer message. Where the system has no text, code 6 gives "error 6".
std::string SystemMessage(DWORD error) {
  char* text = nullptr;
  const DWORD length = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string message =
      length > 0 && text ? std::string(text, length) : "error " + std::to_string(error);
  if (text) LocalFree(text);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                              message.back() == '.' || message.back() == ' ')) {
    message.pop_back();
  }
  return message;
}

// Both edges belong to the window: Top 10 and Bottom 39 make 30 rows.
int WindowRows(const SMALL_RECT& window) {
  return window.Bottom - window.Top + 1;
}
int WindowColumns(const SMALL_RECT& window) {
  return window.Right - window.Left + 1;
}

std::optional<SMALL_RECT> WindowOf(HANDLE buffer) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(buffer, &info)) return std::nullopt;
  return info.srWindow;
}

// What the window shows now, for the cells the program has not drawn.
std::vector<ConsoleCell> ReadWindow(HANDLE buffer, const SMALL_RECT& window) {
  const int rows = WindowRows(window), columns = WindowColumns(window);
  std::vector<CHAR_INFO> read(static_cast<std::size_t>(rows) * columns);
  std::vector<ConsoleCell> cells;
  // ReadConsoleOutputW overwrites its region with the rectangle it really read, so it gets a copy.
  SMALL_RECT region = window;
  if (!ReadConsoleOutputW(buffer, read.data(),
                          COORD{static_cast<SHORT>(columns), static_cast<SHORT>(rows)}, COORD{0, 0},
                          &region)) {
    return cells;
  }
  cells.reserve(read.size());
  for (const CHAR_INFO& c : read) {
    cells.push_back(ConsoleCell{static_cast<char16_t>(c.Char.UnicodeChar), c.Attributes});
  }
  return cells;
}

// Brings the screen buffer, the cursor and the palette in line with the cells. The buffer is
// switched first, because cursor shape and colours are set on `shown`.
void ApplyLooks(Session& s) {
  const CellConsole& cells = *s.cells;
  if (cells.AlternateScreen() && !s.alternate) {
    HANDLE alternate =
        CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
    // If no buffer could be made, drawing goes on in the one shown, and the next change of looks
    // tries again.
    if (alternate != INVALID_HANDLE_VALUE) {
      // As big as the window, so it has no scroll bars.
      SetConsoleScreenBufferSize(
          alternate, COORD{static_cast<SHORT>(cells.Columns()), static_cast<SHORT>(cells.Rows())});
      SetConsoleActiveScreenBuffer(alternate);
      s.alternate = alternate;
      s.shown = alternate;
      s.window = WindowOf(alternate).value_or(SMALL_RECT{});
    }
  } else if (!cells.AlternateScreen() && s.alternate) {
    // The first buffer is on view before the alternate is closed, and `shown` has to follow, or
    // later writes would go to a closed handle.
    SetConsoleActiveScreenBuffer(s.out);
    CloseHandle(s.alternate);
    s.alternate = nullptr;
    s.shown = s.out;
    s.window = WindowOf(s.out).value_or(s.window);
  }
  CONSOLE_CURSOR_INFO cursor{};
  // A size set through the cells wins, then the size found; 25 per cent stands in when none was
  // read.
  cursor.dwSize = static_cast<DWORD>(cells.CursorSize().value_or(
      s.found.cursor.dwSize != 0 ? static_cast<int>(s.found.cursor.dwSize) : 25));
  cursor.bVisible = cells.CursorVisible();
  SetConsoleCursorInfo(s.shown, &cursor);
  if (s.found.colourTableKnown) {
    // Starting from the table as found gives an entry the cells no longer set its old colour back.
    std::array<COLORREF, 16> table = s.found.colourTable;
    for (int i = 0; i < 16; ++i) {
      if (cells.ColourTable()[i]) table[i] = Colour(*cells.ColourTable()[i]);
    }
    SetColourTable(s.shown, table);
  }
  s.looks = cells.LooksVersion();
}

// Carries out what the bytes since the last flush changed.
void Flush(Session& s) {
  CellConsole& cells = *s.cells;
  // Looks come first: switching buffers changes `shown` and `window`, which the drawing below
  // uses.
  if (cells.LooksVersion() != s.looks) ApplyLooks(s);
  if (auto rows = cells.TakeChangedRows()) {
    const int columns = cells.Columns();
    // At 120 columns 8000 / 120 gives 66 rows a call, so rows 1 to 100 go out as 1 to 66 and 67 to
    // 100. The max keeps the step from being 0, with which the loop would not advance.
    const int step = std::max(1, kCellsPerWrite / columns);
    std::vector<CHAR_INFO> buffer;
    for (int first = rows->first; first <= rows->second; first += step) {
      const int last = std::min(rows->second, first + step - 1);
      buffer.clear();
      for (int r = first; r <= last; ++r) {
        for (int c = 1; c <= columns; ++c) {
          CHAR_INFO info{};
          info.Char.UnicodeChar = static_cast<WCHAR>(cells.At(r, c).ch);
          info.Attributes = cells.At(r, c).attributes;
          buffer.push_back(info);
        }
      }
      // Cells count from 1, the buffer from 0, and the region includes its edges: with Top 10,
      // rows 1 to 3 become 10 to 12.
      SMALL_RECT region{s.window.Left, static_cast<SHORT>(s.window.Top + first - 1),
                        static_cast<SHORT>(s.window.Left + columns - 1),
                        static_cast<SHORT>(s.window.Top + last - 1)};
      WriteConsoleOutputW(s.shown, buffer.data(),
                          COORD{static_cast<SHORT>(columns), static_cast<SHORT>(last - first + 1)},
                          COORD{0, 0}, &region);
    }
  }
  // Done even when no row changed, as the bytes may have moved only the cursor.
  SetConsoleCursorPosition(s.shown,
                           COORD{static_cast<SHORT>(s.window.Left + cells.CursorColumn() - 1),
                                 static_cast<SHORT>(s.window.Top + cells.CursorRow() - 1)});
  s.input += cells.TakeReplies();
}

// Once, on whichever way out comes first.
void GiveBack(Session& s) {
  if (s.givenBack) return;
  // Set before the work, so that entering again on the same thread, which the recursive lock
  // allows, returns at once.
  s.givenBack = true;
  if (s.cells && !(s.reveal.empty() && s.leave.empty())) {
    // Fed through the cells like any write. If these bytes end the alternate screen, Flush closes
    // its buffer; the test below catches one still open.
    s.cells->Feed(s.reveal);
    s.cells->Feed(s.leave);
    Flush(s);
  }
  if (s.alternate) {
    SetConsoleActiveScreenBuffer(s.out);
    CloseHandle(s.alternate);
    s.alternate = nullptr;
    s.shown = s.out;
  }
  // Last, so that it overrides any cursor shape or colours the flush has just set.
  GiveBackConsole(s.found);
}

// From a handler: the main thread may be in a write, which ends soon, or
// stuck where it will never let go.
void GiveBackFromOutside() {
  Session* s = gActive.load();
  if (!s) return;
  // The lock is recursive, so a crash during a write on this same thread gets in at once; another
  // thread waits up to a second.
  if (s->lock.try_lock_for(std::chrono::seconds(1))) {
    GiveBack(*s);
    s->lock.unlock();
  } else {
    // Without the lock the cells and buffers are left alone. `found` does not change after
    // construction, so it can still be read.
    GiveBackConsole(s->found);
  }
}

// Each event sets its flag before it signals `wake`, so a main thread woken by it finds the flag
// in TakeEvents.
BOOL WINAPI ControlHandler(DWORD type) {
  Session* s = gActive.load();
  if (!s) return FALSE;
  switch (type) {
    case CTRL_C_EVENT:  // only from outside: Ctrl+C typed is a key
    case CTRL_BREAK_EVENT:
      s->interrupt = true;
      SetEvent(s->wake);
      return TRUE;
    default:  // the window closed, log-off, shut-down: the process ends after this
      s->hangUp = true;
      SetEvent(s->wake);
      // Comes before the wait, so the console is restored even if the main thread does not finish
      // in those 3 seconds.
      GiveBackFromOutside();
      // The program ends on its own if it can.
      WaitForSingleObject(s->ended, 3000);
      return TRUE;
  }
}

// An uncaught exception may end the program without running destructors, so the console is given
// back here. Then the earlier handler runs, and abort follows if it returns.
void OnTerminate() {
  GiveBackFromOutside();
  if (gPreviousTerminate) gPreviousTerminate();
  std::abort();
}

// Continuing the search leaves the system's usual crash handling in place after the console is
// back.
LONG WINAPI OnCrash(EXCEPTION_POINTERS*) {
  GiveBackFromOutside();
  return EXCEPTION_CONTINUE_SEARCH;
}

// Covers exit() called with a terminal still open, which does not destroy local objects. After the
// destructor gActive is null and nothing happens.
void OnExit() {
  GiveBackFromOutside();
}

// The thread is detached and may still be blocked in ReadFile when the terminal is gone; its own
// shared_ptr keeps the Piped alive.
void ReadPiped(HANDLE in, std::shared_ptr<Piped> piped) {
  char buffer[4096];
  while (true) {
    DWORD read = 0;
    const bool ok = ReadFile(in, buffer, sizeof buffer, &read, nullptr) != 0;
    // Taken only after ReadFile returns: held across a blocking read, it would stall Read on the
    // main thread.
    std::lock_guard<std::mutex> hold(piped->lock);
    // A closed pipe makes ReadFile fail, while the end of a file is a success with 0 bytes; both
    // end the input.
    if (!ok || read == 0) {
      piped->ended = true;
      SetEvent(piped->ready);
      return;
    }
    piped->bytes.append(buffer, read);
    SetEvent(piped->ready);
  }
}

}  // namespace

WindowsTerminal::WindowsTerminal(WindowsTerminalOptions options)
    : session_(std::make_unique<Session>()) {
  Session& s = *session_;
  if (options.consoleDevices) {
    auto open = [](const wchar_t* name) {
      return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                         nullptr, OPEN_EXISTING, 0, nullptr);
    };
    s.in = open(L"CONIN$");
    // Saved at once, as opening CONOUT$ can overwrite the last error.
    const DWORD inError = GetLastError();
    s.out = open(L"CONOUT$");
    const DWORD outError = GetLastError();
    s.ownHandles = true;
    if (s.in == INVALID_HANDLE_VALUE || s.out == INVALID_HANDLE_VALUE) {
      const bool inFailed = s.in == INVALID_HANDLE_VALUE;
      const DWORD error = inFailed ? inError : outError;
      if (!inFailed) CloseHandle(s.in);
      if (s.out != INVALID_HANDLE_VALUE) CloseHandle(s.out);
      throw NoTerminal(std::string("no console to draw on: ") +
                           (inFailed ? "CONIN$: " : "CONOUT$: ") + SystemMessage(error),
                       static_cast<int>(error));
    }
  } else {
    s.in = GetStdHandle(STD_INPUT_HANDLE);
    s.out = GetStdHandle(STD_OUTPUT_HANDLE);
  }
  // Has to precede the first mode change, or our own modes would be recorded as the user's.
  s.found = FindConsole(s.in, s.out);
  s.inConsole = s.found.inMode.has_value();
  s.outConsole = s.found.outMode.has_value();
  if (options.consoleDevices && !(s.inConsole && s.outConsole)) {
    CloseHandle(s.in);
    CloseHandle(s.out);
    throw NoTerminal("no console to draw on: CONIN$ and CONOUT$ are not a console", 0);
  }

  if (s.inConsole) {
    // Key records only: no line editing or echo, Ctrl+C a key, the size
    // changes reported; the mouse left to the console's own selection.
    const DWORD keep = *s.found.inMode & (ENABLE_QUICK_EDIT_MODE | ENABLE_INSERT_MODE);
    // ENABLE_EXTENDED_FLAGS is needed for the two kept bits to count.
    SetConsoleMode(s.in, keep | ENABLE_EXTENDED_FLAGS | ENABLE_WINDOW_INPUT);
  } else if (s.in != INVALID_HANDLE_VALUE && s.in != nullptr) {
    s.piped = std::make_shared<Piped>();
    std::thread(ReadPiped, s.in, s.piped).detach();
  } else {
    s.inputClosed = true;
  }
  if (s.outConsole) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    GetConsoleScreenBufferInfo(s.out, &info);
    s.window = info.srWindow;
    s.shown = s.out;
    s.cells.emplace(WindowRows(s.window), WindowColumns(s.window), ReadWindow(s.out, s.window),
                    info.wAttributes);
    // From buffer places counted from 0 to window places counted from 1: Y 14 with Top 10 is row
    // 5.
    s.cells->PlaceCursor(info.dwCursorPosition.Y - s.window.Top + 1,
                         info.dwCursorPosition.X - s.window.Left + 1);
    // Marks the starting looks as applied, so the first flush does not set cursor and palette
    // without cause.
    s.looks = s.cells->LooksVersion();
  }

  // Set once the session is complete and before the handlers are hooked, since they act on what it
  // points to.
  gActive = &s;
  SetConsoleCtrlHandler(ControlHandler, TRUE);
  gPreviousTerminate = std::set_terminate(OnTerminate);
  SetUnhandledExceptionFilter(OnCrash);
  // An atexit entry cannot be taken back, so the static registers it once, however many terminals
  // are opened in turn.
  static const bool exitHook = std::atexit(OnExit) == 0;
  (void)exitHook;
}

WindowsTerminal::~WindowsTerminal() {
  Session& s = *session_;
  {
    std::lock_guard<std::recursive_timed_mutex> hold(s.lock);
    s.leave.clear();  // the console has handed back itself
    s.reveal.clear();
    GiveBack(s);
  }
  SetConsoleCtrlHandler(ControlHandler, FALSE);
  std::set_terminate(gPreviousTerminate);
  SetUnhandledExceptionFilter(nullptr);
  gActive = nullptr;
  // Lets a control handler that is waiting for the program's end return without using up its 3
  // seconds.
  SetEvent(s.ended);
  if (s.ownHandles) {
    CloseHandle(s.in);
    CloseHandle(s.out);
  }
  // A close handler may still wait on these; the process ends right after.
  session_.release();
}

TerminalInfo WindowsTerminal::Info() const {
  TerminalInfo info;
  info.inputIsTerminal = session_->inConsole;
  info.outputIsTerminal = session_->outConsole;
  info.utf8 = true;
  // The console's cells: it answers the cursor's place and DA1 but no
  // palette query, and takes the palette; it has no 256-colour index.
  info.indexes256 = false;
  if (session_->cells) {
    info.rows = session_->cells->Rows();
    info.columns = session_->cells->Columns();
  }
  return info;
}

void WindowsTerminal::Write(std::string_view bytes) {
  Session& s = *session_;
  if (!s.outConsole) {
    while (!bytes.empty()) {
      DWORD written = 0;
      if (!WriteFile(s.out, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
          written == 0) {
        return;  // gone: nothing more can be shown
      }
      bytes.remove_prefix(written);
    }
    return;
  }
  std::lock_guard<std::recursive_timed_mutex> hold(s.lock);
  // Once a handler has given the console back, further drawing would disturb it, so the bytes are
  // dropped.
  if (s.givenBack) return;
  s.cells->Feed(bytes);
  Flush(s);
}

ReadStatus WindowsTerminal::Read(std::string& into, std::size_t most) {
  Session& s = *session_;
  if (s.inConsole) {
    INPUT_RECORD records[128];
    // One batch of records can pass `most`; the surplus stays in `input` for the next Read.
    while (s.input.size() < most) {
      DWORD count = 0;
      if (!GetNumberOfConsoleInputEvents(s.in, &count)) {
        s.inputClosed = true;
        break;
      }
      // ReadConsoleInputW blocks on an empty queue, so the count is checked first.
      if (count == 0) break;
      DWORD read = 0;
      if (!ReadConsoleInputW(s.in, records, std::min<DWORD>(count, std::size(records)), &read)) {
        s.inputClosed = true;
        break;
      }
      for (DWORD i = 0; i < read; ++i) {
        const INPUT_RECORD& record = records[i];
        if (record.EventType == KEY_EVENT) {
          const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
          s.keys.Translate(
              KeyRecord{key.bKeyDown != 0, key.wRepeatCount, key.wVirtualKeyCode,
                        key.wVirtualScanCode, static_cast<char16_t>(key.uChar.UnicodeChar),
                        key.dwControlKeyState},
              s.input);
        } else if (record.EventType == WINDOW_BUFFER_SIZE_EVENT) {
          s.resized = true;
        } else if (record.EventType == FOCUS_EVENT && !record.Event.FocusEvent.bSetFocus) {
          s.keys.LostFocus();
        }
      }
    }
  } else if (s.piped) {
    std::lock_guard<std::mutex> hold(s.piped->lock);
    s.input += s.piped->bytes;
    s.piped->bytes.clear();
    if (s.piped->ended) s.inputClosed = true;
    // Done under the same lock as the emptying, so no bytes can arrive in between and lose their
    // signal. After the end the event is set again, as no more data will come to set it.
    ResetEvent(s.piped->ready);
    if (s.piped->ended) SetEvent(s.piped->ready);
  }
  const std::size_t n = std::min(most, s.input.size());
  into.append(s.input, 0, n);
  s.input.erase(0, n);
  // Data goes before the end: kClosed is reported only when there is nothing left to hand out.
  if (n > 0) return ReadStatus::kData;
  return s.inputClosed ? ReadStatus::kClosed : ReadStatus::kNothing;
}

void WindowsTerminal::Wait(std::optional<std::chrono::milliseconds> timeout) {
  Session& s = *session_;
  // The flags are tested because an earlier Wait may have used up the `wake` signal that came with
  // them.
  if (!s.input.empty() || s.inputClosed || s.interrupt || s.resized || s.hangUp) return;
  // WaitForMultipleObjects refuses the same handle twice. The last choice would do that, but
  // without console or pipe inputClosed is set and the line above has returned.
  HANDLE handles[2] = {s.wake, s.inConsole ? s.in : s.piped ? s.piped->ready : s.wake};
  const DWORD ms =
      timeout ? static_cast<DWORD>(std::max<std::int64_t>(0, timeout->count())) : INFINITE;
  WaitForMultipleObjects(2, handles, FALSE, ms);
}

TerminalEvents WindowsTerminal::TakeEvents() {
  Session& s = *session_;
  if (s.outConsole) {
    std::lock_guard<std::recursive_timed_mutex> hold(s.lock);
    if (auto window = WindowOf(s.shown)) {
      // The position counts as well as the size: a window scrolled from Top 10 to 25 needs a
      // repaint at its new place.
      const bool moved = window->Left != s.window.Left || window->Top != s.window.Top;
      const int rows = WindowRows(*window), columns = WindowColumns(*window);
      if (moved || rows != s.cells->Rows() || columns != s.cells->Columns()) {
        s.window = *window;
        s.cells->Resize(rows, columns);
        s.resized = true;
      }
    }
  }
  TerminalEvents events;
  events.interrupt = s.interrupt.exchange(false);
  events.repaint = s.resized.exchange(false);
  // Not cleared, unlike the other two: a hang-up is for good.
  events.hangUp = s.hangUp.load();
  return events;
}

std::chrono::steady_clock::time_point WindowsTerminal::Now() const {
  return std::chrono::steady_clock::now();
}

// Only the leaving bytes are kept, for GiveBack. The lock keeps a handler from reading the string
// half assigned.
void WindowsTerminal::SetModeSequences(std::string_view, std::string_view leave) {
  std::lock_guard<std::recursive_timed_mutex> hold(session_->lock);
  session_->leave = leave;
}

bool WindowsTerminal::SetRevealSequence(std::string_view bytes) {
  std::lock_guard<std::recursive_timed_mutex> hold(session_->lock);
  session_->reveal = bytes;
  return true;
}

// Puts back the input mode alone; the rest waits for GiveBack, and `givenBack` stays unset for it.
void WindowsTerminal::RestoreModes() {
  const Session& s = *session_;
  if (s.found.inMode) SetConsoleMode(s.in, *s.found.inMode);
}

}  // namespace colordemo
