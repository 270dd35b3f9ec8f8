// Runs colordemo.exe in this process's console and drives it as a person
// would, by key records written to the console's input, reading what the
// console's screen buffer holds; checks the console's modes after each end.
// Works the same in any console (Wine's on a pty, wineconsole, Windows).
// Usage: console_driver colordemo.exe scenario report; writes what it
// checked to the report file (the console is the program's), exit status 0
// when all held.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

int gFailures = 0;
std::FILE* gReport = stderr;

void Check(bool ok, const std::string& what) {
  std::fprintf(gReport, "%s: %s\n", ok ? "ok" : "FAILED", what.c_str());
  std::fflush(gReport);
  if (!ok) ++gFailures;
}

HANDLE Open(const wchar_t* name) {
  return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     nullptr, OPEN_EXISTING, 0, nullptr);
}

// The console's state a program must give back.
struct Modes {
  DWORD in = 0, out = 0;
  CONSOLE_CURSOR_INFO cursor{};
  UINT cp = 0, outCp = 0;
  WORD attributes = 0;
  COLORREF table[16]{};

  static Modes Now() {
    Modes m;
    HANDLE in = Open(L"CONIN$"), out = Open(L"CONOUT$");
    GetConsoleMode(in, &m.in);
    GetConsoleMode(out, &m.out);
    GetConsoleCursorInfo(out, &m.cursor);
    m.cp = GetConsoleCP();
    m.outCp = GetConsoleOutputCP();
    CONSOLE_SCREEN_BUFFER_INFOEX info{};
    info.cbSize = sizeof info;
    GetConsoleScreenBufferInfoEx(out, &info);
    m.attributes = info.wAttributes;
    std::memcpy(m.table, info.ColorTable, sizeof m.table);
    CloseHandle(in);
    CloseHandle(out);
    return m;
  }
  std::string Text() const {
    char text[160];
    std::snprintf(text, sizeof text, "input %#lx output %#lx cursor %lu%s cp %u/%u attr %#x",
                  static_cast<unsigned long>(in), static_cast<unsigned long>(out),
                  static_cast<unsigned long>(cursor.dwSize), cursor.bVisible ? " shown" : " hidden",
                  cp, outCp, attributes);
    return text;
  }
  bool operator==(const Modes& o) const {
    return in == o.in && out == o.out && cursor.dwSize == o.cursor.dwSize &&
           cursor.bVisible == o.cursor.bVisible && cp == o.cp && outCp == o.outCp &&
           attributes == o.attributes && std::memcmp(table, o.table, sizeof table) == 0;
  }
};

// The window of the screen buffer on view, cell by cell.
struct Screen {
  int rows = 0, columns = 0;
  std::vector<CHAR_INFO> cells;
  COORD cursor{};

  static Screen Now() {
    Screen s;
    HANDLE out = Open(L"CONOUT$");  // the active buffer, whichever it is
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (GetConsoleScreenBufferInfo(out, &info)) {
      s.rows = info.srWindow.Bottom - info.srWindow.Top + 1;
      s.columns = info.srWindow.Right - info.srWindow.Left + 1;
      s.cells.resize(static_cast<std::size_t>(s.rows) * s.columns);
      SMALL_RECT region = info.srWindow;
      ReadConsoleOutputW(out, s.cells.data(),
                         COORD{static_cast<SHORT>(s.columns), static_cast<SHORT>(s.rows)},
                         COORD{0, 0}, &region);
      s.cursor = COORD{static_cast<SHORT>(info.dwCursorPosition.X - info.srWindow.Left + 1),
                       static_cast<SHORT>(info.dwCursorPosition.Y - info.srWindow.Top + 1)};
    }
    CloseHandle(out);
    return s;
  }
  const CHAR_INFO& At(int row, int column) const {  // 1-based
    return cells[static_cast<std::size_t>(row - 1) * columns + (column - 1)];
  }
  std::string Row(int row) const {
    std::string text;
    if (row < 1 || row > rows) return text;
    for (int c = 1; c <= columns; ++c) {
      const WCHAR ch = At(row, c).Char.UnicodeChar;
      text += ch >= 0x20 && ch < 0x7F ? static_cast<char>(ch)
              : ch == 0x2552          ? '['
              : ch == 0x2555          ? ']'
                                      : '?';
    }
    return text;
  }
  bool Has(const std::string& text) const {
    for (int r = 1; r <= rows; ++r) {
      if (Row(r).find(text) != std::string::npos) return true;
    }
    return false;
  }
  // The top-left corner of the chooser's frame, as row * 1000 + column; 0: none.
  int Frame() const {
    for (int r = 1; r <= rows; ++r) {
      for (int c = 1; c <= columns; ++c) {
        if (At(r, c).Char.UnicodeChar == 0x2552) return r * 1000 + c;
      }
    }
    return 0;
  }
};

bool WaitFor(const std::function<bool()>& condition, int seconds = 30) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < end) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // polling the screen, not a wait
  }
  return condition();
}

