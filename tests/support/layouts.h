// Screens the program must show, built from the layout tables rather than
// from the program's own drawing steps.
#pragma once

#include <string_view>

#include "console/screen/screen.h"

namespace colordemo::test_support {

// The screen as it stands when the first key is awaited, built from the
// layout table rather than from the chooser's own steps.
inline Screen FirstKeyScreen() {
  Screen s;
  auto put = [&s](int row, int column, std::string_view text, int fg, int bg, bool blink = false) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      s.Set(row, column + static_cast<int>(i),
            Cell{static_cast<std::uint8_t>(text[i]), static_cast<std::uint8_t>(fg),
                 static_cast<std::uint8_t>(bg), blink, false});
    }
  };
  put(1, 24, " TAMBORIX Color Selection Demo ", 4, 3);
  put(3, 30, " Screen Text Colors ", 10, 4);
  for (int b = 0; b < 8; ++b) {
    for (int f = 0; f < 16; ++f) put(5 + 2 * b, 7 + 4 * f, "Txt", f, b);
  }
  put(12, 46, "\xd5\xcd\xcd\xcd\xb8", 7, 0);
  put(13, 46, "\xb3", 7, 0);
  put(13, 50, "\xb3", 7, 0);
  put(14, 46, "\xd4\xcd\xcd\xcd\xbe", 7, 0);
  put(22, 7, "> ", 10, 0);
  put(22, 9, " Standard Text ", 10, 4);
  put(22, 24, " <", 10, 0);
  put(22, 29, "Fgnd:", 10, 0);
  put(22, 35, " 10", 1, 7);
  put(22, 40, "Bgnd:", 10, 0);
  put(22, 46, " 4", 1, 7);
  put(22, 51, "> ", 10, 0);
  put(22, 53, " Blinking Text ", 10, 4, true);
  put(22, 68, " <", 10, 0);
  put(24, 4, " Crsr Up Dn Rt Lt PgUp PgDn  Tab ShTab  Home End ", 15, 5);
  put(24, 53, " Esc ", 10, 4);
  put(24, 58, " ENTER Selects ", 1, 2);
  return s;
}

}  // namespace colordemo::test_support
