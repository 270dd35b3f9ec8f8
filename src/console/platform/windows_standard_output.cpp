// Standard output on Windows: a console takes the text as UTF-16, a pipe or
// a file the bytes as they are.
#include <string>
#include <vector>

#include "console/platform/windows_console_state.h"
#include "console/terminal/standard_output.h"

namespace colordemo {
namespace {

HANDLE Output() {
  return GetStdHandle(STD_OUTPUT_HANDLE);
}

// GetConsoleMode succeeds only on console handles, so a pipe or a file is told apart by its
// failure. The handle is null when the process has no standard output.
bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle != INVALID_HANDLE_VALUE && handle != nullptr && GetConsoleMode(handle, &mode);
}

std::string Reason(DWORD error) {
  return "system error " + std::to_string(error);
}

}  // namespace

bool StandardOutputIsTerminal() {
  return IsConsole(Output());
}

std::optional<std::string> StandardOutputRefuses() {
  const HANDLE out = Output();
  if (out == INVALID_HANDLE_VALUE || out == nullptr) return "standard output is closed";
  return std::nullopt;
}

std::optional<std::string> WriteStandardOutput(std::string_view text) {
  const HANDLE out = Output();
  if (out == INVALID_HANDLE_VALUE || out == nullptr) return "standard output is closed";
  // MultiByteToWideChar treats a length of 0 as an error, so empty text counts as written before
  // any conversion.
  if (text.empty()) return std::nullopt;
  if (IsConsole(out)) {
    // The first call only measures, in UTF-16 units: a four-byte UTF-8 character needs two. As the
    // length is passed explicitly, no terminating zero is added.
    const int length =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::vector<wchar_t> wide(static_cast<std::size_t>(length));
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                        length);
    std::size_t done = 0;
    // WriteConsoleW may take less than it is offered, so the rest is offered again. A call that
    // takes nothing counts as a failure, or the loop would never end.
    while (done < wide.size()) {
      DWORD written = 0;
      if (!WriteConsoleW(out, wide.data() + done, static_cast<DWORD>(wide.size() - done), &written,
                         nullptr) ||
          written == 0) {
        return Reason(GetLastError());
      }
      done += written;
    }
    return std::nullopt;
  }
  // The same rule for a pipe or a file, counted in bytes.
  while (!text.empty()) {
    DWORD written = 0;
    if (!WriteFile(out, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) ||
        written == 0) {
      return Reason(GetLastError());
    }
    text.remove_prefix(written);
  }
  return std::nullopt;
}

// The console's cells take no terminal sequences: there is nothing to
// write them to.
void WriteToControllingTerminal(std::string_view) {}

}  // namespace colordemo
