#!/usr/bin/env python3
"""Asks the terminal it runs in about its state and writes the raw replies as JSON.

Runs inside the terminal under test (started by wrapper.sh). Every query is
followed by DA1, which every terminal here answers, so a query that gets no
answer costs one round trip, not a timeout. Nothing is printed: the cursor
stays where the program under test left it: the position (CPR) is read first
and set again at the end.
"""
import json
import os
import re
import select
import sys
import termios
import time
import tty

BEL = "\x07"
ST = "\x1b\\"

# What the checks compare before and after a run. OSC queries end with BEL:
# every terminal here takes it, and one prints a stray backslash for ST.
STATE_QUERIES = {
    "cpr": "\x1b[6n",
    "palette": "".join(f"\x1b]4;{i};?{BEL}" for i in range(16)),
    "foreground": f"\x1b]10;?{BEL}",
    "background": f"\x1b]11;?{BEL}",
    "cursor_colour": f"\x1b]12;?{BEL}",
    "cursor_visible": "\x1b[?25$p",
    "synchronized": "\x1b[?2026$p",
    "cursor_shape": f"\x1bP$q q{ST}",
    "kitty_flags": "\x1b[?u",
}

DA1_REPLY = re.compile(rb"\x1b\[\?[0-9;]*c")


# How long a query waits for its answer (terminals.py shortens it where DA1
# never comes, so that every query waits it out).
WAIT = float(os.environ.get("REALTERM_PROBE_WAIT", "2.0"))


def Ask(fd, query, timeout=WAIT):
    """The bytes that came back for `query`, without the DA1 reply; None if nothing
    came. A terminal that does not answer DA1 (dvtm, Emacs's term) may still
    answer the query: what came by the deadline."""
    os.write(fd, (query + "\x1b[c").encode())
    got = b""
    deadline = time.monotonic() + timeout
    while True:
        match = DA1_REPLY.search(got)
        if match:
            return (got[: match.start()] + got[match.end() :]).decode("latin-1")
        left = deadline - time.monotonic()
        if left <= 0:
            return got.decode("latin-1") if got else None
        ready, _, _ = select.select([fd], [], [], left)
        if ready:
            got += os.read(fd, 4096)


def AskAll(queries):
    fd = os.open("/dev/tty", os.O_RDWR | os.O_NOCTTY)
    saved = termios.tcgetattr(fd)
    try:
        tty.setraw(fd)
        # What the terminal sent that nobody asked for (and the shell would get).
        pending = b""
        while select.select([fd], [], [], 0)[0]:
            pending += os.read(fd, 4096)
        replies = {name: Ask(fd, query) for name, query in queries.items()}
        replies["unasked"] = pending.decode("latin-1")
        # Some terminals act on queries they do not know (st takes CSI ? u as
        # "restore the cursor", zutty prints the final byte of DECRQM): put
        # the cursor back where it was found.
        position = re.search(r"\x1b\[(\d+);(\d+)R", replies.get("cpr") or "")
        if position:
            # dvtm counts from 0: a 0 says so.
            row, column = int(position.group(1)), int(position.group(2))
            from_zero = 1 if 0 in (row, column) else 0
            os.write(fd, f"\x1b[{row + from_zero};{column + from_zero}H".encode())
        return replies
    finally:
        termios.tcsetattr(fd, termios.TCSANOW, saved)
        os.close(fd)


def main():
    # A terminal that shows a query as text is not asked it (terminals.py says which).
    left_out = os.environ.get("REALTERM_NOT_ASKED", "").split(",")
    replies = AskAll({k: v for k, v in STATE_QUERIES.items() if k not in left_out})
    with open(sys.argv[1] + ".tmp", "w") as out:
        json.dump(replies, out)
    os.rename(sys.argv[1] + ".tmp", sys.argv[1])


if __name__ == "__main__":
    main()
