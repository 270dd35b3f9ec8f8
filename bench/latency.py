#!/usr/bin/env python3
"""colordemo beside the ncurses peer behind an emulated link: the time to the
first complete frame over slow links, and a burst of keys to a slow terminal.

Usage: latency.py [--binary COLORDEMO] [--quick] [--markdown] [--check]

Each program runs in an 80x25 pseudo-terminal (TERM=xterm-256color,
LANG=C.UTF-8; colordemo with --blink-style none, so that the blinking
sample's frames do not come with the time). Between the pty master and a
fake xterm (fake_terminal.py) a proxy delays each direction by D ms; the
fake terminal answers the queries the program sends as xterm 379 does, each
answer leaving as soon as the query has arrived, so that it reaches the
program 2D after it was sent. In the mode
"answers nothing" the terminal stays silent.

First complete frame: the time from the exec to the moment the terminal side
has received what makes its screen (characters, colours as they show, blink)
equal to the program's settled first screen, taken once from a run with
prompt answers. Late answers: the answer bytes the program had not read when
it began to draw (the pty's input queue then) or that came after, what
reached the terminal after the frame, and
whether one Right sent after all that still gives the screen it should.

Burst: once the first screen is up, 2001 Right keys are written at once while
the terminal reads the program's output at 100 KB/s (the proxy reads the pty
no faster, so the program meets a full pty as it would with a slow terminal).
A frame is one rewrite of the subtitle text: every chooser cycle that moves
the frame redraws the subtitle in the new colours, and nothing else writes
it. The time runs from the keys to the last byte that arrived, and the end
screen must equal the one a single Right gives: Right wraps at the end of the
row, and 2001 is one more than a multiple of its 16 colours, so a program
that dropped the burst shows the first screen. One Left more must then give
the first screen again: the program still takes keys, and none was left half
read.

--check fails (exit 1) when a goal is missed: the first frame's median at most
1.15 x the peer's over 10, 25, 49, 50 and 150 ms and at most 10 ms when the
terminal answers nothing; after the burst, the last byte within 0.5 s of the
keys, the right end screen and one Right more moving the frame.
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
sys.dont_write_bytecode = True  # no __pycache__ in the source tree
from fake_terminal import COLUMNS, ROWS, FakeTerminal  # noqa: E402

sys.path.insert(0, os.path.join(HERE, "ncurses_peer"))
from measure import child_environment  # noqa: E402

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

BURST_KEYS, RIGHT, LEFT = 2001, b"\x1b[C", b"\x1b[D"
BURST_RATE = 100_000  # bytes a second the slow terminal reads
BURST_GOAL_S = 0.5
FRAME_MARKER = b"Screen Text Colors"  # the subtitle, redrawn by every move

LIMIT_S = 10.0  # the longest any program is given to reach a screen
CHECK_PAUSE_S = 0.02  # the screen is compared only once the program pauses this long


class Link:
    """The pty master on one side, the fake terminal on the other.

    Output read from the master reaches the terminal `delay` later (no faster
    than `rate` bytes a second when throttled); what the terminal sends
    reaches the master `delay` after it was sent.
    """

    def __init__(self, master, slave, terminal, delay_ms, rate=None):
        self.master, self.slave, self.terminal = master, slave, terminal
        self.delay = delay_ms / 1000.0
        self.rate = rate
        self.tokens, self.refilled = 0.0, time.monotonic()
        self.to_terminal = deque()  # (due, bytes)
        self.to_program = deque()  # (due, kind, bytes)
        self.unwritten = deque()  # [kind, bytes]: due, not yet taken by the pty
        self.received = []  # (time, bytes) as the terminal got them
        # For each chunk read, in the same order: when it was read, and how
        # many bytes of input the program had not read by then.
        self.reads = []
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
            # it: the model's own parsing time does not belong to the link.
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
            unread = struct.unpack("i", fcntl.ioctl(self.slave, termios.FIONREAD, b"\0" * 4))[0]
            self.reads.append((now, unread))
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
    env = child_environment()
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
            # interpreter belongs to neither program's start.
            os.write(stamp_write, repr(time.monotonic()).encode())
            os.close(stamp_write)
            os.execve(command[0], command, env)
        except BaseException as exc:  # noqa: BLE001 - report and leave
            os.write(2, f"latency.py: cannot run {command[0]}: {exc}\n".encode())
        os._exit(127)
    os.close(stamp_write)
    with os.fdopen(stamp_read, "rb") as stamp:
        started = float(stamp.read() or "nan")
    # The slave stays open here for its input queue: what the program has
    # not read yet. (So the master never reports the program's end: that
    # is asked of the child itself.)
    return pid, master, slave, started


def stop(pid, master, slave):
    """Ends the child's process group (the child called setsid, so its id is
    the child's pid) and reaps the child."""
    try:
        os.killpg(pid, signal.SIGKILL)
    except ProcessLookupError:
        pass
    os.waitpid(pid, 0)
    os.close(master)
    os.close(slave)


