#!/usr/bin/env python3
"""Runs colordemo in real terminals under Xvfb, with real key events, and
checks the screen by pixel and the terminal's state after the end.

Each terminal gets its own display; the terminals run in parallel. Per
terminal: under its default theme the chooser's colours are checked and the
program is ended by SIGTERM; under the second theme the colours again, a
walk through the grid, the blink stage, the result screen and the questions,
and the normal end. After each end: termios, cursor, palette, cursor shape,
keyboard flags, prompt row.

Exit status 0 when every check passed and at most one terminal skipped;
77 when there is no Xvfb (ctest counts that as skipped).
"""
import argparse
import os
import shutil
import sys
import tempfile
import threading
import traceback

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from session import FAIL, PASS, SKIP, Run  # noqa: E402
from terminals import TERMINALS, THEMES  # noqa: E402
from xsession import Display, StartError  # noqa: E402
import findings  # noqa: E402

SKIP_STATUS = 77
# (theme, how the run ends, prefix of its checks)
RUNS = [("default", "sigterm", "default"), ("second", "normal", "second")]
COLUMNS = ["default:colours", "default:termios", "default:cursor", "default:palette",
           "default:shape", "default:keyboard", "default:prompt row",
           "second:colours", "second:walk", "second:blink", "second:result",
           "second:answer cursor", "second:termios", "second:cursor", "second:palette",
           "second:shape", "second:keyboard", "second:prompt row"]


def TestTerminal(name, number, binary, keep, outcome):
    """Both runs in one terminal; outcome[name] = (kind, results or why, notes, work dir)."""
    start, package, wayland = TERMINALS[name]
    work = tempfile.mkdtemp(prefix=f"realterm-{name}-")
    results, notes = {}, {}
    log = open(os.path.join(work, "terminal.log"), "w")
    display = Display(number, log)
    try:
        display.Start()
        if wayland:
            display.StartCompositor(work)
        for theme, ending, prefix in RUNS:
            directory = os.path.join(work, prefix)
            os.makedirs(directory)
            run = Run(display, name, start, THEMES[theme], binary, directory)
            try:
                run.Go(ending)
            finally:
                display.StopTerminal()
            for check, value in run.results.items():
                results[f"{prefix}:{check}"] = value
            for key, value in run.notes.items():
                notes[f"{prefix} {key}"] = value
        outcome[name] = ("ran", results, notes, work)
    except StartError as e:
        outcome[name] = ("skipped", f"{e} (package {package}; log {log.name})", notes, work)
    except Exception:
        outcome[name] = ("error", traceback.format_exc(), notes, work)
    finally:
        display.Stop()
        log.close()
        if not keep and outcome.get(name, ("",))[0] == "ran" and all(
                v[0] != FAIL for v in outcome[name][1].values()):
            shutil.rmtree(work, ignore_errors=True)


def MeasureTerminal(name, number, keep, outcome):
    start, package, wayland = TERMINALS[name]
    work = tempfile.mkdtemp(prefix=f"realterm-facts-{name}-")
    log = open(os.path.join(work, "terminal.log"), "w")
    display = Display(number, log)
    try:
        display.Start()
        if wayland:
            display.StartCompositor(work)
        outcome[name] = findings.Summarise(*findings.Measure(display, start, work))
    except StartError as e:
        outcome[name] = {"started": f"no: {e} (package {package})"}
    except Exception:
        outcome[name] = {"started": "error: " + traceback.format_exc().splitlines()[-1]}
    finally:
        display.Stop()
        log.close()
        if not keep:
            shutil.rmtree(work, ignore_errors=True)


def InParallel(target, names, base, *extra):
    outcome = {}
    threads = [threading.Thread(target=target, args=(n, base + i) + extra + (outcome,))
               for i, n in enumerate(names)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    return {n: outcome[n] for n in names}


def PrintMatrix(outcome):
    names = list(outcome)
    short = [c.split(":")[1][:8] for c in COLUMNS]
    print("\n" + " " * 10 + "default theme, SIGTERM" + " " * 37 + "second theme, normal end")
    print(f"{'':10}" + "".join(f"{s:>9}" for s in short))
    for name in names:
        kind, results, _, _ = outcome[name]
        if kind != "ran":
            print(f"{name:10} {kind}")
            continue
        print(f"{name:10}" + "".join(f"{results.get(c, ('-',))[0]:>9}" for c in COLUMNS))
    print()
    for name in names:
        kind, results, notes, work = outcome[name]
        if kind != "ran":
            print(f"{name}: {kind}: {results}")
            continue
        print(f"{name}: cell {', '.join(map(str, (5, 8)))} under the second theme "
              f"{notes.get('second report cell', '-')}, after the end "
              f"{notes.get('second report cell after', '-')}")
        for check, (verdict, detail) in results.items():
            if verdict != PASS:
                print(f"  {check}: {verdict}: {detail}")
        if any(v[0] == FAIL for v in results.values()):
            print(f"  screenshots and replies in {work}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--terminal", action="append", choices=sorted(TERMINALS),
                        help="test only this terminal (repeatable)")
    parser.add_argument("--binary", default=os.path.join(
        os.path.dirname(__file__), "..", "..", "build", "default", "src", "demo", "colordemo"))
    parser.add_argument("--display-base", type=int, default=70,
                        help="first X display number to use")
    parser.add_argument("--keep", action="store_true", help="keep the work directories")
    parser.add_argument("--findings", action="store_true",
                        help="measure what each terminal does with the sequences instead")
    args = parser.parse_args()
    if not shutil.which("Xvfb"):
        print("skipped: Xvfb is not installed")
        return SKIP_STATUS
    binary = os.path.abspath(args.binary)
    if not os.access(binary, os.X_OK):
        print(f"no program at {binary}")
        return 1
    names = args.terminal or list(TERMINALS)
    if args.findings:
        print(findings.Table(InParallel(MeasureTerminal, names, args.display_base, args.keep)))
        return 0
    outcome = InParallel(TestTerminal, names, args.display_base, binary, args.keep)
    PrintMatrix(outcome)
    skipped = [n for n, o in outcome.items() if o[0] == "skipped"]
    failed = [n for n, o in outcome.items()
              if o[0] == "error" or (o[0] == "ran" and any(v[0] == FAIL for v in o[1].values()))]
    if failed:
        print(f"FAILED in: {', '.join(failed)}")
    if len(skipped) > 1:
        print(f"more than one terminal skipped: {', '.join(skipped)}")
    return 1 if failed or len(skipped) > 1 else 0


if __name__ == "__main__":
    sys.exit(main())