void Key(WORD vk, WORD scan, wchar_t ch, DWORD control = 0, bool release = true) {
  HANDLE in = Open(L"CONIN$");
  INPUT_RECORD records[2]{};
  for (int i = 0; i < 2; ++i) {
    records[i].EventType = KEY_EVENT;
    KEY_EVENT_RECORD& key = records[i].Event.KeyEvent;
    key.bKeyDown = i == 0;
    key.wRepeatCount = 1;
    key.wVirtualKeyCode = vk;
    key.wVirtualScanCode = scan;
    key.uChar.UnicodeChar = ch;
    key.dwControlKeyState = control;
  }
  DWORD written = 0;
  WriteConsoleInputW(in, records, release ? 2 : 1, &written);
  CloseHandle(in);
}
void Enter() {
  Key(VK_RETURN, 0x1C, L'\r');
}
void Right() {
  Key(VK_RIGHT, 0x4D, 0, ENHANCED_KEY);
}
void Down() {
  Key(VK_DOWN, 0x50, 0, ENHANCED_KEY);
}
void Type(char ch) {
  const SHORT vk = VkKeyScanA(ch);
  Key(static_cast<WORD>(vk & 0xFF), static_cast<WORD>(MapVirtualKeyA(vk & 0xFF, 0)),
      static_cast<wchar_t>(ch));
}

struct Child {
  PROCESS_INFORMATION process{};
  HANDLE output = nullptr;  // the read end of its standard output, if redirected

  bool Start(const std::string& commandLine, bool captureOutput, DWORD flags = 0) {
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    HANDLE write = nullptr;
    if (captureOutput) {
      SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
      CreatePipe(&output, &write, &inherit, 0);
      SetHandleInformation(output, HANDLE_FLAG_INHERIT, 0);
      startup.dwFlags = STARTF_USESTDHANDLES;
      startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
      startup.hStdOutput = write;
      startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    }
    std::string line = commandLine;
    const bool ok = CreateProcessA(nullptr, line.data(), nullptr, nullptr, captureOutput, flags,
                                   nullptr, nullptr, &startup, &process) != 0;
    if (write) CloseHandle(write);
    return ok;
  }
  // Its exit status, or -1 if it did not end in time.
  int Wait(int seconds = 30) {
    if (WaitForSingleObject(process.hProcess, seconds * 1000) != WAIT_OBJECT_0) {
      TerminateProcess(process.hProcess, 99);
      return -1;
    }
    DWORD status = 0;
    GetExitCodeProcess(process.hProcess, &status);
    return static_cast<int>(status);
  }
  std::string Output() {
    std::string text;
    char buffer[512];
    DWORD read = 0;
    while (output && ReadFile(output, buffer, sizeof buffer, &read, nullptr) && read > 0) {
      text.append(buffer, read);
    }
    return text;
  }
};

// The chooser's screen: its samples and its frame.
bool FirstScreen() {
  return WaitFor([] { return Screen::Now().Has("Txt Txt Txt") && Screen::Now().Frame(); });
}

// The chooser's 16 x 8 samples: column j in foreground j, row i in background i.
void CheckSamples(const Screen& screen) {
  int right = 0, samples = 0;
  for (int r = 1; r <= screen.rows; ++r) {
    const std::string row = screen.Row(r);
    int j = 0;
    for (std::size_t at = row.find("Txt"); at != std::string::npos; at = row.find("Txt", at + 3)) {
      const WORD attributes = screen.At(r, static_cast<int>(at) + 1).Attributes & 0xFF;
      right += (attributes & 0x0F) == j && (attributes >> 4) == samples / 16;
      ++j;
      ++samples;
    }
  }
  Check(samples == 128, "the first screen shows 128 samples (" + std::to_string(samples) + ")");
  Check(right == 128,
        "each sample in its colours as console attributes (" + std::to_string(right) + " of 128)");
}

int Demo(const std::string& program) {
  const Modes before = Modes::Now();
  Child child;
  Check(child.Start(program, false), "colordemo starts");
  Check(FirstScreen() && Screen::Now().Has("Color Selection Demo"), "the first screen comes");
  const Screen first = Screen::Now();
  CheckSamples(first);
  Check(first.Has("Fgnd:  10  Bgnd:  4"), "the start colours are shown as values");
  const int frame = first.Frame();
  Right();
  Check(WaitFor([&] { return Screen::Now().Frame() == frame + 4; }),
        "Right moves the frame a sample right");
  Down();
  Check(WaitFor([&] { return Screen::Now().Frame() == frame + 2004; }), "Down moves it a row down");
  Check(WaitFor([] { return Screen::Now().Has("Fgnd:  11  Bgnd:  5"); }), "the values follow");
  Enter();
  // The frame goes round the two text choices, the row above them.
  Check(WaitFor([] {
          const Screen screen = Screen::Now();
          const int frameRow = screen.Frame() / 1000;
          return frameRow > 0 &&
                 screen.Row(frameRow + 1).find("Standard Text") != std::string::npos;
        }),
        "the blink stage follows Enter: the frame round Standard Text");
  Enter();
  Check(WaitFor([] { return Screen::Now().Has("Color Selection is: Foreground"); }),
        "the result screen follows");
  Check(Screen::Now().Has("Press a key"), "and asks for a key");
  Key(VK_SHIFT, 0x2A, 0, SHIFT_PRESSED);  // Shift alone is a key to WaitAnyKey
  Check(WaitFor([] { return Screen::Now().Has("Make Another Color Selection"); }),
        "Shift alone ends the wait; the question comes");
  Type('n');
  Enter();
  const int status = child.Wait();
  Check(status == 0,
        "the answer n ends the program with status 0 (" + std::to_string(status) + ")");
  const Modes after = Modes::Now();
  Check(after == before,
        "the console's modes as they were: " + after.Text() + " (before: " + before.Text() + ")");
  return gFailures;
}

