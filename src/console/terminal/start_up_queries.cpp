/*
 * Builds the start-up queries as one string in a fixed order and counts the attributes requests in
 * such strings, so that replies can be matched by number to the queries before them.
 */
#include "console/terminal/start_up_queries.h"

#include "console/sequences/queries.h"
#include "console/terminal/cursor.h"
#include "console/terminal/palette.h"

namespace colordemo {

std::string StartUpQueries(const TerminalInfo& info, std::string_view colourCheck,
                           bool pairedPalette) {
  std::string queries(kCursorPositionQuery);
  queries += kKeyboardFlagsQuery;
  if (info.linuxConsole && !info.consoleDefaultPalette) {
    queries += kTerminalNameQuery;
    queries += kSecondaryAttributesQuery;
  }
  if (!info.linuxConsole) {
    queries += kCursorShapeQuery;
    queries += kTerminalNameQuery;  // how to read the shape's answer
    if (info.takesOsc) {
      AppendPaletteQueries(queries, pairedPalette);
      AppendCursorColourQueries(queries);
    }
  }
  queries += DecModeQuery(DecMode::kSynchronizedOutput);
  // Its answer parts the reports of the user's colours from the read-back's.
  if (!colourCheck.empty()) queries += kPrimaryAttributesQuery;
  queries += colourCheck;
  queries += kPrimaryAttributesQuery;
  return queries;
}

int ReadBackAfter(std::string_view queries, std::string_view colourCheck) {
  // The 1 is the closing request. With paired palette queries on both sides the total is 16 + 1 +
  // 16 + 1 = 34, the check holds 16 of them, and 34 - 16 - 1 = 17 go ahead of the read-back.
  return AttributesRequests(queries) - AttributesRequests(colourCheck) - 1;
}

int AttributesRequests(std::string_view queries) {
  int n = 0;
  for (auto at = queries.find(kPrimaryAttributesQuery); at != std::string_view::npos;
       at = queries.find(kPrimaryAttributesQuery, at + 1)) {
    ++n;
  }
  return n;
}

}  // namespace colordemo
