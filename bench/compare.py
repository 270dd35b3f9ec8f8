#!/usr/bin/env python3
"""colordemo beside the ncurses peer: bytes, CPU, start-up, memory, per-key cost.

Usage: compare.py [--build DIR] [--quick] [--check] [--markdown]

Builds the ncurses peer from bench/ncurses_peer into a scratch folder, runs
it and colordemo (from the default build, or --build DIR) side by side with
the same keys in 80x25 pseudo-terminals, runs the Google Benchmark of the
key cycle, and prints one table: metric, ncurses, colordemo, ratio, target.
Byte counts are exact; times are what this machine gave in this run.
--check fails (exit 1) when a byte target is missed; times are never judged.
--markdown prints the table as Markdown, as docs/performance.md holds it.
Standard library only.
"""
import argparse
import json
import os
import pty
import re
import select
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)

# Every Home and End moves the frame far, in both programs.
KEYS = "right*15,left*15,up*8,down*8,end,home,end,home,end,home,end,home"
# The peer has no Tab: measured for colordemo alone.
TAB_KEYS = "home,tab,backtab,tab,backtab,tab"


def measure(measure_py, command, keys, pre="", env=None, dump=None):
    args = [sys.executable, measure_py, "--keys", keys]
    if pre:
        args += ["--pre", pre]
    if dump:
        args += ["--dump", dump]
    out = subprocess.run(args + ["--"] + command, capture_output=True, text=True,
                         env=env, check=False).stdout
    result = {"initial": int(re.search(r"initial screen: (\d+) bytes", out).group(1))}
    for name, median in re.findall(r"per (\S+) key \(\d+\): median ([\d.]+)", out):
        result[name] = float(median)
    return result


def spawn(command, stamp=None):
    pid, fd = pty.fork()
    if pid == 0:
        os.environ.update(TERM="xterm-256color", LANG="C.UTF-8")
        if stamp is not None:  # the moment of exec, for start-up times
            os.write(stamp, repr(time.monotonic()).encode())
            os.close(stamp)
        os.execv(command[0], command)
    import fcntl, struct, termios
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    return pid, fd


def read_until(fd, marker, answer, limit=5.0):
    """Reads until `marker` has arrived; answers queries if `answer`."""
    seen, end = b"", time.monotonic() + limit
    while marker not in seen and time.monotonic() < end:
        ready, _, _ = select.select([fd], [], [], 0.05)
        if not ready:
            continue
        try:
            data = os.read(fd, 65536)
        except OSError:
            break
        seen += data
        if answer and b"\x1b[6n" in data:
            os.write(fd, b"\x1b[1;1R")
        # As a terminal that reports its palette and takes ours: entry 0 is
        # the PC's black already.
        if answer and b"\x1b]4;0;?" in data:
            os.write(fd, b"\x1b]4;0;rgb:0000/0000/0000\x07" * data.count(b"\x1b]4;0;?"))
        if answer and b"\x1b[c" in data:
            os.write(fd, b"\x1b[?62c")
    return seen


def stop(pid, fd):
    try:
        os.kill(pid, 9)
    except ProcessLookupError:
        pass
    os.waitpid(pid, 0)
    os.close(fd)


def startup_ms(command, marker, answer, runs):
    """Median time from exec to the arrival of `marker`."""
    times = []
    for _ in range(runs):
        read_end, write_end = os.pipe()
        pid, fd = spawn(command, write_end)
        os.close(write_end)
        read_until(fd, marker, answer)
        done = time.monotonic()
        start = float(os.read(read_end, 64).decode())
        os.close(read_end)
        times.append((done - start) * 1000)
        stop(pid, fd)
    return statistics.median(times)


def peak_rss_kib(command, marker):
    pid, fd = spawn(command)
    read_until(fd, marker, True)
    time.sleep(0.1)
    with open(f"/proc/{pid}/status") as f:
        peak = int(re.search(r"VmHWM:\s+(\d+) kB", f.read()).group(1))
    stop(pid, fd)
    return peak


