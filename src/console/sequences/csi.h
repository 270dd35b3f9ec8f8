// The control sequences the console sends to draw and to set the terminal
// up: cursor motion, erasing, scrolling, the cursor's shape, the keyboard.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace colordemo {

// ESC, '[' and the final byte of a control sequence.
inline constexpr std::size_t kCsiOverhead = 3;

// Final bytes of the CSI n forms, whose parameter counts cells or rows.
inline constexpr char kCursorUp = 'A';
inline constexpr char kCursorDown = 'B';
inline constexpr char kCursorForward = 'C';
inline constexpr char kCursorBack = 'D';
inline constexpr char kCursorColumn = 'G';
inline constexpr char kScrollUp = 'S';
inline constexpr char kDeleteCharacters = 'P';
inline constexpr char kInsertCharacters = '@';
inline constexpr char kEraseCharacters = 'X';

// CSI n final, where n = 1 is left out.
std::size_t CsiLength(int n);
std::string Csi(int n, char final);

// CUP, with row and column 1 left out.
std::size_t CursorPositionLength(int row, int column);
std::string CursorPosition(int row, int column);
// CUP with both parameters written out.
std::string CursorPositionInFull(int row, int column);
inline constexpr std::string_view kCursorHome = "\x1b[H";

inline constexpr std::string_view kEraseScreen = "\x1b[2J";
inline constexpr std::string_view kEraseToEndOfLine = "\x1b[K";
inline constexpr std::string_view kEraseBelow = "\x1b[J";
// The cursor's row, then everything above it: with the row erased first, the
// whole screen from its top to the cursor's row.
inline constexpr std::string_view kEraseLine = "\x1b[2K";
inline constexpr std::string_view kEraseAbove = "\x1b[1J";

// DECSC and DECRC: the cursor's place (and pen) kept, and brought back.
inline constexpr std::string_view kSaveCursor =
    "\x1b"
    "7";
inline constexpr std::string_view kRestoreCursor =
    "\x1b"
    "8";

// DECSTBM: only rows top-bottom scroll. Sends the cursor home.
std::string ScrollRegion(int top, int bottom);
inline constexpr std::string_view kResetScrollRegion = "\x1b[r";

// DECSCUSR: CSI Ps SP q. 0 is the terminal's own shape or a blinking block.
inline constexpr int kShapeDefault = 0;
inline constexpr int kShapeBlinkingBlock = 1;
inline constexpr int kShapeSteadyBlock = 2;
inline constexpr int kShapeSteadyUnderline = 4;
std::string CursorShape(int shape);
// The shape as the terminal reported it: its digits, sent back as they came.
std::string CursorShapeAsReported(std::string_view shape);

// The Linux console's cursor size instead: CSI ? n c.
inline constexpr int kLinuxCursorDefault = 0;
inline constexpr int kLinuxCursorUnderline = 2;
inline constexpr int kLinuxCursorLowerHalf = 4;
std::string LinuxCursor(int size);

// The kitty keyboard protocol: flags pushed onto the terminal's stack, and
// popped off again.
std::string PushKeyboardFlags(int flags);
inline constexpr std::string_view kPopKeyboardFlags = "\x1b[<u";
// Ctrl+C as the protocol reports a press of it: key 99 ('c'), Ctrl.
inline constexpr std::string_view kKittyCtrlC = "\x1b[99;5u";

}  // namespace colordemo
