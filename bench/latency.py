#!/usr/bin/env python3
"""colordemo beside the ncurses peer behind an emulated link: the time to the
first complete frame over slow links, and a burst of keys to a slow terminal.

Usage: latency.py [--binary COLORDEMO] [--quick] [--markdown] [--check]

Each program runs in an 80x25 pseudo-terminal (TERM=xterm-256color,
LANG=C.UTF-8). Between the pty master and a fake xterm (fake_terminal.py) a
proxy delays each direction by D ms; the fake terminal answers the queries
the program sends as xterm 379 does, each answer leaving as soon as the query
has arrived, so that it reaches the program 2D after it was sent. In the mode
"answers nothing" the terminal stays silent.

First complete frame: the time from just before the fork to the moment the
terminal side has received what makes its screen (characters, colours as they
show, blink) equal to the program's settled first screen, taken once from a
run with prompt answers. Late answers: the answer bytes that reached the
program after it had written that frame, and what it wrote after them.

Burst: once the first screen is up, 2000 Right keys are written at once while
the terminal reads the program's output at 100 KB/s (the proxy reads the pty
no faster, so the program meets a full pty as it would with a slow terminal).
A frame is one rewrite of the subtitle text: every chooser cycle that moves
the frame redraws the subtitle in the new colours, and nothing else writes
it. The time runs from the keys to the last byte that arrived, and the end
screen must equal the settled first screen: Right wraps at the end of the
row, and 2000 is a multiple of its 16 colours.

--check fails (exit 1) when a goal is missed: the first frame's median at most
1.15 x the peer's over 10, 25, 49, 50 and 150 ms and at most 10 ms when the
terminal answers nothing; after the burst, the last byte within 0.5 s of the
keys and the right end screen.
Standard library only (the peer needs a C compiler and ncursesw).
"""
import argparse
import fcntl
import os
import select
import shutil
import signal
import statistics
import struct
import subprocess
import sys
import tempfile
import termios
import time
from collections import deque

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, HERE)
from fake_terminal import COLUMNS, ROWS, FakeTerminal  # noqa: E402

# (name, one-way delay in ms, answers)
CONDITIONS = [
    ("answers at once", 0, True),
    ("answers nothing", 0, False),
    ("10 ms each way", 10, True),
    ("25 ms each way", 25, True),
    ("49 ms each way", 49, True),
    ("50 ms each way", 50, True),
    ("150 ms each way", 150, True),
]
RATIO_GOAL, SILENT_GOAL_MS = 1.15, 10.0
RATIO_GOAL_DELAYS = (10, 25, 49, 50, 150)

BURST_KEYS, RIGHT = 2000, b"\x1b[C"
BURST_RATE = 100_000  # bytes a second the slow terminal reads
BURST_GOAL_S = 0.5
FRAME_MARKER = b"Screen Text Colors"  # the subtitle, redrawn by every move

LIMIT_S = 10.0  # the longest any program is given to reach a screen
CHECK_PAUSE_S = 0.02


