// The key map: which terminal sequence is which PC key code. One table for
// every family of sequences; keys.cpp parses the bytes and makes the
// keystroke, this names the key.
#pragma once

#include "console/input/key_codes.h"

namespace colordemo::key_table {

// xterm's modifier bits: its modifier parameter less one.
enum Modifier { kShift = 1, kAlt = 2, kCtrl = 4, kMeta = 8 };

using key_codes::Ext;

// A key's code: a character code 0-255, Ext(n) for extended code n, or one
// of these.
enum Code : int {
  kNone = -1,      // no PC code: a key press with an empty key string
  kBreak = -2,     // Ctrl+Break
  kModifier = -3,  // a modifier or lock key alone
  kText = -4,      // the character the key typed (the caller knows it)
  kReply = -5,     // a terminal's answer, not a key
};

// A key's codes plain and with Shift, Ctrl or Alt.
struct Codes {
  int plain, shift, ctrl, alt;
};

enum class Introducer : unsigned char {
  kCsi,            // ESC [ number ; modifiers final (ESC c looks up CSI c u)
  kSs3,            // ESC O modifiers final
  kCsiOrSs3,       // either: cursor keys in normal and in application mode
  kLinuxFunction,  // ESC [ [ final
};

constexpr int kAnyNumber = -1;  // the row takes any number: the sequence has none

struct Row {
  Introducer introducer;
  int first, last;  // key number or code point range, or kAnyNumber
  char final;
  Codes codes;  // those of `first`; through a range, codes that are keys step with the number
  int forced;   // modifiers the sequence stands for
};

struct Match {
  const Row* row = nullptr;  // none: the table has no such key
  int forced = 0;            // the row's forced modifiers and those of the final byte

  // The code of key `number` of the row with `modifiers`.
  int Code(int number, int modifiers) const;
};

// The row for a sequence. rxvt's modifier finals ($ ^ @) find the rows of ~.
Match Find(Introducer introducer, int number, char final);

// The PC applies one modifier to a combination: Alt before Ctrl before Shift.
int Select(const Codes& codes, int modifiers);

}  // namespace colordemo::key_table
