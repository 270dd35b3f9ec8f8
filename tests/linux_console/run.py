#!/usr/bin/env python3
"""Runs colordemo on the Linux console of a QEMU virtual machine (Debian's
kernel, busybox and the program in an initramfs made here), once in VGA text
mode and once on the framebuffer console, with keys by QMP send-key and the
screen by QMP screendump, and checks the colours of the chooser, the keys,
the blinking-form step, the result, and the console after the normal end
and after SIGTERM: termios, the palette, the prompt's rows, and a shell.

Exit status 0 when every check passed (or failed as its entry in the table
of expected failures says); 77 when QEMU, the kernel or busybox is missing.
"""
import argparse
import glob
import os
import shutil
import sys
import tempfile
import time

os.environ["PYTHONDONTWRITEBYTECODE"] = "1"
sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "real_terminals"))
from expected import EXPECTED_FAILURES  # noqa: E402
from grid import VGA, Hex, Near  # noqa: E402
from initramfs import Initramfs  # noqa: E402
from machine import Machine, NoMachine  # noqa: E402
from session import BLINK_SAMPLING, BLINKING_SAMPLE, FrameTop, SampleCell  # noqa: E402
from xsession import WaitUntil  # noqa: E402

SKIP_STATUS = 77
# How each mode boots: VGA text mode (vgacon) and a VESA framebuffer (fbcon).
MODES = {"linux-vga": "vga=normal nomodeset", "linux-fb": "vga=0x311"}
STRIP_ROW = 12
FRAME_ROW = 21  # the top lines of the frames around the two forms


