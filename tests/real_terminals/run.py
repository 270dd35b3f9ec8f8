#!/usr/bin/env python3
"""Runs colordemo in real terminals under Xvfb, with real key events, and
checks the screen by pixel and the terminal's state after the end.

Each terminal gets its own display; the terminals run in parallel. Per
terminal: under its default theme the chooser's colours are checked (and a
click where the table says so) and the program is ended by SIGTERM; under the second
theme the colours again, a walk through the grid, the blink stage, the
result screen and the questions, and the normal end. After each end:
termios, cursor, palette, default and cursor colours, cursor shape, keyboard
flags, synchronized output, prompt row.

Exit status 0 when every check passed in every round (or failed as its entry
in expected.py says, in every round) and at most one terminal skipped; 77 when there is no Xvfb (ctest counts that as skipped).
"""
import argparse
import os
import shutil
import sys
import tempfile
import threading
import traceback

# No bytecode next to the sources, from this process or the scripts it starts.
os.environ["PYTHONDONTWRITEBYTECODE"] = "1"
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from session import FAIL, Run  # noqa: E402
from terminals import TERMINALS, THEMES  # noqa: E402
from xsession import Display, StartError  # noqa: E402
import findings  # noqa: E402
import report  # noqa: E402

SKIP_STATUS = 77
# (theme, how the run ends); the theme's name prefixes its checks
RUNS = [("default", "sigterm"), ("second", "normal")]
MOUSE_OFF = "switched off (REALTERM_MOUSE=0)"
MOUSE_NOT_HERE = "not checked in this terminal (its row in terminals.py)"


def TestTerminal(name, binary, keep, mouse, outcome):
    """Both runs in one terminal; outcome[name] = (kind, results or why, notes, work dir)."""
    terminal = TERMINALS[name]
    work = tempfile.mkdtemp(prefix=f"realterm-{name}-")
    results, notes = {}, {}
    log = open(os.path.join(work, "terminal.log"), "w")
    display = Display(log)
    no_click = None if terminal.mouse and mouse else MOUSE_OFF if terminal.mouse else MOUSE_NOT_HERE
    display.toolbar = terminal.toolbar
    try:
        display.Start()
        if terminal.wayland:
            display.StartCompositor(work)
        for theme, ending in RUNS:
            directory = os.path.join(work, theme)
            os.makedirs(directory)
            run = Run(display, terminal.start, THEMES[theme], binary, directory, no_click,
                      terminal.fit, terminal.colours256)
            try:
                run.Go(ending)
            finally:
                display.StopTerminal()
            for check, value in run.results.items():
                results[f"{theme}:{check}"] = value
            for key, value in run.notes.items():
                notes[f"{theme} {key}"] = value
        outcome[name] = ("ran", results, notes, work)
    except StartError as e:
        outcome[name] = ("skipped", f"{e} (package {terminal.package}; log {log.name})", notes,
                         work)
    except Exception:
        outcome[name] = ("error", traceback.format_exc(), notes, work)
    finally:
        display.Stop()
        log.close()
        kind, got = outcome[name][:2]
        if not keep and kind == "ran" and all(v[0] != FAIL for v in got.values()):
            shutil.rmtree(work, ignore_errors=True)


def MeasureTerminal(name, keep, outcome):
    terminal = TERMINALS[name]
    work = tempfile.mkdtemp(prefix=f"realterm-facts-{name}-")
    log = open(os.path.join(work, "terminal.log"), "w")
    display = Display(log)
    display.toolbar = terminal.toolbar
    try:
        display.Start()
        if terminal.wayland:
            display.StartCompositor(work)
        outcome[name] = findings.Summarise(*findings.Measure(display, terminal.start, work))
    except StartError as e:
        outcome[name] = {"started": f"no: {e} (package {terminal.package})"}
    except Exception:
        outcome[name] = {"started": "error: " + traceback.format_exc().splitlines()[-1]}
    finally:
        display.Stop()
        log.close()
        if not keep:
            shutil.rmtree(work, ignore_errors=True)


def InParallel(target, names, *extra):
    outcome = {}
    threads = [threading.Thread(target=target, args=(n,) + extra + (outcome,)) for n in names]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    return {n: outcome[n] for n in names}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--terminal", action="append", choices=sorted(TERMINALS),
                        help="test only this terminal (repeatable)")
    parser.add_argument("--binary", default=os.path.join(
        os.path.dirname(__file__), "..", "..", "build", "default", "src", "demo", "colordemo"))
    parser.add_argument("--keep", action="store_true", help="keep the work directories")
    parser.add_argument("--mouse", action="store_true",
                        default=os.environ.get("REALTERM_MOUSE", "1") == "1",
                        help="check a click where the table says so (the default; "
                        "REALTERM_MOUSE=0 switches it off)")
    parser.add_argument("--rounds", type=int, default=1,
                        help="run everything this many times; a verdict that changes fails")
    parser.add_argument("--markdown", action="store_true", help="print the matrix as Markdown")
    parser.add_argument("--findings", action="store_true",
                        help="measure what each terminal does with the sequences instead")
    args = parser.parse_args()
    if not shutil.which("Xvfb"):
        print("skipped: Xvfb is not installed")
        return SKIP_STATUS
    names = args.terminal or [name for name, t in TERMINALS.items() if t.in_run]
    if args.findings:
        print(findings.Table(InParallel(MeasureTerminal, names, args.keep)))
        return 0
    binary = os.path.abspath(args.binary)
    if not os.access(binary, os.X_OK):
        print(f"no program at {binary}")
        return 1
    rounds = [InParallel(TestTerminal, names, binary, args.keep, args.mouse)
              for _ in range(args.rounds)]
    matrix = report.Matrix(rounds)
    print(matrix.Markdown() if args.markdown else matrix.Text())
    print(matrix.Details())
    return matrix.Status()


if __name__ == "__main__":
    sys.exit(main())