class Run:
    """One program behind one link."""

    def __init__(self, command, delay_ms, answers, rate=None):
        self.terminal = FakeTerminal(answers)
        self.pid, master, slave, self.started = spawn(command)
        self.link = Link(master, slave, self.terminal, delay_ms, rate)

    def close(self):
        stop(self.pid, self.link.master, self.link.slave)

    def ended(self):
        return self.link.eof or os.waitid(os.P_PID, self.pid, os.WEXITED | os.WNOHANG
                                          | os.WNOWAIT) is not None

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
            if now >= end or (self.ended() and not self.link.pending()):
                return False
            wake = self.link.last_read + CHECK_PAUSE_S if not paused else now + 0.05
            self.link.step(min(end, max(wake, now)))

    def shows(self, reference):
        return self.terminal.snapshot() == reference

    def one_right(self, after_right, limit, key=RIGHT):
        """Sends one Right (or `key`); whether what it draws gives `after_right`."""
        before = len(self.link.received)
        self.link.send(key, "keys")
        return self.until(lambda: len(self.link.received) > before and self.shows(after_right),
                          limit)

    def settle(self, quiet, limit=LIMIT_S):
        """Steps until nothing has arrived, and nothing is under way, for
        `quiet` seconds."""
        end = time.monotonic() + limit
        while time.monotonic() < end and not self.ended():
            last = self.link.received[-1][0] if self.link.received else self.started
            now = time.monotonic()
            if not self.link.pending() and now - last >= quiet:
                return True
            self.link.step(min(end, now + 0.05, max(now, last + quiet)))
        return False


def settled_screens(command):
    """The screens the program shows once it waits for its first key, and
    after one Right, with a terminal that answers at once."""
    run = Run(command, 0, True)
    try:
        if not run.until(lambda: "ENTER Selects" in run.terminal.text()):
            raise SystemExit(f"{command[0]}: no first screen within {LIMIT_S:g} s; it showed:\n"
                             + run.terminal.text())
        run.settle(0.3)
        first = run.terminal.snapshot()
        run.link.send(RIGHT, "keys")
        if not run.until(lambda: not run.shows(first)):
            raise SystemExit(f"{command[0]}: a Right changed nothing")
        run.settle(0.3)
        return first, run.terminal.snapshot()
    finally:
        run.close()


def frame_times(received, reference):
    """The chunk after which the screen first changed, and the moment it
    first became `reference`: the chunks replayed as the terminal got them,
    into a model of its own."""
    replay = FakeTerminal(answers=False)
    blank, began = replay.snapshot(), None
    for i, (arrived, data) in enumerate(received):
        replay.feed(data)
        shown = replay.snapshot()
        if began is None and shown != blank:
            began = i
        if shown == reference:
            return began, arrived
    return began, None