class Link:
    """The pty master on one side, the fake terminal on the other.

    Output read from the master reaches the terminal `delay` later (no faster
    than `rate` bytes a second when throttled); what the terminal sends
    reaches the master `delay` after it was sent.
    """

    def __init__(self, master, terminal, delay_ms, rate=None):
        self.master, self.terminal = master, terminal
        self.delay = delay_ms / 1000.0
        self.rate = rate
        self.tokens, self.refilled = 0.0, time.monotonic()
        self.to_terminal = deque()  # (due, bytes)
        self.to_program = deque()  # (due, kind, bytes)
        self.unwritten = deque()  # [kind, bytes]: due, not yet taken by the pty
        self.received = []  # (time, bytes) as the terminal got them
        self.sent = []  # (time, kind, byte count) as the pty took them
        self.eof = False
        self.last_read = time.monotonic()
        os.set_blocking(master, False)

    def send(self, data, kind, at=None):
        """The terminal sends `data` (answers, keys) towards the program."""
        at = time.monotonic() if at is None else at
        self.to_program.append((at + self.delay, kind, data))

    def _refill(self, now):
        if self.rate is None:
            return
        # A bucket of 4 KiB: the terminal reads in chunks, as a real one does.
        self.tokens = min(4096.0, self.tokens + (now - self.refilled) * self.rate)
        self.refilled = now

    def _deliver(self, now):
        while self.to_terminal and self.to_terminal[0][0] <= now:
            # Stamped with the moment it was due, not when the model got to
            # it: the model's own parsing time is no part of the link.
            due, data = self.to_terminal.popleft()
            self.received.append((due, data))
            answers = self.terminal.feed(data)
            if answers:
                self.send(answers, "answer", due)
        while self.to_program and self.to_program[0][0] <= now:
            _, kind, data = self.to_program.popleft()
            self.unwritten.append([kind, data])
        while self.unwritten:
            kind, data = self.unwritten[0]
            try:
                n = os.write(self.master, data)
            except BlockingIOError:
                break
            except OSError:  # the program has gone
                self.unwritten.clear()
                break
            self.sent.append((time.monotonic(), kind, n))
            if n < len(data):
                self.unwritten[0][1] = data[n:]
                break
            self.unwritten.popleft()

    def pending(self):
        return bool(self.to_terminal or self.to_program or self.unwritten)

    def _read(self):
        """Reads all there is (within the budget) before the model parses
        any of it, each chunk stamped when it was read."""
        while True:
            most = 65536 if self.rate is None else int(self.tokens)
            if most <= 0:
                return
            try:
                data = os.read(self.master, most)
            except BlockingIOError:
                return
            except OSError:  # EIO: the program closed the terminal
                data = b""
            if not data:
                self.eof = True
                return
            now = self.last_read = time.monotonic()
            if self.rate is not None:
                self.tokens -= len(data)
            self.to_terminal.append((now + self.delay, data))

    def step(self, until):
        """Moves bytes until `until` (a monotonic time) or the next event."""
        now = time.monotonic()
        self._refill(now)
        self._deliver(now)
        wakes = [until]
        if self.to_terminal:
            wakes.append(self.to_terminal[0][0])
        if self.to_program:
            wakes.append(self.to_program[0][0])
        may_read = not self.eof
        if self.rate is not None and self.tokens < 512:
            may_read = False
            wakes.append(now + (512 - self.tokens) / self.rate)
        timeout = max(0.0, min(wakes) - now)
        if self.unwritten:
            timeout = min(timeout, 0.001)  # the pty takes input as the program reads
        readable, _, _ = select.select([self.master] if may_read else [], [], [], timeout)
        if readable:
            self._read()
        self._deliver(time.monotonic())


def spawn(command):
    master, slave = os.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLUMNS, 0, 0))
    env = {k: v for k, v in os.environ.items()
           if not k.startswith("LC_") and k not in ("LINES", "COLUMNS")}
    env.update(TERM="xterm-256color", LANG="C.UTF-8")
    stamp_read, stamp_write = os.pipe()
    pid = os.fork()
    if pid == 0:  # child: own session, the pty as controlling terminal
        try:
            os.close(master)
            os.close(stamp_read)
            os.setsid()
            fcntl.ioctl(slave, termios.TIOCSCTTY, 0)
            for fd in (0, 1, 2):
                os.dup2(slave, fd)
            if slave > 2:
                os.close(slave)
            # The clock starts at the exec: the cost of forking this
            # interpreter is no part of either program's start.
            os.write(stamp_write, repr(time.monotonic()).encode())
            os.close(stamp_write)
            os.execve(command[0], command, env)
        except BaseException as exc:  # noqa: BLE001 - report and leave
            os.write(2, f"latency.py: cannot run {command[0]}: {exc}\n".encode())
        os._exit(127)
    os.close(slave)
    os.close(stamp_write)
    with os.fdopen(stamp_read, "rb") as stamp:
        started = float(stamp.read() or "nan")
    return pid, master, started


def stop(pid, master):
    """Ends the child's process group (the child called setsid, so its id is
    the child's pid) and reaps the child."""
    try:
        os.killpg(pid, signal.SIGKILL)
    except ProcessLookupError:
        pass
    os.waitpid(pid, 0)
    os.close(master)


class Run:
    """One program behind one link."""

    def __init__(self, command, delay_ms, answers, rate=None):
        self.terminal = FakeTerminal(answers)
        self.pid, master, self.started = spawn(command)
        self.link = Link(master, self.terminal, delay_ms, rate)
        self.delay_ms = delay_ms

    def close(self):
        stop(self.pid, self.link.master)

    def until(self, done, limit=LIMIT_S):
        """Steps the link until done() holds; False on the limit or an end.
        done() is asked once more has arrived and the program has paused
        for CHECK_PAUSE_S: the model's work would otherwise hold up the
        reading, and so its time stamps."""
        end, asked = time.monotonic() + limit, -1
        while True:
            now = time.monotonic()
            paused = now - self.link.last_read >= CHECK_PAUSE_S
            if paused and len(self.link.received) != asked and not self.link.to_terminal:
                asked = len(self.link.received)
                if done():
                    return True
            if now >= end or (self.link.eof and not self.link.pending()):
                return False
            wake = self.link.last_read + CHECK_PAUSE_S if not paused else now + 0.05
            self.link.step(min(end, max(wake, now)))

    def shows(self, reference):
        return self.terminal.snapshot() == reference

    def settle(self, quiet, limit=LIMIT_S):
        """Steps until nothing has arrived, and nothing is under way, for
        `quiet` seconds."""
        end = time.monotonic() + limit
        while time.monotonic() < end and not self.link.eof:
            last = self.link.received[-1][0] if self.link.received else self.started
            now = time.monotonic()
            if not self.link.pending() and now - last >= quiet:
                return True
            self.link.step(min(end, now + 0.05, max(now, last + quiet)))
        return False


