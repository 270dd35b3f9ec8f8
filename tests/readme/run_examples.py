#!/usr/bin/env python3
"""Runs the README's shell examples as they are written, each in a scratch tmux
server (so `tmux set` has a server, `tput` a terminal and `git config` a
scratch HOME), choosing with Enter and cancelling with Ctrl+C: every example
must succeed on a choice and do nothing, quietly, on a cancel.

Usage: run_examples.py README BINARY_DIR
The examples are the lines of the ```sh block after the README's
"<!-- ci: examples -->" marker; comment lines and lines without "colordemo
pick" are left out. Exits 77 (skipped) without tmux.
"""
import os
import shlex
import shutil
import subprocess
import sys
import tempfile
import time

DEADLINE = 20.0  # seconds for any one step; a step ends as soon as it is done


def examples(readme):
    lines, found, inside = [], False, False
    for line in open(readme, encoding="utf-8"):
        line = line.rstrip("\n")
        if line == "<!-- ci: examples -->":
            found = True
        elif found and line.startswith("```"):
            if inside:
                break
            inside = True
        elif inside and "colordemo pick" in line and not line.lstrip().startswith("#"):
            lines.append(line.split("  #")[0].rstrip())
    return lines


class Tmux:
    def __init__(self, scratch):
        self.socket = os.path.join(scratch, "tmux.sock")

    def __call__(self, *args, check=True):
        return subprocess.run(["tmux", "-S", self.socket, *args], capture_output=True,
                              text=True, check=check).stdout

    def wait(self, predicate, what):
        end = time.monotonic() + DEADLINE
        while time.monotonic() < end:
            screen = self("capture-pane", "-p", "-t", "t", check=False)
            if predicate(screen):
                return screen
            time.sleep(0.05)
        raise SystemExit(f"no {what} within {DEADLINE:g} s; the pane shows:\n{screen}")


def run(example, key, binary_dir, scratch):
    """Runs one example in a fresh tmux server; returns its status and output."""
    tmux = Tmux(scratch)
    status_file = os.path.join(scratch, "status")
    out_file = os.path.join(scratch, "out")
    for path in (status_file, out_file):
        if os.path.exists(path):
            os.remove(path)
    script = os.path.join(scratch, "example.sh")
    with open(script, "w") as f:
        f.write(f"{example}\necho \"$?\" > {shlex.quote(status_file)}\n")
    env = dict(os.environ, HOME=scratch, PATH=binary_dir + os.pathsep + os.environ["PATH"],
               GIT_CONFIG_NOSYSTEM="1")
    env.pop("TMUX", None)
    subprocess.run(["tmux", "-S", tmux.socket, "-f", "/dev/null", "new-session", "-d", "-s", "t",
                    "-x", "80", "-y", "25",
                    f"bash --norc {shlex.quote(script)} > {shlex.quote(out_file)} 2>&1; sleep 60"],
                   env=env, check=True)
    try:
        tmux.wait(lambda s: "Select Your Desired Color" in s, "chooser")
        tmux("send-keys", "-t", "t", key)
        end = time.monotonic() + DEADLINE
        while not os.path.exists(status_file) or not open(status_file).read().strip():
            if time.monotonic() > end:
                raise SystemExit(f"example did not end: {example}")
            time.sleep(0.05)
        with open(out_file, encoding="utf-8", errors="replace") as f:
            output = f.read()
        return int(open(status_file).read()), output, tmux
    except BaseException:
        tmux("kill-server", check=False)
        raise


def main():
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    if not shutil.which("tmux"):
        print("README examples: skipped, no tmux")
        return 77
    readme, binary_dir = sys.argv[1], os.path.abspath(sys.argv[2])
    lines = examples(readme)
    if not lines:
        raise SystemExit(f"{readme}: no examples after <!-- ci: examples -->")
    failures = 0
    for example in lines:
        with tempfile.TemporaryDirectory() as scratch:
            status, output, tmux = run(example, "Enter", binary_dir, scratch)
            tmux("kill-server", check=False)
            chosen_ok = status == 0
            print(f"{'ok ' if chosen_ok else 'FAIL'} chosen (status {status}): {example}")
            if output.strip():
                print("     printed: " + output.strip().replace("\n", "\n              "))
        with tempfile.TemporaryDirectory() as scratch:
            status, output, tmux = run(example, "C-c", binary_dir, scratch)
            tmux("kill-server", check=False)
            cancel_ok = status != 0 and not output.strip()
            print(f"{'ok ' if cancel_ok else 'FAIL'} cancelled (status {status}"
                  f"{', printed ' + repr(output.strip()) if output.strip() else ''}): {example}")
        failures += (not chosen_ok) + (not cancel_ok)
    print(f"{2 * len(lines) - failures} passed, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