def first_frame(command, references, delay_ms, answers):
    """One run: ms to the first complete frame, then what came after it and
    whether a Right still moves the frame once the late answers are in."""
    reference, after_right = references
    run = Run(command, delay_ms, answers)
    try:
        if not run.until(lambda: run.shows(reference)):
            raise SystemExit(f"{command[0]} ({delay_ms} ms, answers {answers}): the first screen"
                             f" never completed; it showed:\n{run.terminal.text()}")
        # Answers still on their way arrive 2D after the last query at most,
        # and what the program makes of them reaches the terminal D later.
        run.settle(quiet=3 * delay_ms / 1000.0 + 0.25)
        began, complete = frame_times(run.link.received, reference)
        # Once it draws, the program no longer waits for answers: those it
        # had not read by then, and those that came after, it reads as input.
        drawing, unread = run.link.reads[began]
        late = unread + sum(n for t, kind, n in run.link.sent if kind == "answer" and t > drawing)
        after = sum(len(d) for t, d in run.link.received if t > complete)
        right_works = run.one_right(after_right, limit=2 * delay_ms / 1000 + 1)
        return {"ms": (complete - run.started) * 1000, "late": late, "after": after,
                "right_works": right_works}
    finally:
        run.close()


def burst(command, references):
    """2001 Rights at once to a program whose terminal reads at 100 KB/s,
    which lead to the screen one Right gives, then one Left back."""
    reference, after_right = references
    run = Run(command, 0, True, rate=BURST_RATE)
    try:
        if not run.until(lambda: run.shows(reference)):
            raise SystemExit(f"{command[0]}: no first screen before the burst")
        run.settle(0.3)
        before = len(run.link.received)
        keys_at = time.monotonic()
        run.link.send(RIGHT * BURST_KEYS, "keys")
        run.settle(quiet=2.0, limit=60)
        output = b"".join(d for _, d in run.link.received[before:])
        last = run.link.received[-1][0] if len(run.link.received) > before else keys_at
        end_screen = run.terminal.snapshot()
        left_works = run.one_right(reference, limit=5, key=LEFT)
        return {
            "frames": output.count(FRAME_MARKER),
            "sync_frames": output.count(b"\x1b[?2026l"),
            "bytes": len(output),
            "last_byte_s": last - keys_at,
            "end_screen_right": end_screen == after_right,
            "right_works": left_works,
            "end_text": run.terminal.text(),
        }
    finally:
        run.close()


def build_peer(scratch):
    """The peer as compare.py builds it."""
    built = subprocess.run(["sh", os.path.join(HERE, "ncurses_peer", "build.sh"), scratch],
                           capture_output=True, text=True, check=False)
    if built.returncode != 0:
        raise SystemExit("cannot build the ncurses peer (needs a C compiler, libncurses-dev and"
                         " ncurses-bin):\n" + built.stderr)
    return [os.path.join(scratch, "ncurses_grid")]


def min_median(values):
    return f"{min(values):.1f} / {statistics.median(values):.1f}"


def median_and_most(values):
    median, most = statistics.median(values), max(values)
    return f"{median:g}" if most == median else f"{median:g} (max {most:g})"


def verdict(met):
    return "" if met is None else ("met" if met else "MISSED")


