/*
 * Splits a recorded call site and operation into the module and address pieces of the report, and
 * throws the two errors, numbers 5 and 9.
 */
#include "console/screen/fatal_error.h"

#include <cstdio>
#include <string_view>

namespace colordemo {

std::string FatalError::ModuleName() const {
  std::string_view path = site_.file ? site_.file : "unknown";
  if (auto slash = path.find_last_of('/'); slash != std::string_view::npos) {
    path.remove_prefix(slash + 1);
  }
  // The first dot ends the stem, so a.b.cpp reports as a.
  if (auto dot = path.find('.'); dot != std::string_view::npos) path = path.substr(0, dot);
  return std::string(path);
}

std::string FatalError::Address() const {
  char text[16];
  std::snprintf(text, sizeof text, "%04X:%04X", static_cast<unsigned>(site_.line) & 0xFFFFu,
                static_cast<unsigned>(operation_) & 0xFFFFu);
  return text;
}

void IllegalFunctionCall(Operation operation, CallSite site) {
  throw FatalError(5, "Illegal function call", operation, site);
}

void SubscriptOutOfRange(CallSite site) {
  throw FatalError(9, "Subscript out of range", Operation::kTableLookup, site);
}

}  // namespace colordemo
