#!/usr/bin/env python3
"""What the console's own blink costs, beside a screen with nothing blinking.

Usage: blink_cost.py COLORDEMO [SECONDS]

Starts the demo in an 80x25 pseudo-terminal (answering its start-up
queries) and lets the chooser wait SECONDS (default 10) on its first screen,
whose " Blinking Text " sample blinks: once as the program draws it
(--blink-style console, the default) and once with the blink off
(--blink-style none), the same screen with nothing drawn again. For each:
the frames the program wrote while it waited and their bytes (each pty read
is one write: the frames are half a second apart), the CPU time it used
(/proc/PID/schedstat) and its wake-ups (voluntary context switches, from
/proc/PID/status), each per second. Standard library only.
"""
import os
import pty
import re
import select
import signal
import sys
import time


def cpu_seconds(pid):
    with open(f"/proc/{pid}/schedstat") as f:
        return int(f.read().split()[0]) / 1e9


def wake_ups(pid):
    with open(f"/proc/{pid}/status") as f:
        return int(re.search(r"voluntary_ctxt_switches:\s+(\d+)", f.read()).group(1))


def pump(fd, seconds, frames=None):
    """Reads output for `seconds`, answering cursor and attribute queries."""
    end = time.monotonic() + seconds
    while True:
        left = end - time.monotonic()
        if left <= 0:
            return
        ready, _, _ = select.select([fd], [], [], left)
        if not ready:
            continue
        try:
            data = os.read(fd, 65536)
        except OSError:
            return
        if b"\x1b[6n" in data:
            os.write(fd, b"\x1b[1;1R")
        # As a terminal that reports its palette and takes ours: entry 0 is
        # the PC's black already.
        if b"\x1b]4;0;?" in data:
            os.write(fd, b"\x1b]4;0;rgb:0000/0000/0000\x07" * data.count(b"\x1b]4;0;?"))
        if b"\x1b[c" in data:
            os.write(fd, b"\x1b[?62c")
        if frames is not None:
            frames.append(data)


def measure(program, style, seconds):
    pid, fd = pty.fork()
    if pid == 0:
        os.environ.update(TERM="xterm-256color", LANG="C.UTF-8", LINES="25", COLUMNS="80")
        os.execv(program, [program, "--blink-style", style])
    import fcntl, struct, termios
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    pump(fd, 1.0)  # the first screen, and the answers' window over
    frames = []
    cpu, woken = cpu_seconds(pid), wake_ups(pid)
    pump(fd, seconds, frames)
    cpu, woken = cpu_seconds(pid) - cpu, wake_ups(pid) - woken
    os.kill(pid, signal.SIGTERM)
    os.waitpid(pid, 0)
    os.close(fd)
    return frames, cpu, woken


def main():
    program = sys.argv[1]
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 10.0
    print(f"The chooser's first screen, {seconds:g} s:")
    for style in ("console", "none"):
        frames, cpu, woken = measure(program, style, seconds)
        sizes = sorted({len(frame) for frame in frames})
        print(f"  {style:8} frames {len(frames) / seconds:6.2f}/s, bytes per frame "
              f"{'/'.join(map(str, sizes)) or '-'}, CPU {cpu * 1000 / seconds:7.3f} ms/s, "
              f"wake-ups {woken / seconds:6.2f}/s")


if __name__ == "__main__":
    main()