def settled_first_screen(command):
    """The screen the program shows once it waits for its first key, with a
    terminal that answers at once."""
    run = Run(command, 0, True)
    try:
        if not run.until(lambda: "ENTER Selects" in run.terminal.text()):
            raise SystemExit(f"{command[0]}: no first screen within {LIMIT_S:g} s; it showed:\n"
                             + run.terminal.text())
        run.settle(0.3)
        return run.terminal.snapshot()
    finally:
        run.close()


def completed_at(received, reference):
    """When the screen first became `reference`: the chunks replayed as the
    terminal got them, into a model of its own."""
    replay = FakeTerminal(answers=False)
    for arrived, data in received:
        replay.feed(data)
        if replay.snapshot() == reference:
            return arrived
    return None


def first_frame(command, reference, delay_ms, answers):
    """One run: ms to the first complete frame, then what came after it."""
    run = Run(command, delay_ms, answers)
    try:
        if not run.until(lambda: run.shows(reference)):
            raise SystemExit(f"{command[0]} ({delay_ms} ms, answers {answers}): the first screen"
                             f" never completed; it showed:\n{run.terminal.text()}")
        # Answers still on their way arrive 2D after the last query at most,
        # and what the program makes of them reaches the terminal D later.
        run.settle(quiet=3 * delay_ms / 1000.0 + 0.25)
        complete = completed_at(run.link.received, reference)
        # The program had written the frame's last byte D before it arrived.
        written = complete - delay_ms / 1000.0
        late = sum(n for t, kind, n in run.link.sent if kind == "answer" and t > written)
        after = sum(len(d) for t, d in run.link.received if t > complete)
        return {"ms": (complete - run.started) * 1000, "late": late, "after": after,
                "changed": not run.shows(reference)}
    finally:
        run.close()


def burst(command, reference):
    """2000 Rights at once to a program whose terminal reads at 100 KB/s."""
    run = Run(command, 0, True, rate=BURST_RATE)
    try:
        if not run.until(lambda: run.shows(reference)):
            raise SystemExit(f"{command[0]}: no first screen before the burst")
        run.settle(0.3)
        before = len(run.link.received)
        keys_at = time.monotonic()
        run.link.send(RIGHT * BURST_KEYS, "keys")
        taken = BURST_KEYS * len(RIGHT)
        run.until(lambda: sum(n for _, kind, n in run.link.sent if kind == "keys") >= taken,
                  limit=60)
        keys_taken_at = max((t for t, kind, _ in run.link.sent if kind == "keys"), default=None)
        run.settle(quiet=1.0, limit=60)
        output = b"".join(d for _, d in run.link.received[before:])
        last = run.link.received[-1][0] if len(run.link.received) > before else keys_at
        return {
            "frames": output.count(FRAME_MARKER),
            "sync_frames": output.count(b"\x1b[?2026l"),
            "bytes": len(output),
            "last_byte_s": last - keys_at,
            "keys_taken_s": None if keys_taken_at is None else keys_taken_at - keys_at,
            "end_screen_right": run.terminal.snapshot() == reference,
            "end_text": run.terminal.text(),
        }
    finally:
        run.close()


def build_peer(scratch):
    """The peer as compare.py builds it."""
    subprocess.run(["sh", os.path.join(HERE, "ncurses_peer", "build.sh"), scratch], check=True,
                   capture_output=True)
    return [os.path.join(scratch, "ncurses_grid")]


