#!/usr/bin/env python3
"""CPU time colordemo uses while it waits for a key.

Usage: idle_cpu.py COLORDEMO [SECONDS [ARGUMENT...]]

Starts the program in an 80x25 pseudo-terminal (answering its start-up
queries), then lets it wait SECONDS (default 10) in each of its waits: the
chooser's key loop, "Press a key...", and the first question's line input.
Prints the CPU time of each wait, read from /proc/PID/schedstat. The
ARGUMENTs go to the program (--blink-style none: the chooser's blinking
sample drawn still, so that its wait is as idle as the others).
Standard library only.
"""
import os
import pty
import select
import signal
import sys
import time

def cpu_seconds(pid):
    # schedstat's first field is the time spent on a CPU, in nanoseconds:
    # finer than the clock ticks of /proc/PID/stat.
    with open(f"/proc/{pid}/schedstat") as f:
        return int(f.read().split()[0]) / 1e9


def pump(fd, seconds):
    """Read output for `seconds`, answering cursor and attribute queries."""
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


def main():
    program = sys.argv[1]
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 10.0
    arguments = sys.argv[3:]
    pid, fd = pty.fork()
    if pid == 0:
        os.environ.update(TERM="xterm-256color", LANG="C.UTF-8", LINES="25", COLUMNS="80")
        os.execv(program, [program] + arguments)
    import fcntl, struct, termios
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    pump(fd, 0.5)
    results = []
    for name, keys in (("chooser key loop", b""), ("Press a key...", b"\r\r"),
                       ("line input", b"\x1b[1;5A"), ("Hit any key", b"\x03")):
        if keys:
            os.write(fd, keys)
            pump(fd, 0.3)
        before = cpu_seconds(pid)
        pump(fd, seconds)
        results.append((name, cpu_seconds(pid) - before))
    os.kill(pid, signal.SIGTERM)
    os.waitpid(pid, 0)
    print(f"CPU time while waiting {seconds:g} s:")
    for name, used in results:
        print(f"  {name:18} {used * 1000:8.3f} ms")


if __name__ == "__main__":
    main()