class ConsoleRun:
    """Both runs in one boot of one mode, and their checks."""

    def __init__(self, machine):
        self.machine = machine
        self.results = {}  # check -> (passed, detail)

    def Check(self, check, ok, detail):
        self.results[check] = (bool(ok), detail)
        return ok

    def ShowsWhen(self, predicate, timeout=15.0):
        def Try():
            shot = self.machine.Shot()
            return shot if predicate(shot) else None
        return WaitUntil(Try, timeout, interval=0.1)

    def Go(self, boot_timeout):
        m = self.machine
        if not self.Check("boot", m.Await("calibrate", boot_timeout), "the session on tty1"):
            return
        shot = m.Settled()
        self.strip_before = shot.Strip(STRIP_ROW)
        m.Send("calibrated")
        # The demo starts on 10 on 4, pick on 7 on 0.
        for run, title, frame in (("sigterm", "demo, SIGTERM", FrameTop(10, 4)),
                                  ("normal", "pick --blink, normal end", FrameTop(7, 0))):
            self.run = run
            if not m.Await("started", 30):
                return self.Check(f"{run}:started", False, "the program did not start")
            shot = self.ShowsWhen(lambda s: s.Inked(*frame) and s.Inked(24, 30, 15), 20)
            if not self.Check(f"{run}:chooser", shot, f"{title}: the chooser's first screen"):
                m.Save(f"{run}-no-chooser.ppm")
                return
            shot = m.Settled()
            m.Save(f"{run}-chooser.ppm")
            self.Colours(shot)
            if run == "sigterm":
                self.ShiftTab()
                m.Send("term")
            else:
                self.Keys()
            ended = m.Await("ended", 20)
            if not self.Check(f"{run}:ended", ended, "the program ended"):
                m.Save(f"{run}-stuck.ppm")
                if run == "normal":
                    m.Send("term")
                return
            _, _, status, termios, out = (ended + [""])[:5]
            if run == "normal":
                self.Check("normal:result", status == "0" and out.startswith("25_1_"),
                           f"status {status}, printed {out.replace('_', ' ')!r}")
            else:
                self.Check("sigterm:status", status != "", f"status {status}")
            self.Check(f"{run}:termios", termios == "same", "stty -g before and after")
            if not m.Await("strip", 10):
                return self.Check(f"{run}:strip", False, "no palette strip after the end")
            self.After(m.Settled())
            m.Save(f"{run}-after.ppm")
            m.Send("shown")
            self.Shell()
            m.Await("shell-ended", 20)

    def Shown(self, pc):
        """What PC colour `pc` shows as: the program leaves the console's
        palette as it found it (the PC's, but for the entry set before the
        run), so the entry of the same ANSI number there. The strip shows the
        eight dark entries only (the console has no bright backgrounds); the
        bright ones are left as the PC's."""
        ansi = (pc & 0b1010) | ((pc & 1) << 2) | ((pc & 4) >> 2)
        return self.strip_before[ansi] if ansi < 8 else VGA[pc]

    def Colours(self, shot):
        wrong = []
        for bg in range(8):
            for fg in range(16):
                row, column = SampleCell(fg, bg)
                got_bg, got_fg, _ = shot.Colours(row, column, 3)
                if not Near(got_bg, self.Shown(bg)) or (fg != bg
                                                        and not Near(got_fg, self.Shown(fg))):
                    wrong.append(f"{fg} on {bg}: {Hex(got_fg)} on {Hex(got_bg)}")
        self.Check(f"{self.run}:colours", not wrong, f"{128 - len(wrong)}/128 right"
                   + (f", e.g. {', '.join(wrong[:3])}" if wrong else ""))
        blanks = [r for r in (2, 4) if not Near(shot.Background(r, 1, 80), VGA[0])]
        self.Check(f"{self.run}:blank cells", not blanks, f"rows 2 and 4 in PC black"
                   + (f"; not rows {blanks}" if blanks else ""))

    def ShiftTab(self):
        """Shift+Tab moves the frame to foreground 0, Tab to 15; the console's
        default keymap sends Tab for both, which the detail says."""
        self.machine.Keys("shift-tab")
        where = {FrameTop(0, 4): "0 on 4 (Shift+Tab)", FrameTop(15, 4): "15 on 4 (as Tab)"}
        old = FrameTop(10, 4)
        shot = self.ShowsWhen(lambda s: not s.Inked(*old) and any(s.Inked(*c) for c in where))
        landed = [text for cell, text in where.items() if shot and shot.Inked(*cell)]
        self.Check("sigterm:shift+tab", len(landed) == 1,
                   f"frame from 10 on 4 to {landed[0] if len(landed) == 1 else 'neither'}")

    def Keys(self):
        """Right, Right, Down; Enter; Right to the blinking form; Enter: pick
        prints 9 + 16 (blinking) on 1."""
        m = self.machine
        m.Keys("right", "right", "down")
        new, old = FrameTop(9, 1), FrameTop(7, 0)
        walked = self.ShowsWhen(lambda s: s.Inked(*new) and not s.Inked(*old), 10)
        if not self.Check("normal:walk", walked, "frame from 7 on 0 to 9 on 1"):
            m.Save("normal-walk.ppm")
        m.Keys("ret")
        standard = self.ShowsWhen(lambda s: s.Inked(FRAME_ROW, 7) and not s.Inked(FRAME_ROW, 51))
        m.Keys("right")
        blinking = standard and self.ShowsWhen(
            lambda s: s.Inked(FRAME_ROW, 51) and not s.Inked(FRAME_ROW, 7))
        # The sample must be seen to blink: its text in some screenshots and
        # not in others.
        inked = blank = 0
        end = time.monotonic() + BLINK_SAMPLING
        while blinking and time.monotonic() < end:
            if m.Shot().Inked(*BLINKING_SAMPLE):
                inked += 1
            else:
                blank += 1
        self.Check("normal:blink", blinking and inked > 0 and blank > 0,
                   "frames on both forms" + (f"; the blinking sample inked in {inked} of "
                                             f"{inked + blank} screenshots in {BLINK_SAMPLING:g} s"
                                             if blinking else ": not seen"))
        if not (blinking and inked and blank):
            m.Save("normal-blink.ppm")
        m.Keys("ret")

    def StripRow(self, shot):
        """The row wrapper's strip was drawn on: 16 blocks without glyphs, most
        of them in colours of their own."""
        for row in range(25, 0, -1):
            blocks = [shot.Colours(row, 1 + 2 * i, 2) for i in range(16)]
            if all(ink < 3 for _, _, ink in blocks) and len({b for b, _, _ in blocks}) >= 8:
                return row
        return None

    def After(self, shot):
        run = self.run
        row = self.StripRow(shot)
        self.row = row
        if not self.Check(f"{run}:strip", row, "the palette strip after the end"):
            return
        strip = shot.Strip(row)
        changed = [f"{i}: {Hex(a)} -> {Hex(b)}" for i, (a, b) in
                   enumerate(zip(self.strip_before, strip)) if not Near(a, b, 4)]
        self.Check(f"{run}:palette", not changed, "the strip as before the run"
                   + (f"; changed: {', '.join(changed[:3])}" if changed else ""))
        wrong = [f"row {r} on {Hex(shot.Background(r, 35, 46))}" for r in range(row, 26)
                 if not Near(shot.Background(r, 35, 46), VGA[0])]
        self.Check(f"{run}:bottom rows", not wrong, f"rows {row}-25 in PC black"
                   + (f"; {', '.join(wrong[:2])}" if wrong else ""))

    def Shell(self):
        """`echo ok` typed at the shell's prompt is echoed in the console's
        default colours and answered on a row of its own in the same glyphs."""
        m, run = self.machine, self.run
        before = m.Shot()
        WaitUntil(lambda: m.Shot().image.data != before.image.data, 10, interval=0.1)
        m.Settled()  # the shell's banner and prompt
        m.Type("echo ok")
        m.Keys("ret")
        found = WaitUntil(lambda: self.Answered(m.Shot()), 10, interval=0.2)
        if found:
            shot, row, column = found
            background, foreground, _ = shot.Colours(row - 1, column - 5, 7)
            self.Check(f"{run}:shell", True, f"echo ok on row {row - 1} answered ok")
            self.Check(f"{run}:shell colours", Near(background, VGA[0])
                       and Near(foreground, VGA[7]),
                       f"typed text {Hex(foreground)} on {Hex(background)}")
        else:
            self.Check(f"{run}:shell", False, "no answer to echo ok")
            m.Save(f"{run}-shell.ppm")
        m.Type("exit")
        m.Keys("ret")

    @staticmethod
    def Answered(shot):
        """(shot, row, column of 'o' in the command) for a row holding only two
        characters drawn as the last two of the row above it."""
        for row in range(25, 1, -1):
            if not shot.Inked(row, 1, 2) or shot.Inked(row, 3, 78):
                continue
            o, k = shot.Glyph(row, 1), shot.Glyph(row, 2)
            for column in range(6, 80):
                if shot.Glyph(row - 1, column) == o and shot.Glyph(row - 1, column + 1) == k:
                    return shot, row, column
        return None


