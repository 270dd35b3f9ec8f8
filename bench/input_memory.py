#!/usr/bin/env python3
"""Resident memory of colordemo under endless or huge input.

Runs the program on a pseudo-terminal with standard input from /dev/zero
(an input that never ends) and from a pipe of a few megabytes of keys, and
samples VmRSS from /proc while it runs. --check fails above the target.
"""
import argparse
import os
import pty
import select
import subprocess
import sys
import time

TARGET_KIB = 4096


def Rss(pid):
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except FileNotFoundError:
        return None
    return None


def Measure(binary, stdin, seconds):
    master, slave = pty.openpty()
    os.set_blocking(master, False)
    env = dict(os.environ, TERM="xterm-256color", LINES="25", COLUMNS="80")
    import fcntl, struct, termios
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    proc = subprocess.Popen([binary], stdin=stdin, stdout=slave, stderr=slave, env=env,
                            start_new_session=True)
    os.close(slave)
    peak, end = 0, time.monotonic() + seconds
    while time.monotonic() < end and proc.poll() is None:
        select.select([master], [], [], 0.05)
        try:
            while os.read(master, 65536):
                pass
        except (BlockingIOError, OSError):
            pass
        rss = Rss(proc.pid)
        if rss:
            peak = max(peak, rss)
    ended = proc.poll() is not None
    if not ended:
        proc.terminate()
        proc.wait(5)
    os.close(master)
    return peak, ended


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("binary")
    parser.add_argument("--seconds", type=float, default=5)
    parser.add_argument("--check", action="store_true")
    args = parser.parse_args()
    results = []
    with open("/dev/zero", "rb") as zero:
        results.append(("/dev/zero", *Measure(args.binary, zero, args.seconds)))
    keys = os.path.join(os.environ.get("TMPDIR", "/tmp"), f"colordemo-keys-{os.getpid()}")
    with open(keys, "wb") as f:
        f.write(b"\x1b[C" * 3_000_000 + b"\r")  # 9 MB of Right, then Enter
    with open(keys, "rb") as f:
        results.append(("9 MB of keys", *Measure(args.binary, f, args.seconds)))
    os.unlink(keys)
    failed = False
    for name, peak, ended in results:
        print(f"{name:14} peak resident {peak} KiB ({'ended' if ended else 'still running'})")
        failed |= peak > TARGET_KIB
    if args.check and failed:
        print(f"above the {TARGET_KIB} KiB target", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