def idle_cpu_ms(colordemo, seconds, arguments):
    out = subprocess.run([sys.executable, os.path.join(HERE, "idle_cpu.py"), colordemo,
                          str(seconds)] + arguments, capture_output=True, text=True,
                         check=True).stdout
    return {name.strip(): float(ms) for name, ms in re.findall(r"  (.+?)\s+([\d.]+) ms", out)}


def blink_cost(colordemo, seconds):
    """Per blink style: frames a second, the bytes of each kind of frame,
    CPU ms a second, wake-ups a second."""
    out = subprocess.run([sys.executable, os.path.join(HERE, "blink_cost.py"), colordemo,
                          str(seconds)], capture_output=True, text=True, check=True).stdout
    costs = {}
    for style, frames, sizes, cpu, woken in re.findall(
            r"  (\S+)\s+frames\s+([\d.]+)/s, bytes per frame (\S+), CPU\s+([\d.]+) ms/s, "
            r"wake-ups\s+([\d.]+)/s", out):
        costs[style] = (float(frames), [int(n) for n in sizes.split("/") if n.isdigit()],
                        float(cpu), float(woken))
    return costs


def benchmark(binary, repetitions):
    out = subprocess.run([binary, "--benchmark_format=json",
                          f"--benchmark_repetitions={repetitions}",
                          "--benchmark_report_aggregates_only=true"],
                         capture_output=True, text=True, check=True).stdout
    rows = {}
    for b in json.loads(out)["benchmarks"]:
        if b.get("aggregate_name") == "median":
            rows[b["run_name"]] = b
    return rows


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--build", default=os.path.join(ROOT, "build", "default"))
    ap.add_argument("--quick", action="store_true", help="fewer runs, shorter waits")
    ap.add_argument("--check", action="store_true", help="fail when a byte target is missed")
    ap.add_argument("--markdown", action="store_true", help="print the table as Markdown")
    opts = ap.parse_args()

    colordemo = os.path.join(opts.build, "src", "demo", "colordemo")
    bench = os.path.join(opts.build, "bench", "key_cycle_bench")
    peer_dir = os.path.join(HERE, "ncurses_peer")
    measure_py = os.path.join(peer_dir, "measure.py")
    scratch = tempfile.mkdtemp(prefix="ncurses-peer-")
    subprocess.run(["sh", os.path.join(peer_dir, "build.sh"), scratch], check=True,
                   capture_output=True)
    peer = [os.path.join(scratch, "ncurses_grid")]
    noscroll = dict(os.environ, TERMINFO=os.path.join(scratch, "terminfo"))

    # The bytes a key costs, without the frames the blinking sample's blink
    # draws with the time: those are measured on their own below. Its shown
    # half draws the same bytes as a sample that does not blink.
    still = [colordemo, "--blink-style", "none"]
    ours = measure(measure_py, still, KEYS, dump=os.path.join(scratch, "ours"))
    ours_tab = measure(measure_py, still, TAB_KEYS)
    theirs = measure(measure_py, peer, KEYS)
    theirs_noscroll = measure(measure_py, peer, KEYS, env=noscroll)
    with open(os.path.join(scratch, "ours", "00-initial.bin"), "rb") as f:
        initial = f.read()
    setup = initial.find(b"\x1b[1;24r") + len(b"\x1b[1;24r")  # queries, palette, modes
    # "Redo from start" at the bottom of the question screen: the scroll.
    redo = measure(measure_py, still, r"a\x2cb\r*4",
                   pre=r"\r,\r,x," + r"a\x2cb\r," * 7, dump=os.path.join(scratch, "redo"))
    scroll_bytes = []
    for name in sorted(os.listdir(os.path.join(scratch, "redo"))):
        if name.startswith("00"):
            continue
        with open(os.path.join(scratch, "redo", name), "rb") as f:
            data = f.read()
        scroll_bytes.append(sum(len(m) for m in re.findall(rb"\x1b\[\d*S", data)))

    runs = 5 if opts.quick else 21
    start_ours = startup_ms([colordemo], b" ENTER Selects ", True, runs)
    start_theirs = startup_ms(peer, b"ENTER Selects", True, runs)
    start_silent = startup_ms([colordemo], b" ENTER Selects ", False, 3)
    rss_ours, rss_theirs = peak_rss_kib([colordemo], b" ENTER Selects "), peak_rss_kib(
        peer, b"ENTER Selects")
    idle_seconds = 2 if opts.quick else 10
    idle = idle_cpu_ms(colordemo, idle_seconds, ["--blink-style", "none"])
    blink = blink_cost(colordemo, 3 if opts.quick else 10)
    bench_rows = benchmark(bench, 3 if opts.quick else 5)

    rows, missed = [], []

    def row(metric, theirs_value, ours_value, target, limit=None):
        ratio = ours_value / theirs_value if theirs_value else None
        rows.append((metric, theirs_value, ours_value, ratio, target))
        if limit is not None and ours_value > limit:
            missed.append(metric)

    row("first screen, bytes (without set-up)", theirs["initial"] - 60, len(initial) - setup,
        "<= ncurses", theirs["initial"] - 60)
    for key in ("right", "left", "home", "end"):
        row(f"{key.capitalize()}, bytes per key", theirs[key], ours[key], "<= 0.8 x ncurses",
            0.8 * theirs[key])
    for key in ("up", "down"):
        row(f"{key.capitalize()}, bytes per key (ncurses without scrolling)",
            theirs_noscroll[key], ours[key], "<= 0.8 x", 0.8 * theirs_noscroll[key])
        row(f"{key.capitalize()}, bytes per key (ncurses as installed)", theirs[key], ours[key],
            "")
    row("Tab, bytes per key (the peer has no Tab)", None, ours_tab["tab"], "")
    row("Shift+Tab, bytes per key", None, ours_tab["backtab"], "")
    row("scroll command in a Redo at the bottom, bytes", None, max(scroll_bytes), "<= 60", 60)
    for name, used in idle.items():
        row(f"CPU while waiting {idle_seconds} s in {name}, ms", None, used,
            f"<= {idle_seconds / 10:g} ms")
    frames, sizes, cpu, woken = blink["console"]
    row("blink: frames a second while the sample blinks", None, frames, "2")
    for size, half in zip(sizes, ("the smaller", "the larger")):
        row(f"blink: bytes of {half} half's frame", None, size, "<= 35 bytes", 35)
    row("blink: CPU a second while the sample blinks, ms", None, cpu, "")
    row("blink: wake-ups a second while the sample blinks", None, woken, "2")
    _, _, cpu, woken = blink["none"]
    row("nothing blinking: CPU a second, ms", None, cpu, "0")
    row("nothing blinking: wake-ups a second", None, woken, "0")
    for name, b in bench_rows.items():
        if not name.startswith("KeyCycle"):
            continue
        key = name.split("/")[1]
        row(f"{key}: time per key in the process, us (median)", None,
            b["time_per_key"] * 1e6, "<= 5 us")
        row(f"{key}: heap allocations per key", None, b["allocs_per_key"], "0", 0)
        if b["bytes_per_key"] > 0:
            row(f"{key}: writes per key", None, b["writes_per_key"], "1", 1)
    row("start-up, exec to the first screen, ms (median)", start_theirs, start_ours, "<= 5 ms")
    row("start-up, terminal that does not answer, ms", None, start_silent, "<= 10 ms")
    row("peak resident size, KiB", rss_theirs, rss_ours, "<= 4096 KiB")

    fmt = lambda v: "-" if v is None else (f"{v:g}" if abs(v) >= 100 else f"{v:.3g}")
    if opts.markdown:
        print("| metric | ncurses | colordemo | ratio | target |")
        print("|---|--:|--:|--:|---|")
    else:
        print(f"{'metric':62} {'ncurses':>9} {'colordemo':>10} {'ratio':>6}  target")
    for metric, theirs_value, ours_value, ratio, target in rows:
        ratio_text = "-" if ratio is None else f"{ratio:.2f}"
        if opts.markdown:
            cells = [metric, fmt(theirs_value), fmt(ours_value), ratio_text, target]
            print("| " + " | ".join(cells) + " |")
        else:
            print(f"{metric:62} {fmt(theirs_value):>9} {fmt(ours_value):>10} "
                  f"{ratio_text:>6}  {target}")
    if opts.check and missed:
        print("byte targets missed: " + ", ".join(missed))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
