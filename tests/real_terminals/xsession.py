"""One X display (Xvfb) with one terminal on it: start, screenshots, keys, clicks."""
import os
import re
import select
import shutil
import signal
import subprocess
import time
from collections import Counter


COMPOSITOR_GREEN = (0, 255, 0)  # weston's background, as weston.ini below sets it


class StartError(Exception):
    """The display or the terminal could not be started; the message says why."""


def WaitUntil(predicate, timeout, interval=0.05):
    """The predicate's first true value, or None once `timeout` seconds have passed."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            return None
        time.sleep(interval)


class Image:
    """A screenshot: width, height and packed RGB bytes."""

    def __init__(self, width, height, data):
        self.width, self.height, self.data = width, height, data

    def Pixel(self, x, y):
        i = 3 * (y * self.width + x)
        return tuple(self.data[i:i + 3])

    @staticmethod
    def FromPpm(blob):
        match = re.match(rb"P6\s+(\d+)\s+(\d+)\s+(\d+)\s", blob)
        if not match:
            raise ValueError("not a binary PPM")
        width, height = int(match.group(1)), int(match.group(2))
        return Image(width, height, blob[match.end():match.end() + 3 * width * height])


class Display:
    started = 0  # terminals started by this process, for their marks

    def __init__(self, log):
        self.name = None
        self.log = log
        self.server = None
        self.terminal = None
        self.compositor = None
        self.wayland = None
        self.window_id = None
        self.toolbar = False  # the terminal's window has a toolbar above its cells

    def Env(self, extra=None):
        env = dict(os.environ, DISPLAY=self.name)
        env.pop("WAYLAND_DISPLAY", None)  # a Wayland terminal is given the test's own
        env.update(extra or {})
        return env

    def Start(self):
        """Xvfb on a display number it finds free itself (and writes to a pipe)."""
        if not shutil.which("Xvfb"):
            raise StartError("Xvfb is not installed")
        read, write = os.pipe()
        try:
            self.server = subprocess.Popen(
                ["Xvfb", "-displayfd", str(write), "-screen", "0", "1024x768x24",
                 "+extension", "GLX", "-nolisten", "tcp", "-br"],
                stdout=self.log, stderr=self.log, pass_fds=(write,))
            os.close(write)
            write = None
            number = b""
            while not number.endswith(b"\n"):
                ready, _, _ = select.select([read], [], [], 20)
                chunk = os.read(read, 16) if ready else b""
                if not chunk:
                    raise StartError("Xvfb did not say which display it took")
                number += chunk
        finally:
            os.close(read)
            if write is not None:
                os.close(write)
        self.name = ":" + number.decode().strip()
        if not WaitUntil(lambda: self._Run(["xdpyinfo"], check=False) is not None, 10):
            raise StartError(f"Xvfb on {self.name} did not answer")

    def StartCompositor(self, directory):
        """weston on this display, for a Wayland terminal; its windows sit on a
        plain green background, which tells the terminal's window from the rest."""
        if not shutil.which("weston"):
            raise StartError("weston is not installed")
        runtime = os.path.join(directory, "xdg")
        os.makedirs(runtime, mode=0o700)
        config = os.path.join(directory, "weston.ini")
        with open(config, "w") as out:
            out.write("[core]\nidle-time=0\n[shell]\nbackground-color=0xff00ff00\n"
                      "panel-position=none\nlocking=false\nanimation=none\n")
        self.wayland = {"XDG_RUNTIME_DIR": runtime, "WAYLAND_DISPLAY": "wayland-test"}
        self.compositor = subprocess.Popen(
            ["weston", "--backend=x11-backend.so", "--width=900", "--height=600",
             "--socket=wayland-test", f"--config={config}"],
            env=self.Env(self.wayland), stdout=self.log, stderr=self.log)
        if not WaitUntil(lambda: os.path.exists(os.path.join(runtime, "wayland-test")), 20):
            raise StartError("weston did not come up")

    def StartTerminal(self, argv, env):
        if not shutil.which(argv[0]):
            raise StartError(f"{argv[0]} is not installed")
        # A mark in the environment of all it starts, daemons included.
        Display.started += 1
        self.mark = f"REALTERM_RUN={os.getpid()}-{Display.started}".encode()
        env = dict(self.wayland or {}, **env, REALTERM_RUN=self.mark.decode().split("=")[1])
        self.terminal = subprocess.Popen(argv, env=self.Env(env), stdout=self.log,
                                         stderr=self.log, start_new_session=True)

    def Marked(self):
        """The processes with this terminal's mark: a tmux or screen server, a
        D-Bus session and the services it started have left its process group."""
        found = []
        for pid in filter(str.isdigit, os.listdir("/proc")):
            try:
                with open(f"/proc/{pid}/environ", "rb") as f:
                    if self.mark in f.read().split(b"\0"):
                        found.append(int(pid))
            except OSError:
                pass
        return found

    def TerminalAlive(self):
        return self.terminal is not None and self.terminal.poll() is None

    def StopTerminal(self):
        if self.terminal and self.terminal.poll() is None:
            os.killpg(self.terminal.pid, signal.SIGKILL)
        if self.terminal:
            self.terminal.wait()
            # Twice: one may have forked while the first were killed.
            for _ in range(2):
                for pid in self.Marked():
                    try:
                        os.kill(pid, signal.SIGKILL)
                    except OSError:
                        pass
        self.terminal = None

    def Stop(self):
        self.StopTerminal()
        if self.compositor:
            self.compositor.terminate()
            self.compositor.wait()
            self.compositor = None
        if self.server:
            self.server.terminate()
            self.server.wait()
            self.server = None

    def _Run(self, argv, check=True):
        result = subprocess.run(argv, env=self.Env(), capture_output=True, timeout=20)
        if result.returncode != 0:
            if check:
                raise RuntimeError(f"{argv[0]} failed: {result.stderr.decode(errors='replace')}")
            return None
        return result.stdout

    def Window(self):
        """(x, y, width, height) of the inside of the largest top-level window, or None."""
        tree = self._Run(["xwininfo", "-root", "-children"], check=False) or b""
        best = None
        for wid, w, h in re.findall(rb"\s(0x[0-9a-f]+) .*?\s(\d+)x(\d+)[+-]", tree):
            if int(w) * int(h) > 200 * 100 and (best is None or int(w) * int(h) > best[1]):
                best = (wid.decode(), int(w) * int(h))
        if not best:
            return None
        self.window_id = best[0]
        info = (self._Run(["xwininfo", "-id", best[0]], check=False) or b"").decode()
        fields = dict(re.findall(r"^\s*([A-Za-z -]+):\s+(-?\d+)\s*$", info, re.M))
        try:
            box = (int(fields["Absolute upper-left X"]), int(fields["Absolute upper-left Y"]),
                   int(fields["Width"]), int(fields["Height"]))
        except KeyError:
            return None
        if self.toolbar:
            return self._BelowToolbar(box)
        return self._InsideCompositor(box) if self.wayland else box

    def _BelowToolbar(self, box):
        """The region below the rows whose commonest colour is not the one of
        the window's bottom row (the cells' background)."""
        shot = self.Screenshot(box)

        def Commonest(y):
            return Counter(shot.Pixel(x, y) for x in range(0, shot.width, 3)).most_common(1)[0][0]
        cells = Commonest(shot.height - 1)
        top = next((y for y in range(shot.height // 2) if Commonest(y) == cells), 0)
        return box[0], box[1] + top, box[2], box[3] - top

    def Resize(self, width, height):
        """The last window Window() found, to this size inside."""
        self._Run(["xdotool", "windowsize", self.window_id, str(width), str(height)])

    def _InsideCompositor(self, box):
        """The part of the compositor's window that is not its green background:
        the rows and columns with many other pixels, so that the pointer weston
        draws does not count."""
        shot = self.Screenshot(box)
        green = COMPOSITOR_GREEN
        columns = [x for x in range(shot.width)
                   if sum(shot.Pixel(x, y) != green for y in range(0, shot.height, 2)) > 60]
        rows = [y for y in range(shot.height)
                if sum(shot.Pixel(x, y) != green for x in range(0, shot.width, 2)) > 100]
        if not columns or not rows:
            return None
        x0, x1, y0, y1 = columns[0], columns[-1], rows[0], rows[-1]
        return box[0] + x0, box[1] + y0, x1 + 1 - x0, y1 + 1 - y0

    def Screenshot(self, box):
        x, y, w, h = box
        blob = self._Run(["import", "-silent", "-window", "root", "-crop", f"{w}x{h}+{x}+{y}",
                          "+repage", "-depth", "8", "ppm:-"])
        return Image.FromPpm(blob)

    def SavePng(self, box, path):
        x, y, w, h = box
        self._Run(["import", "-silent", "-window", "root", "-crop", f"{w}x{h}+{x}+{y}",
                   "+repage", path])

    def Keys(self, *names):
        """Real key events (XTEST), to the window under the pointer."""
        self._Run(["xdotool", "key", "--delay", "30"] + list(names))

    def Press(self, name):
        self._Run(["xdotool", "keydown", name])

    def Release(self, name):
        self._Run(["xdotool", "keyup", name])

    def Type(self, text):
        self._Run(["xdotool", "type", "--delay", "30", text])

    def PointAt(self, x, y):
        self._Run(["xdotool", "mousemove", str(x), str(y)])

    def Click(self, x, y, button=1):
        """A press and release at screen position (x, y): the hook for mouse tests."""
        self._Run(["xdotool", "mousemove", str(x), str(y), "click", str(button)])
