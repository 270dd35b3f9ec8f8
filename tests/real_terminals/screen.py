"""Waiting for what a terminal's window shows: a still screenshot, and the cell
grid from the two corner cells the script inside the terminal marks."""
import time

from grid import CalibrationError, Grid
from xsession import StartError, WaitUntil


def Settled(display, window, timeout=3.0):
    """A screenshot once two in a row are the same (or the last at the deadline)."""
    last = display.Screenshot(window)
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        time.sleep(0.1)
        shot = display.Screenshot(window)
        if shot.data == last.data:
            return shot
        last = shot
    return last


def AwaitGrid(display, save_to, timeout=30):
    """(window, screenshot, grid) once the marked corners are seen. A terminal
    that draws by OpenGL may show its first frame late, and a compositor may
    place the window late: both are waited for, not a still screen."""
    if not WaitUntil(display.Window, 10):
        raise StartError("no window on the display")
    failure = ["no window"]

    def Measured():
        window = display.Window()
        if not window:
            return None
        shot = Settled(display, window)
        try:
            return window, shot, Grid.Measure(shot)
        except CalibrationError as e:
            failure[:] = [str(e)]
            return None
    measured = WaitUntil(Measured, timeout, interval=0.2)
    if not measured:
        display.SavePng(display.Window() or (0, 0, 1024, 768), save_to)
        raise StartError(f"cell grid not found within {timeout} s: {failure[0]} (see {save_to})")
    return measured
