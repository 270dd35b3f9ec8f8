"""One run of the program in one terminal under one theme, and its checks.

The terminal runs wrapper.sh, which marks the grid, records the state before
and after the run (probe.py) and shows the palette after it; this side
watches the screen and sends real key events. Every wait is for something
on the screen or a file, with a generous deadline.
"""
import os
import signal
import time

from grid import INK, VGA, VGA_IN_256, Distance, Hex, Near
from screen import AwaitGrid, Settled
from state import StateChecks
from xsession import StartError, WaitUntil

HERE = os.path.dirname(os.path.abspath(__file__))
PASS, FAIL, SKIP = "pass", "fail", "skip"
STRIP_ROW = 12  # where wrapper.sh shows the palette before the run
REPORT_CELL = (5, 8)  # inside sample 0 on 0: a cell in colour 0 while the chooser shows
BLINKING_SAMPLE = (22, 54, 12)  # inside "Blinking Text": row, column, cells
BLINK_SAMPLING = 2.5  # seconds of screenshots: five halves of the blink


def SampleCell(fg, bg):
    return 5 + 2 * bg, 7 + 4 * fg


def FrameTop(fg, bg):
    """A cell of the top line of the frame around sample fg on bg."""
    row, column = SampleCell(fg, bg)
    return row - 1, column + 1


