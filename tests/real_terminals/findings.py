"""What each terminal does with the sequences the program may send, measured
by facts_probe.py inside it: replies as text, colour changes by pixel, a
click by xdotool. Prints a Markdown table (the one in docs/terminals.md)."""
import json
import os
import re

from grid import Hex, Near
from screen import AwaitGrid, Settled
from terminals import THEMES
from xsession import StartError, WaitUntil

HERE = os.path.dirname(os.path.abspath(__file__))
STEPS = 7  # as many as facts_probe.COLOUR_STEPS


def Measure(display, start, directory):
    """(strips by step, 24-bit colours, facts) from one run of the probe."""
    command = ["python3", os.path.join(HERE, "facts_probe.py"), directory]
    argv, env = start(THEMES["default"], directory, command)
    display.StartTerminal(argv, env)
    strips, grid, window, true_colour = [], None, None, None
    for step in range(STEPS):
        if not WaitUntil(lambda: os.path.exists(os.path.join(directory, f"step-{step}")), 60):
            raise StartError(f"the probe did not reach step {step}")
        if grid:
            shot = Settled(display, window)
        else:
            window, shot, grid = AwaitGrid(display, os.path.join(directory, "calibration.png"))
        strips.append([grid.Background(shot, 12, 1 + 2 * i, 2) for i in range(16)])
        if step == 0:
            true_colour = (grid.Background(shot, 14, 1, 4), grid.Colours(shot, 14, 6, 8)[1])
        open(os.path.join(directory, f"ack-{step}"), "w").close()
    if not WaitUntil(lambda: os.path.exists(os.path.join(directory, "step-mouse")), 30):
        raise StartError("the probe did not reach the mouse step")
    x, y = grid.Centre(18, 20)
    display.Click(window[0] + x, window[1] + y)
    open(os.path.join(directory, "ack-mouse"), "w").close()
    facts_file = os.path.join(directory, "facts.json")
    if not WaitUntil(lambda: os.path.exists(facts_file), 20):
        raise StartError("the probe did not finish")
    with open(facts_file) as f:
        return strips, true_colour, json.load(f)


def Rgb(text):
    return tuple(int(text[i:i + 2], 16) for i in (1, 3, 5))


def Summarise(strips, true_colour, facts):
    from facts_probe import SEVERAL
    base = strips[0]
    row = {}
    row["OSC 4 one pair, ST"] = Yes(Near(strips[1][1], Rgb("#123456")))
    row["OSC 4 one pair, BEL"] = Yes(Near(strips[2][2], Rgb("#234567")))
    took = [Near(strips[3][n], Rgb(c)) for n, c in SEVERAL]
    row["OSC 4, 8 pairs"] = ("all" if all(took) else "none" if not any(took)
                             else "first only" if took == [True] + [False] * 7
                             else f"{sum(took)} of 8")
    row["OSC 104;n"] = (Yes(Near(strips[4][1], base[1])) if not Near(strips[3][1], base[1])
                        else "(nothing set)")
    changed = [n for n in range(16) if not Near(strips[4][n], base[n])]
    row["bare OSC 104, ST"] = (Yes(all(Near(strips[5][n], base[n]) for n in changed))
                               if changed else "(nothing set)")
    row["bare OSC 104, BEL"] = (Yes(Near(strips[6][1], base[1])) if row["OSC 4 one pair, BEL"]
                                == "yes" else "(sets ignored)")
    printed = {k: v for k, v in facts["printed"].items() if v}
    row["printed (cursor moved by)"] = ", ".join(f"{k}: {v}" for k, v in printed.items()) or "nothing"
    row["24-bit bg / fg"] = (f"{Yes(Near(true_colour[0], Rgb('#123456')))} / "
                             f"{Yes(Near(true_colour[1], Rgb('#123456')))}")
    for name, reply in facts["replies"].items():
        row[name] = Short(reply)
    row["click (SGR 1006)"] = Short(facts.get("mouse"))
    return row


def Yes(ok):
    return "yes" if ok else "no"


def Reply(text):
    if text is None:
        return "no DA1 either"
    if not text:
        return "none"
    return re.sub(r"[\x00-\x1f\x7f]", lambda m: {"\x1b": "ESC", "\x07": "BEL"}.get(
        m.group(0), "^%c" % (ord(m.group(0)) + 64)), text).replace("ESC\\", "ST")


ENDINGS = {"\x1b\\": "ST", "\x07": "BEL"}
DECRQM = {"0": "0, not known", "1": "1, set", "2": "2, reset", "3": "3, always set",
          "4": "4, always reset"}


def Short(text):
    """What a reply says, in a few words; the raw reply where it is none of the
    known forms."""
    if not text:
        return Reply(text)
    osc = re.fullmatch(r"\x1b\](\d+;)+rgb:[0-9a-fA-F/]+(\x1b\\|\x07|\x1b)", text)
    if osc:
        return f"answers, ends {ENDINGS.get(osc.group(2), 'ESC alone')}"
    mode = re.fullmatch(r"\x1b\[\?\d+;(\d)\$y", text)
    if mode:
        return DECRQM.get(mode.group(1), mode.group(1))
    shape = re.fullmatch(r"\x1bP1\$r(\d) q\x1b\\", text)
    if shape:
        return f"shape {shape.group(1)}"
    flags = re.fullmatch(r"\x1b\[\?(\d+)u", text)
    if flags:
        return f"flags {flags.group(1)}"
    click = re.fullmatch(r"\x1b\[<0;(\d+);(\d+)M\x1b\[<0;\1;\2m", text)
    if click:
        return f"press and release at row {click.group(2)}, column {click.group(1)}"
    return f"`{Reply(text)}`"


def Table(rows):
    names = list(rows)
    keys = []
    for row in rows.values():
        keys += [k for k in row if k not in keys]
    lines = ["| | " + " | ".join(names) + " |", "|---" * (len(names) + 1) + "|"]
    for key in keys:
        cells = [str(rows[n].get(key, "—")).replace("|", "\\|") for n in names]
        lines.append(f"| {key} | " + " | ".join(cells) + " |")
    return "\n".join(lines)


def Hexes(strip):
    return " ".join(Hex(c) for c in strip)
