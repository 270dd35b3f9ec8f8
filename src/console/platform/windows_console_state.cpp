/*
 * Records the state of a Windows console and puts it back. FindConsole takes the snapshot, which
 * has to happen before anything is changed, and GiveBackConsole applies it. What could not be read
 * is marked as unknown in the snapshot and skipped on the way back. SetColourTable serves the
 * giving back and also changes of palette while the program runs.
 */
#include "console/platform/windows_console_state.h"

namespace colordemo::windows {
namespace {

std::optional<DWORD> ModeOf(HANDLE handle) {
  DWORD mode = 0;
  if (handle == INVALID_HANDLE_VALUE || handle == nullptr || !GetConsoleMode(handle, &mode)) {
    return std::nullopt;
  }
  return mode;
}

}  // namespace

FoundConsole FindConsole(HANDLE in, HANDLE out) {
  FoundConsole found;
  found.in = in;
  found.out = out;
  found.inMode = ModeOf(in);
  found.outMode = ModeOf(out);
  // Both code page calls return 0 on failure, which GiveBackConsole takes as unknown.
  found.inputCodePage = GetConsoleCP();
  found.outputCodePage = GetConsoleOutputCP();
  if (found.outMode) {
    // If this fails, dwSize stays 0 and the cursor is not restored; a real size is 1 to 100.
    GetConsoleCursorInfo(out, &found.cursor);
    CONSOLE_SCREEN_BUFFER_INFOEX info{};
    info.cbSize = sizeof info;
    if (GetConsoleScreenBufferInfoEx(out, &info)) {
      found.attributes = info.wAttributes;
      for (int i = 0; i < 16; ++i) found.colourTable[i] = info.ColorTable[i];
      found.colourTableKnown = true;
    }
  }
  return found;
}

bool SetColourTable(HANDLE out, const std::array<COLORREF, 16>& table) {
  CONSOLE_SCREEN_BUFFER_INFOEX info{};
  info.cbSize = sizeof info;
  // The set call replaces the whole structure, so the current values are read first and only the
  // colours changed.
  if (!GetConsoleScreenBufferInfoEx(out, &info)) return false;
  bool same = true;
  for (int i = 0; i < 16; ++i) same = same && info.ColorTable[i] == table[i];
  if (same) return true;
  for (int i = 0; i < 16; ++i) info.ColorTable[i] = table[i];
  // The window comes back one smaller in each direction than it is set.
  ++info.srWindow.Right;
  ++info.srWindow.Bottom;
  return SetConsoleScreenBufferInfoEx(out, &info) != 0;
}

void GiveBackConsole(const FoundConsole& found) {
  if (found.inMode) SetConsoleMode(found.in, *found.inMode);
  if (found.outMode) {
    // The found buffer goes on view first, in case another one is showing.
    SetConsoleActiveScreenBuffer(found.out);
    SetConsoleMode(found.out, *found.outMode);
    SetConsoleTextAttribute(found.out, found.attributes);
    if (found.cursor.dwSize != 0) SetConsoleCursorInfo(found.out, &found.cursor);
    if (found.colourTableKnown) SetColourTable(found.out, found.colourTable);
  }
  if (found.inputCodePage != 0 && GetConsoleCP() != found.inputCodePage) {
    SetConsoleCP(found.inputCodePage);
  }
  if (found.outputCodePage != 0 && GetConsoleOutputCP() != found.outputCodePage) {
    SetConsoleOutputCP(found.outputCodePage);
  }
}

}  // namespace colordemo::windows
