// The terminal as the console holds it, from take-over to hand-back: sets
// its modes and gives the signal path their undo, draws the screen model
// one frame at a time, draws everything again after a resize or a resume,
// and puts the terminal back as it was found.
#pragma once

#include <string>

#include "console/capabilities.h"
#include "console/render.h"
#include "console/screen.h"
#include "console/terminal.h"
#include "console/terminal_modes.h"

namespace colordemo {

class TerminalSession {
 public:
  explicit TerminalSession(Terminal& terminal);

  const TerminalInfo& Info() const { return info_; }

  // Switches the modes on; the screen takes the terminal as found, with the
  // cursor where the terminal reported it.
  void TakeOver(const Capabilities& capabilities, Screen& screen);
  // What the terminal shows is unknown: the next frame draws everything.
  void RequestRepaint() { repaintPending_ = true; }
  // Sends what changed since the last frame in one write.
  void Present(const Screen& screen, bool bell);
  // Mouse reports on or off, from the next frame on.
  void ReportMouse(bool on) { mouseWanted_ = on; }
  // The modes back as found; the last screen stays on view.
  void HandBack(const Screen& screen);

 private:
  static bool TooSmall(const TerminalInfo& info);
  void Repaint(std::string& out);
  void RegisterShapeRestore();

  Terminal& terminal_;
  TerminalInfo info_;
  Capabilities capabilities_;
  TerminalModes modes_;
  RenderOptions renderOptions_;
  Display display_;
  std::string frame_;  // kept between frames: no allocation per key
  bool repaintPending_ = false;
  bool tooSmall_ = false;
  bool shapeRestored_ = false;
  bool mouseWanted_ = false;
};

}  // namespace colordemo
