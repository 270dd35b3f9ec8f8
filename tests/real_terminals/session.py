"""One run of the program in one terminal under one theme, and its checks.

The terminal runs wrapper.sh, which marks the grid, records the state before
and after the run (probe.py) and shows the palette after it; this side
watches the screen and sends real key events. Every wait is for something
on the screen or a file, with a generous deadline.
"""
import json
import os
import re
import signal
import time

from grid import INK, VGA, CalibrationError, Distance, Grid, Hex, Near
from xsession import StartError, WaitUntil

HERE = os.path.dirname(os.path.abspath(__file__))
PASS, FAIL, SKIP = "pass", "fail", "skip"
STRIP_ROW = 12  # where wrapper.sh shows the palette before the run
REPORT_CELL = (5, 8)  # inside sample 0 on 0: a cell in colour 0 while the chooser shows


def SampleCell(fg, bg):
    return 5 + 2 * bg, 7 + 4 * fg


def FrameTop(fg, bg):
    """A cell of the top line of the frame around sample fg on bg."""
    row, column = SampleCell(fg, bg)
    return row - 1, column + 1


class Run:
    def __init__(self, display, name, start, theme, binary, directory):
        self.display, self.name, self.start = display, name, start
        self.theme, self.binary, self.dir = theme, binary, directory
        self.results = {}  # check -> (verdict, detail)
        self.notes = {}

    def Check(self, check, ok, detail=""):
        self.results[check] = (PASS if ok else FAIL, detail)
        return ok

    def Skip(self, check, detail):
        self.results[check] = (SKIP, detail)

    def File(self, name):
        return os.path.join(self.dir, name)

    def Shot(self):
        return self.display.Screenshot(self.window)

    def Settled(self, timeout=3.0):
        """A screenshot once two in a row are the same (or the last at the deadline)."""
        last = self.Shot()
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            time.sleep(0.1)
            shot = self.Shot()
            if shot.data == last.data:
                return shot
            last = shot
        return last

    def ShowsWhen(self, predicate, timeout=15.0):
        """The first screenshot for which predicate(shot) holds, or None."""
        def Try():
            shot = self.Shot()
            return shot if predicate(shot) else None
        return WaitUntil(Try, timeout, interval=0.1)

    def Inked(self, shot, row, column, span=1):
        return self.grid.Ink(shot, row, column, span) >= 3

    def CursorSeen(self, shot, row, column):
        """Something drawn in an otherwise blank cell: a block fills it, an
        underline or bar marks it."""
        if self.Inked(shot, row, column):
            return True
        return Distance(self.grid.Background(shot, row, column),
                        self.grid.Background(shot, row, column + 1)) > INK

    # -- start -----------------------------------------------------------------
    def Launch(self):
        command = ["sh", os.path.join(HERE, "wrapper.sh"), self.dir, self.binary]
        argv, env = self.start(self.theme, self.dir, command)
        self.display.StartTerminal(argv, env)
        if not WaitUntil(lambda: os.path.exists(self.File("calibrate"))
                         or not self.display.TerminalAlive(), 60):
            raise StartError("the terminal did not run its command within 60 s")
        if not os.path.exists(self.File("calibrate")):
            raise StartError(f"the terminal exited with status {self.display.terminal.returncode}")
        with open(self.File("size")) as f:
            size = f.read().strip()
        if size != "25 80":
            raise StartError(f"the window has {size} rows and columns, not 25 80")
        self.window = WaitUntil(self.display.Window, 10)
        if not self.window:
            raise StartError("no window on the display")
        shot = self.Settled()
        try:
            self.grid = Grid.Measure(shot)
        except CalibrationError as e:
            self.display.SavePng(self.window, self.File("calibration.png"))
            raise StartError(f"cell grid not found: {e}")
        self.strip_before = [self.grid.Background(shot, STRIP_ROW, 1 + 2 * i, 2) for i in range(16)]
        # Key events go to the window under the pointer (there is no window
        # manager); weston draws the pointer, so it rests on a cell that stays blank.
        x, y = self.grid.Centre(18, 78)
        self.display.PointAt(self.window[0] + x, self.window[1] + y)
        open(self.File("calibrated"), "w").close()

    # -- the chooser -------------------------------------------------------------
    def AwaitChooser(self):
        shot = self.ShowsWhen(lambda s: self.Inked(s, 13, 46) and self.Inked(s, 24, 58, 15), 20)
        if not shot:
            return None
        return self.Settled()

    def CheckColours(self, shot, check):
        wrong = []
        for bg in range(8):
            for fg in range(16):
                row, column = SampleCell(fg, bg)
                got_bg, got_fg, _ = self.grid.Colours(shot, row, column, 3)
                if not Near(got_bg, VGA[bg]) or (fg != bg and not Near(got_fg, VGA[fg])):
                    wrong.append(f"{fg} on {bg}: {Hex(got_fg)} on {Hex(got_bg)}")
        detail = f"{128 - len(wrong)}/128 right" + (f", e.g. {wrong[0]}" if wrong else "")
        self.Check(check, not wrong, detail)

    def Walk(self):
        """Right, Right, Down moves the frame from 10 on 4 to 12 on 5."""
        self.display.Keys("Right", "Right", "Down")
        new, old = FrameTop(12, 5), FrameTop(10, 4)
        shot = self.ShowsWhen(lambda s: self.Inked(s, *new) and not self.Inked(s, *old), 10)
        return self.Check("walk", shot is not None, "frame from 10 on 4 to 12 on 5")

    def BlinkStage(self):
        """Enter frames the standard form; Right moves the frame to the blinking one."""
        self.display.Keys("Return")
        standard = self.ShowsWhen(lambda s: self.Inked(s, 21, 7) and not self.Inked(s, 21, 51), 10)
        self.display.Keys("Right")
        blinking = standard and self.ShowsWhen(
            lambda s: self.Inked(s, 21, 51) and not self.Inked(s, 21, 7), 10)
        return self.Check("blink", blinking is not None,
                          "frame on the standard form, then on the blinking one")

    def ResultAndQuestions(self):
        self.display.Keys("Return")
        result = self.ShowsWhen(lambda s: self.Inked(s, 1, 2, 20) and self.Inked(s, 3, 1, 14)
                                and not self.Inked(s, 13, 46), 10)
        if not result:
            return self.Check("result", False, "no result screen with 'Press a key...'")
        # The key that ends the wait is also the answer's first character.
        self.display.Keys("n")
        if not self.ShowsWhen(lambda s: self.Inked(s, 2, 1, 29) and self.Inked(s, 2, 31), 10):
            return self.Check("result", False, "no question with the answer 'n' after a key")
        # The answer cursor, right of the 'n', must be seen on the program's screen.
        cursor = WaitUntil(lambda: self.CursorSeen(self.Shot(), 2, 32), 3, interval=0.2)
        self.Check("answer cursor", bool(cursor), "cursor right of the answer")
        self.display.Keys("Return")
        ended = WaitUntil(lambda: os.path.exists(self.File("ended")), 20)
        status = self.ReadText("status")
        return self.Check("result", ended and status == "0", f"status {status}")

    def Terminate(self):
        pid = int(self.ReadText("pid"))
        os.kill(pid, signal.SIGTERM)
        if not WaitUntil(lambda: os.path.exists(self.File("ended")), 20):
            self.Check("ended", False, "no end within 20 s of SIGTERM")
            return False
        return True

    def ReadText(self, name):
        try:
            with open(self.File(name)) as f:
                return f.read().strip()
        except OSError:
            return None

    # -- the state after the end ---------------------------------------------------
    def CheckState(self, ending):
        before = json.load(open(self.File("before.json")))
        after = json.load(open(self.File("after.json")))
        self.Check("termios", self.ReadText("stty.before") == self.ReadText("stty.after"),
                   "stty -g before and after")

        cpr = re.search(r"\x1b\[(\d+);(\d+)R", after.get("cpr") or "")
        position = (int(cpr.group(1)), int(cpr.group(2))) if cpr else None
        want = (3, 1) if ending == "normal" else (25, 1)
        self.Check("prompt row", position == want, f"cursor at {position}, want {want}")

        shot = self.Settled()
        self.notes["report cell after"] = Hex(self.grid.Background(shot, *REPORT_CELL))
        row = position[0] if position else 25
        strip_after = [self.grid.Background(shot, row, 1 + 2 * i, 2) for i in range(16)]
        changed = [i for i in range(16) if not Near(strip_after[i], self.strip_before[i], 4)]
        palette_before, palette_after = Palette(before), Palette(after)
        if palette_before:
            changed += [f"#{i} {palette_before[i]} -> {palette_after.get(i)}"
                        for i in sorted(palette_before) if palette_after.get(i) != palette_before[i]]
        self.Check("palette", not changed,
                   ("entries answered and shown" if palette_before else "shown (no answers)")
                   + (f"; changed: {changed[:4]}" if changed else ""))

        visible = re.search(r"\x1b\[\?25;(\d)\$y", after.get("cursor_visible") or "")
        if visible and visible.group(1) in "1234":
            self.Check("cursor", visible.group(1) in "13", f"DECRQM 25 says {visible.group(1)}")
        else:
            seen = WaitUntil(lambda: self.CursorSeen(self.Shot(), row, 33), 3, interval=0.2)
            self.Check("cursor", bool(seen), "by pixel, right of the palette row")

        shape_before = before.get("cursor_shape") or ""
        if re.search(r"\x1bP1\$r", shape_before):
            self.Check("shape", after.get("cursor_shape") == shape_before,
                       f"{shape_before!r} -> {after.get('cursor_shape')!r}")
        else:
            self.Skip("shape", "no DECRQSS answer")

        flags_before = before.get("kitty_flags") or ""
        if re.search(r"\x1b\[\?\d+u", flags_before):
            self.Check("keyboard", after.get("kitty_flags") == flags_before,
                       f"{flags_before!r} -> {after.get('kitty_flags')!r}")
        else:
            self.Skip("keyboard", "no kitty keyboard protocol")

    # -- the whole run -------------------------------------------------------------
    def Go(self, ending):
        self.Launch()
        shot = self.AwaitChooser()
        if not self.Check("chooser", shot is not None, "the chooser's first screen"):
            self.display.SavePng(self.window, self.File("no-chooser.png"))
            return
        self.display.SavePng(self.window, self.File("chooser.png"))
        self.notes["report cell"] = Hex(self.grid.Background(shot, *REPORT_CELL))
        self.CheckColours(shot, "colours")
        if ending == "normal":
            if self.Walk() and self.BlinkStage():
                self.ResultAndQuestions()
            if not os.path.exists(self.File("ended")):
                self.display.SavePng(self.window, self.File("stuck.png"))
                self.Terminate()
        elif not self.Terminate():
            return
        if os.path.exists(self.File("after.json")) or WaitUntil(
                lambda: os.path.exists(self.File("after.json")), 10):
            self.CheckState(ending)
            self.display.SavePng(self.window, self.File("after.png"))


def Palette(replies):
    """ANSI index -> 'rrggbb' (8 bits a channel) from the OSC 4 answers."""
    found = {}
    for n, r, g, b in re.findall(r"\]4;(\d+);rgb:([0-9a-fA-F]+)/([0-9a-fA-F]+)/([0-9a-fA-F]+)",
                                 replies.get("palette") or ""):
        found[int(n)] = "".join(c[:2].rjust(2, c[0]).lower() for c in (r, g, b))
    return found
