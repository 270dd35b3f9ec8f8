#!/usr/bin/env python3
"""colordemo.exe under Wine, end to end, in the two consoles Wine has.

pty: `wine` in a tmux pane, where Wine's console draws on the pty (what
tmux shows is what a user sees, so the first screen's colours are read
from the pane too). wineconsole: Wine's own console window, under Xvfb.
In both, console_driver.exe (run in that console) starts colordemo.exe,
types key records into the console, reads its screen buffer and compares
the console's modes before and after each end.

Exit status 0 when every check held, 1 when one failed, 77 when Wine, tmux
or Xvfb is missing (each mode skips on its own).
"""
import argparse
import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile
import time

SKIP = 77
SCENARIOS = ["demo", "pick", "pick-cancel", "break"]
DISPLAYS = [96, 97, 98, 99]  # this test's own X displays


def wine_path(path):
    """A Unix path as Wine names it (drive Z: is the root)."""
    return "Z:" + str(path).replace("/", "\\")


def wait_for(condition, seconds):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        result = condition()
        if result:
            return result
        time.sleep(0.1)  # polling for an event, with a deadline
    return condition()


def report_of(path):
    text = path.read_text(errors="replace") if path.exists() else ""
    return text if re.search(r"^end: \d+ failed$", text, re.M) else None


SGR = re.compile(r"\x1b\[([0-9;]*)m")
ANSI_TO_PC = [0, 4, 2, 6, 1, 5, 3, 7]


def pane_cells(text):
    """tmux capture-pane -e rows as lists of (char, fg, bg) in PC numbers.

    Wine draws the console's own default colours (grey on black) as the
    terminal's defaults, so 39 and 49 are grey and black."""
    rows = []
    for line in text.split("\n"):
        fg, bg, cells, at = 7, 0, [], 0
        for match in SGR.finditer(line):
            cells += [(c, fg, bg) for c in line[at:match.start()]]
            at = match.end()
            for p in [int(x) if x else 0 for x in match.group(1).split(";")]:
                if p == 0:
                    fg, bg = 7, 0
                elif 30 <= p <= 37:
                    fg = ANSI_TO_PC[p - 30]
                elif 90 <= p <= 97:
                    fg = ANSI_TO_PC[p - 90] + 8
                elif p == 39:
                    fg = 7
                elif 40 <= p <= 47:
                    bg = ANSI_TO_PC[p - 40]
                elif 100 <= p <= 107:
                    bg = ANSI_TO_PC[p - 100] + 8
                elif p == 49:
                    bg = 0
        cells += [(c, fg, bg) for c in line[at:]]
        rows.append(cells)
    return rows


def samples_shown(rows):
    """How many of the 128 samples the pane shows in their own colours."""
    right = found = 0
    for cells in rows:
        text = "".join(c for c, _, _ in cells)
        for j, match in enumerate(re.finditer("Txt", text)):
            _, fg, bg = cells[match.start()]
            right += fg == j % 16 and bg == found // 16
            found += 1
    return found, right


def run_pty(args, work, env):
    if not shutil.which("tmux"):
        return None, "tmux is missing"
    results = []
    for scenario in SCENARIOS:
        # A server of its own each time: one just killed may still hold a name.
        socket = f"colordemo-wine-{os.getpid()}-{scenario}"
        try:
            report = work / f"pty-{scenario}.txt"
            command = (f"wine '{args.driver}' '{wine_path(args.program)}' {scenario} "
                       f"'{wine_path(report)}'")
            subprocess.run(["tmux", "-L", socket, "-f", "/dev/null", "new-session", "-d",
                            "-x", "80", "-y", "25", command + "; sleep 600"], env=env, check=True)
            if scenario == "demo":
                def first_screen():
                    pane = subprocess.run(["tmux", "-L", socket, "capture-pane", "-p", "-e"],
                                          capture_output=True, text=True).stdout
                    found, right = samples_shown(pane_cells(pane))
                    return (found, right) if found == 128 else None
                shown = wait_for(first_screen, 60)
                results.append((shown is not None and shown[1] == 128,
                                f"pty: the pane shows the 128 samples in their colours ({shown})"))
            text = wait_for(lambda: report_of(report), 120)
            results.append((text is not None and "FAILED" not in text,
                            f"pty {scenario}:\n{text or 'no report'}"))
        finally:
            subprocess.run(["tmux", "-L", socket, "kill-server"], capture_output=True)
    return results, None


def free_display():
    for n in DISPLAYS:
        if not pathlib.Path(f"/tmp/.X11-unix/X{n}").exists() and \
                not pathlib.Path(f"/tmp/.X{n}-lock").exists():
            return n
    return None


def run_wineconsole(args, work, env):
    if not shutil.which("Xvfb") or not shutil.which("wineconsole"):
        return None, "Xvfb or wineconsole is missing"
    display = free_display()
    if display is None:
        return None, f"no free X display among :{DISPLAYS[0]}-:{DISPLAYS[-1]}"
    xvfb = subprocess.Popen(["Xvfb", f":{display}", "-screen", "0", "1024x768x24", "-nolisten",
                             "tcp"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    results = []
    try:
        if not wait_for(lambda: pathlib.Path(f"/tmp/.X11-unix/X{display}").exists(), 30):
            return None, "Xvfb did not start"
        # A prefix of its own: a Wine desktop started without a display (by the
        # pty mode) would leave wineconsole's programs with no console.
        xenv = dict(env, DISPLAY=f":{display}", WINEPREFIX=env["WINEPREFIX"] + "-wineconsole")
        subprocess.run(["wineserver", "-k"], env=xenv, capture_output=True)
        for scenario in SCENARIOS:
            report = work / f"wineconsole-{scenario}.txt"
            console = subprocess.Popen(["wineconsole", args.driver, wine_path(args.program),
                                        scenario, wine_path(report)], env=xenv,
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            text = wait_for(lambda: report_of(report), 120)
            try:
                console.wait(timeout=30)
            except subprocess.TimeoutExpired:
                console.kill()
            results.append((text is not None and "FAILED" not in text,
                            f"wineconsole {scenario}:\n{text or 'no report'}"))
    finally:
        xvfb.terminate()
        xvfb.wait()
    return results, None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True, type=pathlib.Path)
    parser.add_argument("--driver", required=True, type=pathlib.Path)
    parser.add_argument("--mode", choices=["pty", "wineconsole"], required=True)
    args = parser.parse_args()
    if not shutil.which("wine"):
        print("skipped: wine is missing")
        return SKIP
    env = dict(os.environ, WINEDEBUG="-all")
    env.setdefault("WINEPREFIX", str(args.program.parent / "wineprefix"))
    with tempfile.TemporaryDirectory(prefix="colordemo-wine-") as scratch:
        run = run_pty if args.mode == "pty" else run_wineconsole
        results, skipped = run(args, pathlib.Path(scratch), env)
    if results is None:
        print(f"skipped: {skipped}")
        return SKIP
    for ok, text in results:
        print(("ok: " if ok else "FAILED: ") + text)
    # Where Wine cannot show it, said so: it was not checked.
    print("not checked under Wine: the colour table (Wine takes it and changes nothing), "
          "the close, log-off and shut-down events (nothing sends them here)")
    return 0 if all(ok for ok, _ in results) else 1


if __name__ == "__main__":
    sys.exit(main())