def KvmOpens():
    try:
        os.close(os.open("/dev/kvm", os.O_RDWR))
        return True
    except OSError:
        return False


def Boot(name, initrd, kernel, accel, work, log):
    """The run's results; None when KVM did not boot the machine at all
    (some hosts' /dev/kvm opens but runs nothing)."""
    machine = Machine(work, initrd, kernel, MODES[name], accel, log)
    try:
        run = ConsoleRun(machine)
        run.Go(15 if accel == "kvm" else 180)
    finally:
        machine.Stop()
    if accel == "kvm" and not run.results["boot"][0]:
        return None
    return run.results


def TestMode(name, binary, kernel, accels, keep):
    """Boots with the first accelerator that works, and drops KVM from
    `accels` for the next mode when it did not."""
    work = tempfile.mkdtemp(prefix=f"{name}-")
    with open(os.path.join(work, "machine.log"), "w") as log:
        initrd = Initramfs(binary, work)
        results = Boot(name, initrd, kernel, accels[0], work, log)
        if results is None:
            print("KVM opens but did not boot the machine within 15 s: TCG from here on")
            accels.pop(0)
            results = Boot(name, initrd, kernel, accels[0], work, log)
    passed = all(ok for ok, _ in results.values())
    if not keep and passed:
        shutil.rmtree(work, ignore_errors=True)
    return results, work


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--binary", required=True)
    parser.add_argument("--mode", action="append", choices=sorted(MODES))
    parser.add_argument("--keep", action="store_true", help="keep the work directories")
    args = parser.parse_args()
    kernels = sorted(glob.glob("/boot/vmlinuz-*"))
    for need, there in (("qemu-system-x86_64", shutil.which("qemu-system-x86_64")),
                        ("a kernel in /boot (linux-image-amd64)", kernels),
                        ("busybox (busybox-static)", os.path.exists("/bin/busybox"))):
        if not there:
            print(f"skipped: no {need}")
            return SKIP_STATUS
    if not os.access(kernels[-1], os.R_OK):
        print(f"skipped: {kernels[-1]} cannot be read")
        return SKIP_STATUS
    accels = ["kvm", "tcg"] if KvmOpens() else ["tcg"]
    print(f"kernel {kernels[-1]}")
    bad = []
    for name in args.mode or list(MODES):
        started = time.monotonic()
        try:
            results, work = TestMode(name, os.path.abspath(args.binary), kernels[-1], accels,
                                     args.keep)
        except NoMachine as e:
            print(f"skipped: QEMU cannot run here: {e}")
            return SKIP_STATUS
        print(f"{name} ({accels[0].upper()}, {time.monotonic() - started:.0f} s):")
        for check, (ok, detail) in results.items():
            expected = EXPECTED_FAILURES.get((name, check))
            if expected:
                verdict = "known" if not ok and expected[0] in detail else "mismatch"
            else:
                verdict = "pass" if ok else "fail"
            print(f"  {check:22} {verdict:8} {detail}")
            if verdict in ("fail", "mismatch"):
                bad.append(f"{name} {check}")
        for (terminal, check), (shows, fault) in EXPECTED_FAILURES.items():
            if terminal == name and check not in results:
                print(f"  {check:22} mismatch not checked; expected.py: {fault}")
                bad.append(f"{name} {check}")
        if any(name in b for b in bad):
            print(f"  screendumps and the serial log in {work}")
    if bad:
        print("FAILED: " + ", ".join(bad))
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