def ms(value):
    return f"{value:.1f}"


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--binary", default=os.path.join(ROOT, "build", "default", "src", "demo",
                                                     "colordemo"))
    ap.add_argument("--quick", action="store_true", help="3 runs a condition instead of 7")
    ap.add_argument("--markdown", action="store_true", help="print the tables as Markdown")
    ap.add_argument("--check", action="store_true", help="exit 1 when a goal is missed")
    opts = ap.parse_args()
    runs = 3 if opts.quick else 7

    scratch = tempfile.mkdtemp(prefix="latency-peer-")
    try:
        peer = build_peer(scratch)
        ours = [os.path.abspath(opts.binary)]
        programs = {"colordemo": ours, "ncurses": peer}
        references = {name: settled_first_screen(cmd) for name, cmd in programs.items()}

        results = {}
        for condition, delay, answers in CONDITIONS:
            for name, cmd in programs.items():
                results[condition, name] = [first_frame(cmd, references[name], delay, answers)
                                            for _ in range(runs)]
        bursts = {name: burst(cmd, references[name]) for name, cmd in programs.items()}
    finally:
        shutil.rmtree(scratch, ignore_errors=True)

    missed = []
    frame_rows = []
    for condition, delay, answers in CONDITIONS:
        row = {}
        for name in programs:
            times = [r["ms"] for r in results[condition, name]]
            row[name] = (min(times), statistics.median(times))
        ratio = row["colordemo"][1] / row["ncurses"][1]
        goal, met = "", None
        if not answers:
            goal, met = f"<= {SILENT_GOAL_MS:g} ms", row["colordemo"][1] <= SILENT_GOAL_MS
        elif delay in RATIO_GOAL_DELAYS:
            goal, met = f"<= {RATIO_GOAL:g} x ncurses", ratio <= RATIO_GOAL
        if met is False:
            missed.append(f"first frame, {condition}")
        late = [r["late"] for r in results[condition, "colordemo"]]
        after = [r["after"] for r in results[condition, "colordemo"]]
        changed = sum(r["changed"] for r in results[condition, "colordemo"])
        frame_rows.append((condition, row, ratio, goal, met, statistics.median(late),
                           statistics.median(after), changed))

    ours_burst = bursts["colordemo"]
    burst_met = ours_burst["last_byte_s"] <= BURST_GOAL_S
    if not burst_met:
        missed.append("burst, last byte")
    if not ours_burst["end_screen_right"]:
        missed.append("burst, end screen")

    verdict = lambda met: "" if met is None else ("met" if met else "MISSED")
    if opts.markdown:
        print(f"First complete frame, ms (min / median of {runs} runs; 80 x 25, xterm answers):\n")
        print("| condition | colordemo | ncurses | colordemo / ncurses | goal | |"
              " late answer bytes | output after them |")
        print("|---|---|---|---|---|---|---|---|")
        for condition, row, ratio, goal, met, late, after, _ in frame_rows:
            print(f"| {condition} | {ms(row['colordemo'][0])} / {ms(row['colordemo'][1])} | "
                  f"{ms(row['ncurses'][0])} / {ms(row['ncurses'][1])} | {ratio:.2f} | {goal} | "
                  f"{verdict(met)} | {late:g} | {after:g} |")
        print(f"\n{BURST_KEYS} Right keys at once, the terminal reading {BURST_RATE // 1000}"
              " KB/s:\n")
        print("| program | frames | bytes | last key to last byte, s | end screen |")
        print("|---|---|---|---|---|")
        for name, b in bursts.items():
            print(f"| {name} | {b['frames']} | {b['bytes']} | {b['last_byte_s']:.2f} | "
                  f"{'right' if b['end_screen_right'] else 'WRONG'} |")
    else:
        print(f"first complete frame, ms: min / median of {runs} runs")
        print(f"{'condition':18} {'colordemo':>15} {'ncurses':>15} {'ratio':>6}  "
              f"{'goal':18} {'':6} {'late answers':>12} {'output after':>12}")
        for condition, row, ratio, goal, met, late, after, changed in frame_rows:
            note = f"  (screen changed after it in {changed} runs)" if changed else ""
            print(f"{condition:18} {ms(row['colordemo'][0]) + ' / ' + ms(row['colordemo'][1]):>15}"
                  f" {ms(row['ncurses'][0]) + ' / ' + ms(row['ncurses'][1]):>15} {ratio:6.2f}  "
                  f"{goal:18} {verdict(met):6} {late:>10g} B {after:>10g} B{note}")
        print("(late answers: answer bytes that reached colordemo after it had written the"
              " first frame;\n output after: what reached the terminal after that frame;"
              " medians)")
        print(f"\nburst: {BURST_KEYS} Right keys at once, terminal reading"
              f" {BURST_RATE // 1000} KB/s (a frame: one rewrite of the subtitle)")
        for name, b in bursts.items():
            taken = "-" if b["keys_taken_s"] is None else f"{b['keys_taken_s']:.2f} s"
            print(f"  {name:10} frames {b['frames']:5}  bytes {b['bytes']:7}  last key to last"
                  f" byte {b['last_byte_s']:.2f} s  (pty took the keys in {taken};"
                  f" synchronized frames {b['sync_frames']})  end screen "
                  f"{'right' if b['end_screen_right'] else 'WRONG'}")
        print(f"  goal: last byte within {BURST_GOAL_S:g} s of the keys, end screen right:"
              f" {verdict(burst_met and ours_burst['end_screen_right'])}")
    for name, b in bursts.items():
        if not b["end_screen_right"]:
            print(f"\n{name}'s screen after the burst:\n{b['end_text']}", file=sys.stderr)
    if missed:
        print("\ngoals missed: " + ", ".join(missed))
        if opts.check:
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
