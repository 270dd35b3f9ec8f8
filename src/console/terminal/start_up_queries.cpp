#include "console/terminal/start_up_queries.h"

#include "console/sequences/queries.h"
#include "console/terminal/cursor.h"
#include "console/terminal/palette.h"

namespace colordemo {

std::string StartUpQueries(bool linuxConsole, std::string_view colourCheck) {
  std::string queries(kCursorPositionQuery);
  queries += kKeyboardFlagsQuery;
  if (!linuxConsole) {
    queries += kCursorShapeQuery;
    queries += kTerminalNameQuery;  // how to read the shape's answer
    AppendPaletteQueries(queries);
    AppendCursorColourQueries(queries);
  }
  queries += DecModeQuery(DecMode::kSynchronizedOutput);
  queries += colourCheck;
  queries += kPrimaryAttributesQuery;
  return queries;
}

}  // namespace colordemo
