#!/usr/bin/env python3
"""Runs inside a terminal to learn what it does with the sequences the program
may send. Usage: facts_probe.py DIR.

Steps that change colours paint a strip of the 16 palette entries (row 12)
and wait for the driver, which reads the strip by pixel, to create
DIR/ack-N; query replies and mouse reports go to DIR/facts.json.
"""
import json
import os
import re
import select
import sys
import termios
import time
import tty

from probe import Ask

BEL, ST = "\x07", "\x1b\\"
SEVERAL = [(3 + i, "#%02x%02x%02x" % (0x30 + 16 * i, 0x10, 0x80)) for i in range(8)]

# (name, what is sent before the strip is painted again)
COLOUR_STEPS = [
    ("baseline", ""),
    ("one pair, ST", f"\x1b]4;1;#123456{ST}"),
    ("one pair, BEL", f"\x1b]4;2;#234567{BEL}"),
    ("8 pairs in one sequence, ST",
     "\x1b]4;" + ";".join(f"{n};{c}" for n, c in SEVERAL) + ST),
    ("OSC 104;1, ST", f"\x1b]104;1{ST}"),
    ("bare OSC 104, ST", f"\x1b]104{ST}"),
    ("bare OSC 104, BEL", f"\x1b]4;1;#123456{BEL}\x1b]104{BEL}"),
]

QUERIES = {
    "OSC 4;1;? ST": f"\x1b]4;1;?{ST}",
    "OSC 4;1;? BEL": f"\x1b]4;1;?{BEL}",
    "OSC 10;? BEL": f"\x1b]10;?{BEL}",
    "OSC 11;? BEL": f"\x1b]11;?{BEL}",
    "OSC 12;? BEL": f"\x1b]12;?{BEL}",
    "DECRQM 25": "\x1b[?25$p",
    "DECRQM 2026": "\x1b[?2026$p",
    "DECRQSS SP q": f"\x1bP$q q{ST}",
    "CSI ? u": "\x1b[?u",
}


def Write(fd, text):
    os.write(fd, text.encode())


def Column(fd):
    reply = Ask(fd, "\x1b[6n") or ""
    match = re.search(r"\x1b\[\d+;(\d+)R", reply)
    return int(match.group(1)) if match else None


def Strip(fd):
    Write(fd, "\x1b[12;1H")
    for n in list(range(40, 48)) + list(range(100, 108)):
        Write(fd, f"\x1b[{n}m  ")
    # 24-bit colour: a background block and foreground text, both #123456.
    Write(fd, "\x1b[0m\x1b[14;1H\x1b[48;2;18;52;86m    \x1b[0m \x1b[38;2;18;52;86mMMMMWWWW\x1b[0m")


def AwaitDriver(directory, step):
    open(os.path.join(directory, f"step-{step}"), "w").close()
    ack = os.path.join(directory, f"ack-{step}")
    while not os.path.exists(ack):
        time.sleep(0.05)


def main():
    directory = sys.argv[1]
    fd = os.open("/dev/tty", os.O_RDWR | os.O_NOCTTY)
    saved = termios.tcgetattr(fd)
    facts = {"printed": {}, "replies": {}}
    try:
        tty.setraw(fd)
        Write(fd, "\x1b[?25l\x1b[2J\x1b[H\x1b[7m \x1b[0m\x1b[25;80H\x1b[7m \x1b[0m")
        for step, (name, sequence) in enumerate(COLOUR_STEPS):
            # Anything a terminal prints of the sequence shows as a cursor move.
            Write(fd, "\x1b[8;1H")
            before = Column(fd)
            Write(fd, sequence)
            after = Column(fd)
            facts["printed"][name] = None if None in (before, after) else after - before
            Strip(fd)
            AwaitDriver(directory, step)
        for name, query in QUERIES.items():
            Write(fd, "\x1b[10;1H")
            before = Column(fd)
            facts["replies"][name] = Ask(fd, query)
            after = Column(fd)
            facts["printed"][name] = None if None in (before, after) else after - before
        # A click, made by the driver on the cell at row 18, column 20.
        Write(fd, "\x1b[?1000h\x1b[?1006h")
        AwaitDriver(directory, "mouse")
        got = b""
        deadline = time.monotonic() + 3
        while time.monotonic() < deadline and got.count(b"\x1b") < 2:
            ready, _, _ = select.select([fd], [], [], 0.2)
            if ready:
                got += os.read(fd, 256)
        facts["mouse"] = got.decode("latin-1")
        Write(fd, "\x1b[?1006l\x1b[?1000l\x1b[?25h")
    finally:
        termios.tcsetattr(fd, termios.TCSANOW, saved)
        os.close(fd)
    with open(os.path.join(directory, "facts.json"), "w") as out:
        json.dump(facts, out)


if __name__ == "__main__":
    main()
