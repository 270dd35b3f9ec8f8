// The program's fatal errors: raised by console operations on a bad argument,
// reported and turned into the end of the program by the console's run loop.
#pragma once

#include <stdexcept>
#include <string>

#include "console/screen/requires_cxx20.h"  // first: says so below C++20

namespace colordemo {

// Where a console operation was called from. The fatal-error report shows it
// as the module (source file stem) and an address (line:operation, in hex).
struct CallSite {
  const char* file;
  int line;

  static constexpr CallSite Here(const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
    return {file, line};
  }
};

// Codes for the second half of the reported address: which operation failed.
enum class Operation : int {
  kSetTextMode = 1,
  kClearScreen,
  kSetColor,
  kLocate,
  kPutText,
  kPutLine,
  kPutNumber,
  kChr,
  kBlanks,
  kRepeat,
  kJoin,
  kTableLookup,
};

class FatalError : public std::runtime_error {
 public:
  FatalError(int number, const char* message, Operation operation, CallSite site)
      : std::runtime_error(message), number_(number), operation_(operation), site_(site) {}

  int Number() const { return number_; }
  Operation FailedOperation() const { return operation_; }
  CallSite Site() const { return site_; }

  // "module NAME at address LLLL:OOOO" pieces.
  std::string ModuleName() const;
  std::string Address() const;

 private:
  int number_;
  Operation operation_;
  CallSite site_;
};

[[noreturn]] void IllegalFunctionCall(Operation operation, CallSite site);
[[noreturn]] void SubscriptOutOfRange(CallSite site);

}  // namespace colordemo