def table(headers, rows, markdown):
    if markdown:
        lines = ["| " + " | ".join(headers) + " |", "|" + "---|" * len(headers)]
        return "\n".join(lines + ["| " + " | ".join(row) + " |" for row in rows])
    widths = [max(len(str(cell)) for cell in column) for column in zip(headers, *rows)]
    return "\n".join("  ".join(cell.ljust(width) if i == 0 else cell.rjust(width)
                               for i, (cell, width) in enumerate(zip(line, widths))).rstrip()
                     for line in [headers] + rows)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0].replace("\n", " "))
    ap.add_argument("--binary", default=os.path.join(ROOT, "build", "default", "src", "demo",
                                                     "colordemo"))
    ap.add_argument("--quick", action="store_true", help="3 runs a condition instead of 7")
    ap.add_argument("--markdown", action="store_true", help="print the tables as Markdown")
    ap.add_argument("--check", action="store_true", help="exit 1 when a goal is missed")
    opts = ap.parse_args()
    runs = 3 if opts.quick else 7
    if not os.access(opts.binary, os.X_OK):
        ap.error(f"no program at {opts.binary}: build it, or give --binary")

    scratch = tempfile.mkdtemp(prefix="latency-peer-")
    try:
        peer = build_peer(scratch)
        # The blinking sample drawn still: its frames come with the time and
        # would never let the output go quiet.
        ours = [os.path.abspath(opts.binary), "--blink-style", "none"]
        programs = {"colordemo": ours, "ncurses": peer}
        references = {name: settled_screens(cmd) for name, cmd in programs.items()}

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
        ours_runs, theirs_runs = results[condition, "colordemo"], results[condition, "ncurses"]
        ours_ms = [r["ms"] for r in ours_runs]
        theirs_ms = [r["ms"] for r in theirs_runs]
        ratio = statistics.median(ours_ms) / statistics.median(theirs_ms)
        goal, met = "", None
        if not answers:
            goal, met = f"<= {SILENT_GOAL_MS:g} ms", statistics.median(ours_ms) <= SILENT_GOAL_MS
        elif delay in RATIO_GOAL_DELAYS:
            goal, met = f"<= {RATIO_GOAL:g} x ncurses", ratio <= RATIO_GOAL
        if met is False:
            missed.append(f"first frame, {condition}")
        frame_rows.append([
            condition, min_median(ours_ms), min_median(theirs_ms), f"{ratio:.2f}", goal,
            verdict(met), median_and_most([r["late"] for r in ours_runs]),
            f"{statistics.median(r['after'] for r in ours_runs):g}",
            f"{sum(r['right_works'] for r in ours_runs)} of {runs}"])

    burst_rows = []
    for name, b in bursts.items():
        met = None
        if name == "colordemo":
            met = b["last_byte_s"] <= BURST_GOAL_S and b["end_screen_right"] and b["right_works"]
            if b["last_byte_s"] > BURST_GOAL_S:
                missed.append("burst, last byte")
            if not (b["end_screen_right"] and b["right_works"]):
                missed.append("burst, end screen")
        burst_rows.append([name, str(b["frames"]), str(b["sync_frames"]), str(b["bytes"]),
                           f"{b['last_byte_s']:.2f}", "right" if b["end_screen_right"] else "WRONG",
                           "yes" if b["right_works"] else "NO", verdict(met)])

    print(f"First complete frame, ms from the exec (min / median of {runs} runs), 80 x 25,"
          " the terminal answering as xterm does after the one-way delay:\n")
    print(table(["condition", "colordemo", "ncurses", "colordemo / ncurses", "goal", "met",
                 "late answer bytes", "output after the frame", "a Right then moves"],
                frame_rows, opts.markdown))
    print("\nLate answer bytes: answers colordemo had not read when it began to draw, or that"
          " came after\n(medians); output after the frame: what reached the terminal after it; a Right"
          " then moves:\nruns in which one Right sent after all that gave the screen one Right"
          " gives.\n")
    print(f"{BURST_KEYS} Right keys at once to a terminal that reads {BURST_RATE // 1000} KB/s"
          " (a frame: one rewrite of the subtitle):\n")
    print(table(["program", "frames", "synchronized frames", "bytes", "last key to last byte, s",
                 "end screen", "a Left then moves", f"goal: <= {BURST_GOAL_S:g} s, end right"],
                burst_rows, opts.markdown))
    for name, b in bursts.items():
        if not (b["end_screen_right"] and b["right_works"]):
            print(f"\n{name}'s screen after the burst and one Left:\n{b['end_text']}",
                  file=sys.stderr)
    if missed:
        print("\ngoals missed: " + "; ".join(missed))
        if opts.check:
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