class Run:
    REPORT_CELL = REPORT_CELL

    def __init__(self, display, start, theme, binary, directory, no_click=None, fit=False,
                 colours256=False):
        """`no_click` says why a click is not checked, or is None to check it;
        `fit`: the window is resized to 80 x 25 cells from here; `colours256`:
        the PC colours can only be drawn as the nearest fixed 256-colour ones."""
        self.display, self.start, self.fit = display, start, fit
        self.pc = VGA_IN_256 if colours256 else VGA
        self.theme, self.binary, self.dir = theme, binary, directory
        self.no_click = no_click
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

    def Settled(self):
        return Settled(self.display, self.window)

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
        if self.fit:
            self.Fit()
        if not WaitUntil(lambda: os.path.exists(self.File("calibrate"))
                         or not self.display.TerminalAlive(), 60):
            raise StartError("the terminal did not run its command within 60 s")
        if not os.path.exists(self.File("calibrate")):
            raise StartError(f"the terminal exited with status {self.display.terminal.returncode}")
        with open(self.File("size")) as f:
            size = f.read().strip()
        if size != "25 80":
            raise StartError(f"the window has {size} rows and columns, not 25 80")
        if os.path.exists(self.File("unready")):
            raise StartError("its REALTERM_READY test did not pass within 30 s")
        self.window, shot, self.grid = AwaitGrid(self.display, self.File("calibration.png"))
        self.strip_before = [self.grid.Background(shot, STRIP_ROW, 1 + 2 * i, 2) for i in range(16)]
        self.Rest()
        open(self.File("calibrated"), "w").close()

    def Fit(self):
        """Resizes the window by the cells it is short or over, from the size
        wrapper.sh reads, until it is 80 x 25 (a margin makes one step short)."""
        def Cells():
            text = self.ReadText("size.now")
            cells = tuple(int(n) for n in (text or "").split())
            return cells if len(cells) == 2 and min(cells) > 0 else None
        for _ in range(6):
            cells = WaitUntil(Cells, 30)
            box = WaitUntil(self.display.Window, 10)
            if not cells or not box or cells == (25, 80) or os.path.exists(self.File("size")):
                return
            rows, columns = cells
            width = box[2] + round((80 - columns) * box[2] / columns)
            height = box[3] + round((25 - rows) * box[3] / rows)
            self.display.Resize(width, height)
            WaitUntil(lambda: Cells() != cells, 5)

    def Rest(self):
        """Key events go to the window under the pointer (there is no window
        manager); weston draws the pointer, so it rests on a cell that stays blank."""
        x, y = self.grid.Centre(18, 78)
        self.display.PointAt(self.window[0] + x, self.window[1] + y)

    # -- the chooser -------------------------------------------------------------
    def AwaitChooser(self):
        shot = self.ShowsWhen(lambda s: self.Inked(s, 13, 46) and self.Inked(s, 24, 58, 15), 20)
        if not shot:
            return None
        return self.Settled()

    def WrongColours(self, shot):
        wrong = []
        for bg in range(8):
            for fg in range(16):
                row, column = SampleCell(fg, bg)
                got_bg, got_fg, _ = self.grid.Colours(shot, row, column, 3)
                if not Near(got_bg, self.pc[bg]) or (fg != bg and not Near(got_fg, self.pc[fg])):
                    wrong.append(f"{fg} on {bg}: {Hex(got_fg)} on {Hex(got_bg)}")
        return wrong

    def CheckColours(self, shot, check):
        """The colours as they settle: where the attributes request goes
        unanswered, the program changes them once the answers' time is up."""
        wrong = self.WrongColours(shot)
        if wrong:
            later = self.ShowsWhen(lambda s: not self.WrongColours(s), 3)
            wrong = self.WrongColours(later) if later else wrong
            shot = later or shot
        detail = f"{128 - len(wrong)}/128 right" + (f", e.g. {wrong[0]}" if wrong else "")
        self.Check(check, not wrong, detail)
        return shot

    def CheckBlanks(self, shot):
        """Rows the chooser only erases show PC black: an erase in the
        colours set (a terminal with no back-colour erase shows its own)."""
        wrong = [f"row {row} on {Hex(self.grid.Background(shot, row, 1, 80))}"
                 for row in (2, 4) if not Near(self.grid.Background(shot, row, 1, 80), self.pc[0])]
        self.Check("blank cells", not wrong, "rows 2 and 4" + (f": {', '.join(wrong)}" if wrong
                                                               else ""))

    def Click(self):
        """A left click on sample 3 on 2 moves the frame there from 10 on 4."""
        if self.no_click:
            return self.Skip("click", self.no_click)
        row, column = SampleCell(3, 2)
        x, y = self.grid.Centre(row, column + 1)
        self.display.Click(self.window[0] + x, self.window[1] + y)
        new, old = FrameTop(3, 2), FrameTop(10, 4)
        shot = self.ShowsWhen(lambda s: self.Inked(s, *new) and not self.Inked(s, *old), 10)
        self.Rest()
        if shot:
            return self.Check("click", True, "frame from 10 on 4 to 3 on 2")
        stayed = self.Inked(self.Shot(), *old)
        where = "on 10 on 4 (are clicks taken?)" if stayed else "neither there nor on 10 on 4"
        self.Check("click", False, f"a left click on sample 3 on 2 left the frame {where}")

    def Walk(self):
        """Right, Right, Down moves the frame from 10 on 4 to 12 on 5."""
        self.display.Keys("Right", "Right", "Down")
        new, old = FrameTop(12, 5), FrameTop(10, 4)
        shot = self.ShowsWhen(lambda s: self.Inked(s, *new) and not self.Inked(s, *old), 10)
        return self.Check("walk", shot is not None, "frame from 10 on 4 to 12 on 5")

    def BlinkStage(self):
        """Enter frames the standard form; Right moves the frame to the blinking one
        (row 21 holds the frames' top lines)."""
        self.display.Keys("Return")
        standard = self.ShowsWhen(lambda s: self.Inked(s, 21, 7) and not self.Inked(s, 21, 51), 10)
        self.display.Keys("Right")
        blinking = standard and self.ShowsWhen(
            lambda s: self.Inked(s, 21, 51) and not self.Inked(s, 21, 7), 10)
        if not blinking:
            return self.Check("blink", False, "frame on the standard form, then on the blinking one")
        self.chosen = self.grid.Background(self.Settled(), *BLINKING_SAMPLE)
        # The sample must be seen to blink: its text in some screenshots and
        # not in others.
        inked = blank = 0
        end = time.monotonic() + BLINK_SAMPLING
        while time.monotonic() < end:
            if self.Inked(self.Shot(), *BLINKING_SAMPLE):
                inked += 1
            else:
                blank += 1
        self.Check("blink", inked > 0 and blank > 0,
                   f"frames on both forms; the blinking sample inked in {inked} of "
                   f"{inked + blank} screenshots in {BLINK_SAMPLING:g} s")
        return True

    def ResultShown(self, shot):
        """Both lines of the result (blinking: seen by their background) on an
        otherwise blank screen."""
        line, press, blank = (self.grid.Background(shot, *cells)
                              for cells in ((1, 2, 20), (3, 1, 14), (13, 30, 30)))
        return (Near(line, press) and Distance(line, blank) > INK
                and self.grid.Ink(shot, 13, 30, 30) < 3)

    def ResultAndQuestions(self):
        """The result line on the background the chooser showed for the chosen
        form, 'Press a key...', then the first question."""
        self.display.Keys("Return")
        result = self.ShowsWhen(self.ResultShown, 10)
        if not result:
            return self.Check("result", False, "no result screen with 'Press a key...'")
        self.display.SavePng(self.window, self.File("result.png"))
        line = self.grid.Background(result, 1, 2, 20)
        if not Near(line, self.chosen):
            return self.Check("result", False, f"result line on {Hex(line)}, the chosen form "
                              f"on {Hex(self.chosen)}")
        # The key that ends the wait is also the answer's first character.
        self.display.Keys("n")
        if not self.ShowsWhen(lambda s: self.Inked(s, 2, 1, 29) and self.Inked(s, 2, 31), 10):
            return self.Check("result", False, "no question with the answer 'n' after a key")
        # The answer cursor, right of the 'n', must be seen on the program's screen.
        cursor = WaitUntil(lambda: self.CursorSeen(self.Shot(), 2, 32), 3, interval=0.2)
        self.Check("answer cursor", bool(cursor), "cursor right of the answer")
        if not cursor:
            self.display.SavePng(self.window, self.File("question.png"))
        # Released once the program has ended, as a person's finger would be: a
        # release it left for the terminal to report under its keyboard flags
        # would reach the shell in some runs and not in others.
        self.display.Press("Return")
        WaitUntil(lambda: self.ReadText("status"), 20)
        self.display.Release("Return")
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

    # -- the whole run -------------------------------------------------------------
    def Go(self, ending):
        self.Launch()
        shot = self.AwaitChooser()
        if not self.Check("chooser", shot is not None, "the chooser's first screen"):
            self.display.SavePng(self.window, self.File("no-chooser.png"))
            return
        self.display.SavePng(self.window, self.File("chooser.png"))
        self.notes["report cell"] = Hex(self.grid.Background(shot, *REPORT_CELL))
        self.CheckBlanks(self.CheckColours(shot, "colours"))
        if ending == "normal":
            if self.Walk() and self.BlinkStage():
                self.ResultAndQuestions()
            if not os.path.exists(self.File("ended")):
                self.display.SavePng(self.window, self.File("stuck.png"))
                self.Terminate()
        else:
            self.Click()
            if not self.Terminate():
                return
        if WaitUntil(lambda: os.path.exists(self.File("after.json")), 10):
            StateChecks(self, ending).All()
            self.display.SavePng(self.window, self.File("after.png"))

