"""The checks on the terminal's state after the program has ended, from the
replies probe.py recorded before and after the run and from a screenshot."""
import json
import re

from grid import Hex, Near
from xsession import WaitUntil

STRIP_COLUMNS = 32  # wrapper.sh's palette strip: 16 blocks of two cells


def Reply(pattern, text):
    match = re.search(pattern, text or "")
    return match.groups() if match else None


def Palette(replies):
    """ANSI index -> 'rrggbb' (8 bits a channel) from the OSC 4 answers."""
    found = {}
    for n, r, g, b in re.findall(r"\]4;(\d+);rgb:([0-9a-fA-F]+)/([0-9a-fA-F]+)/([0-9a-fA-F]+)",
                                 replies.get("palette") or ""):
        found[int(n)] = "".join(c[:2].rjust(2, c[0]).lower() for c in (r, g, b))
    return found


def Dynamic(replies, name, number):
    """The colour an OSC 10, 11 or 12 query answered, as its rgb: text."""
    got = Reply(rf"\]{number};(rgb:[0-9a-fA-F/]+)", replies.get(name))
    return got[0].lower() if got else None


class StateChecks:
    def __init__(self, run, ending):
        self.run, self.ending = run, ending
        with open(run.File("before.json")) as f:
            self.before = json.load(f)
        with open(run.File("after.json")) as f:
            self.after = json.load(f)

    def All(self):
        run = self.run
        run.Check("termios", run.ReadText("stty.before") == run.ReadText("stty.after"),
                  "stty -g before and after")
        shot = WaitUntil(self.StripShown, 10, interval=0.2) or run.Settled()
        run.notes["report cell after"] = Hex(run.grid.Background(shot, *run.REPORT_CELL))
        row = self.PromptRow(shot)
        self.BottomRows(shot, row)
        self.Palette(shot, row)
        self.DynamicColours()
        self.Cursor(row)
        self.SameReply("shape", "cursor_shape", r"\x1bP1\$r", "no DECRQSS answer")
        self.SameReply("keyboard", "kitty_flags", r"\x1b\[\?\d+u", "no kitty keyboard protocol")
        self.SameReply("sync", "synchronized", r"\x1b\[\?2026;[1-4]\$y", "no DECRQM 2026 answer")

    def StripShown(self):
        """A still screenshot with the palette strip drawn: 16 blocks without
        glyphs in them, most of them in colours of their own."""
        shot = self.run.Settled()
        row = self.Position()[0] if self.Position() else 25
        blocks = [self.run.grid.Colours(shot, row, 1 + 2 * i, 2) for i in range(16)]
        plain = all(ink < 3 for _, _, ink in blocks)
        return shot if plain and len({bg for bg, _, _ in blocks}) >= 8 else None

    def Position(self):
        cpr = Reply(r"\x1b\[(\d+);(\d+)R", self.after.get("cpr"))
        if not cpr:
            return None
        # dvtm counts from 0: a 0 says so.
        row, column = int(cpr[0]), int(cpr[1])
        from_zero = 1 if 0 in (row, column) else 0
        return row + from_zero, column + from_zero

    def PromptRow(self, shot):
        """The prompt's place: column 1 of the row below the program's last
        output (the chooser keeps row 25 free), on a row with nothing of the
        program's on it. Returns the row the palette strip was drawn on."""
        position = self.Position()
        want = (3, 1) if self.ending == "normal" else (25, 1)
        row = position[0] if position else 25
        left = self.run.grid.Ink(shot, row, STRIP_COLUMNS + 2, 80 - STRIP_COLUMNS - 1)
        unasked = self.after.get("unasked")
        self.run.Check("prompt row", position == want and left < 3 and not unasked,
                       f"cursor at {position}, want {want}"
                       + (f"; the row holds {left} drawn pixels" if left >= 3 else "")
                       + (f"; the shell got {unasked!r} from the terminal" if unasked else ""))
        return row

    def BottomRows(self, shot, row):
        """The prompt's row and those below it in the theme's background, right
        of the strip and the cursor: what the shell's next lines are drawn on."""
        grid = self.run.grid
        found = {r: grid.Background(shot, r, STRIP_COLUMNS + 3, 80 - STRIP_COLUMNS - 2)
                 for r in range(row, 26)}
        wrong = [f"row {r} on {Hex(c)}" for r, c in found.items() if not Near(c, grid.background)]
        self.run.Check("bottom rows", not wrong, f"rows {row}-25 on {Hex(grid.background)}"
                       + (f"; {', '.join(wrong[:2])}" if wrong else ""))

    def Palette(self, shot, row):
        """The 16 entries by pixel (the strip wrapper.sh draws before and after)
        and by their OSC 4 answers, colour 1 set at run time included."""
        run = self.run
        strip_after = [run.grid.Background(shot, row, 1 + 2 * i, 2) for i in range(16)]
        changed = [f"{i}: {Hex(run.strip_before[i])} -> {Hex(strip_after[i])}"
                   for i in range(16) if not Near(strip_after[i], run.strip_before[i], 4)]
        before, after = Palette(self.before), Palette(self.after)
        changed += [f"#{i} {before[i]} -> {after.get(i)}"
                    for i in sorted(before) if after.get(i) != before[i]]
        run.Check("palette", not changed,
                  ("entries answered and shown" if before else "shown (no answers)")
                  + (f"; changed: {', '.join(changed[:3])}" if changed else ""))

    def DynamicColours(self):
        """Foreground, background and cursor colour (OSC 10, 11, 12) as before."""
        names = (("foreground", 10), ("background", 11), ("cursor_colour", 12))
        answered = [(n, k) for n, k in names if Dynamic(self.before, n, k)]
        if not answered:
            return self.run.Skip("fg/bg/cursor", "no OSC 10, 11 or 12 answer")
        changed = [f"{k}: {Dynamic(self.before, n, k)} -> {Dynamic(self.after, n, k)}"
                   for n, k in answered if Dynamic(self.before, n, k) != Dynamic(self.after, n, k)]
        self.run.Check("fg/bg/cursor", not changed,
                       f"OSC {', '.join(str(k) for _, k in answered)} answered"
                       + (f"; changed: {', '.join(changed)}" if changed else ""))

    def Cursor(self, row):
        run = self.run
        visible = Reply(r"\x1b\[\?25;([1-4])\$y", self.after.get("cursor_visible"))
        if visible:
            run.Check("cursor", visible[0] in "13", f"DECRQM 25 says {visible[0]}")
        else:
            seen = WaitUntil(lambda: run.CursorSeen(run.Shot(), row, STRIP_COLUMNS + 1), 5,
                             interval=0.2)
            run.Check("cursor", bool(seen), "by pixel, right of the palette strip")

    def SameReply(self, check, query, answered, why_not):
        """The terminal answers the query after the run as it did before."""
        before, after = self.before.get(query) or "", self.after.get(query) or ""
        if not re.search(answered, before):
            return self.run.Skip(check, why_not)
        self.run.Check(check, after == before, f"{before!r} -> {after!r}")