int Pick(const std::string& program, bool cancel) {
  const Modes before = Modes::Now();
  Child child;
  Check(child.Start(program + " pick", true), "colordemo pick starts, its output a pipe");
  Check(FirstScreen(), "the chooser comes on the console");
  if (cancel) {
    Key('C', 0x2E, 3, LEFT_CTRL_PRESSED);
  } else {
    Right();
    Enter();
    Enter();
  }
  std::string output = child.Output();
  const int status = child.Wait();
  if (cancel) {
    Check(status == 130, "Ctrl+C cancels with status 130 (" + std::to_string(status) + ")");
    Check(output.empty(), "and writes nothing (" + output + ")");
  } else {
    Check(status == 0, "Enter, Enter chooses, status 0 (" + std::to_string(status) + ")");
    // Grey on black to start; Right is dark grey: foreground, background, attribute.
    Check(output == "8 0 8\n" || output == "8 0 8\r\n", "the choice on standard output: " + output);
  }
  const Modes after = Modes::Now();
  Check(after == before,
        "the console's modes as they were: " + after.Text() + " (before: " + before.Text() + ")");
  return gFailures;
}

// Ctrl+Break from outside, as the console sends it (Wine sends none: there
// the Ctrl+C event from outside, which is taken the same way).
void SendBreak() {
  if (!GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, 0)) {
    static bool told = false;
    if (!told) Check(true, "no Ctrl+Break event here: the Ctrl+C event instead");
    told = true;
    GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
  }
}

// An interrupt from outside: ignored while the chooser reads keys, it
// breaks a line being typed.
int Break(const std::string& program) {
  const Modes before = Modes::Now();
  Child child;
  Check(child.Start(program, false), "colordemo starts");
  Check(FirstScreen(), "the first screen comes");
  const int frame = Screen::Now().Frame();
  // To every process of the console, this one too (its handler ignores it).
  SendBreak();
  Right();
  Check(WaitFor([&] { return Screen::Now().Frame() == frame + 4; }),
        "after Ctrl+Break the chooser still runs and reads keys");
  Enter();
  Enter();
  Check(WaitFor([] { return Screen::Now().Has("Press a key"); }), "the result screen comes");
  Key(VK_SHIFT, 0x2A, 0, SHIFT_PRESSED);
  Check(WaitFor([] { return Screen::Now().Has("Make Another Color Selection?"); }),
        "the question comes");
  Type('y');
  Check(WaitFor([] { return Screen::Now().Has("Make Another Color Selection? y"); }),
        "the answer is typed");
  SendBreak();
  Check(WaitFor([] { return Screen::Now().Has("Break"); }), "Ctrl+Break breaks the line");
  Check(WaitFor([] { return Screen::Now().Has("Hit any key to return to system"); }),
        "and asks for a key to end");
  // Keys typed ahead of the message are dropped: a key again until it ends.
  WaitFor([&] {
    Type('k');
    return WaitForSingleObject(child.process.hProcess, 200) == WAIT_OBJECT_0;
  });
  const int status = child.Wait();
  Check(status == 0, "a key ends it with status 0 (" + std::to_string(status) + ")");
  const Modes after = Modes::Now();
  Check(after == before,
        "the console's modes as they were: " + after.Text() + " (before: " + before.Text() + ")");
  return gFailures;
}

BOOL WINAPI IgnoreControl(DWORD) {
  return TRUE;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr,
                 "usage: console_driver colordemo.exe demo|pick|pick-cancel|break report\n");
    return 2;
  }
  SetConsoleCtrlHandler(IgnoreControl, TRUE);
  gReport = std::fopen(argv[3], "w");
  if (!gReport) return 2;
  const std::string program = std::string("\"") + argv[1] + "\"";
  const std::string scenario = argv[2];
  int failures = 0;
  if (scenario == "demo") {
    failures = Demo(program);
  } else if (scenario == "pick") {
    failures = Pick(program, false);
  } else if (scenario == "pick-cancel") {
    failures = Pick(program, true);
  } else if (scenario == "break") {
    failures = Break(program);
  } else {
    std::fprintf(gReport, "console_driver: no scenario %s\n", scenario.c_str());
    return 2;
  }
  // The last line says the scenario ran to its end.
  std::fprintf(gReport, "end: %d failed\n", failures);
  std::fclose(gReport);
  return failures ? 1 : 0;
}
