"""The virtual machine: QEMU with its serial line (the session's lines and
the driver's commands) and its QMP socket (keys and screendumps), and the
cells of a screendump."""
import json
import os
import socket
import subprocess
import time

from grid import INK, Distance
from xsession import Image, WaitUntil


class Cells:
    """The 80 x 25 cells of a screendump: 9 x 16 pixels in VGA text mode
    (720 x 400), 8 x 16 on the framebuffer, from the top-left corner."""

    def __init__(self, image):
        self.image = image
        self.width = 9 if image.width == 720 else 8

    def Colours(self, row, column, span=1):
        """(background, foreground or None, drawn pixels) as in the X runs."""
        counts = {}
        x0, y0 = (column - 1) * self.width, (row - 1) * 16
        for y in range(y0, y0 + 16):
            for x in range(x0, x0 + span * self.width):
                p = self.image.Pixel(x, y)
                counts[p] = counts.get(p, 0) + 1
        background = max(counts, key=counts.get)
        far = {c: n for c, n in counts.items() if Distance(c, background) > INK}
        if not far:
            return background, None, 0
        return background, max(far, key=far.get), sum(far.values())

    def Background(self, row, column, span=1):
        return self.Colours(row, column, span)[0]

    def Inked(self, row, column, span=1):
        return self.Colours(row, column, span)[2] >= 3

    def Glyph(self, row, column):
        """The cell's pixels as drawn or not, to compare two cells' characters."""
        x0, y0 = (column - 1) * self.width, (row - 1) * 16
        background = self.Background(row, column)
        return tuple(Distance(self.image.Pixel(x, y), background) > INK
                     for y in range(y0, y0 + 16) for x in range(x0, x0 + self.width))

    def Strip(self, row):
        return [self.Background(row, 1 + 2 * i, 2) for i in range(16)]


class NoMachine(Exception):
    """QEMU could not run here; the message says why."""


class Machine:
    """One QEMU virtual machine: its serial line (the session's lines and the
    driver's commands) and its QMP socket (keys and screendumps)."""

    def __init__(self, work, initrd, kernel, append, accel, log):
        self.work, self.log = work, log
        serial, qmp = os.path.join(work, "serial.sock"), os.path.join(work, "qmp.sock")
        self.process = subprocess.Popen(
            ["qemu-system-x86_64", "-accel", accel, "-m", "512", "-no-reboot",
             "-kernel", kernel, "-initrd", initrd, "-vga", "std", "-display", "none",
             "-append", f"console=ttyS0 quiet loglevel=0 panic=-1 {append}",
             "-chardev", f"socket,id=serial,path={serial},server=on,wait=on",
             "-serial", "chardev:serial", "-qmp", f"unix:{qmp},server=on,wait=off"],
            stdout=log, stderr=log)
        try:
            self.serial = self._Connect(serial)
            self.qmp = self._Connect(qmp)
        except NoMachine:
            self.Stop()
            raise
        self.pending, self.qmp_pending = b"", b""
        self.Qmp("qmp_capabilities")

    def _Connect(self, path):
        def Try():
            if self.process.poll() is not None:
                raise NoMachine(f"QEMU exited with status {self.process.returncode} "
                                f"(see {self.log.name})")
            try:
                s = socket.socket(socket.AF_UNIX)
                s.connect(path)
                return s
            except OSError:
                return None
        s = WaitUntil(Try, 30)
        if not s:
            raise NoMachine(f"no QEMU socket at {path} within 30 s")
        return s

    def Qmp(self, command, **arguments):
        self.qmp.sendall(json.dumps({"execute": command, "arguments": arguments}).encode())
        while True:
            while b"\n" not in self.qmp_pending:
                self.qmp_pending += self.qmp.recv(65536)
            line, self.qmp_pending = self.qmp_pending.split(b"\n", 1)
            reply = json.loads(line)
            if "error" in reply:
                raise RuntimeError(f"QMP {command}: {reply['error']}")
            if "return" in reply:
                return reply["return"]

    def Keys(self, *names):
        for name in names:
            keys = [{"type": "qcode", "data": k} for k in name.split("-")]
            self.Qmp("send-key", keys=keys)
            time.sleep(0.05)

    def Type(self, text):
        self.Keys(*["spc" if c == " " else c for c in text])

    def Shot(self):
        path = os.path.join(self.work, "screen.ppm")
        self.Qmp("screendump", filename=path)
        with open(path, "rb") as f:
            return Cells(Image.FromPpm(f.read()))

    def Settled(self, timeout=3.0):
        last = self.Shot()
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            time.sleep(0.1)
            shot = self.Shot()
            if shot.image.data == last.image.data:
                return shot
            last = shot
        return last

    def Save(self, name):
        self.Qmp("screendump", filename=os.path.join(self.work, name))

    def Line(self, timeout):
        """The session's next line (its words after '@@'), or None."""
        deadline = time.monotonic() + timeout
        while True:
            while b"\n" in self.pending:
                line, self.pending = self.pending.split(b"\n", 1)
                self.log.write(line.decode(errors="replace") + "\n")
                if line.startswith(b"@@ "):
                    return line[3:].decode(errors="replace").strip().split(" ")
            left = deadline - time.monotonic()
            if left <= 0:
                return None
            self.serial.settimeout(left)
            try:
                chunk = self.serial.recv(4096)
            except socket.timeout:
                return None
            if not chunk:
                return None
            self.pending += chunk

    def Await(self, word, timeout=60):
        while True:
            line = self.Line(timeout)
            if line is None or line[0] == word:
                return line

    def Send(self, command):
        self.serial.sendall(command.encode() + b"\n")

    def Stop(self):
        if self.process.poll() is None:
            self.process.kill()
        self.process.wait()
