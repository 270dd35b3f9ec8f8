"""Cells on a screenshot: the grid measured from two marked corner cells, and
the colours found in a run of cells."""
from collections import Counter

# The PC text palette as the VGA shows it, by PC colour number.
VGA = [(0x00, 0x00, 0x00), (0x00, 0x00, 0xAA), (0x00, 0xAA, 0x00), (0x00, 0xAA, 0xAA),
       (0xAA, 0x00, 0x00), (0xAA, 0x00, 0xAA), (0xAA, 0x55, 0x00), (0xAA, 0xAA, 0xAA),
       (0x55, 0x55, 0x55), (0x55, 0x55, 0xFF), (0x55, 0xFF, 0x55), (0x55, 0xFF, 0xFF),
       (0xFF, 0x55, 0x55), (0xFF, 0x55, 0xFF), (0xFF, 0xFF, 0x55), (0xFF, 0xFF, 0xFF)]



def Xterm256(index):
    """The colour of xterm's fixed index 16-255: the 6 x 6 x 6 cube, then 24 greys."""
    if index >= 232:
        grey = 8 + 10 * (index - 232)
        return (grey, grey, grey)
    steps = (0, 95, 135, 175, 215, 255)
    index -= 16
    return (steps[index // 36], steps[index // 6 % 6], steps[index % 6])


def Nearest256(rgb):
    """The fixed index nearest `rgb` by squared distance, the lower on a tie."""
    return min(range(16, 256), key=lambda i: (sum((a - b) ** 2 for a, b in zip(Xterm256(i), rgb)), i))


# What a terminal that draws only the fixed 256-colour indexes shows of each
# PC colour (GNU screen, where the palette cannot be set).
VGA_IN_256 = [Xterm256(Nearest256(rgb)) for rgb in VGA]

TOLERANCE = 8
INK = 40  # channel difference from the background that counts as drawn


def Distance(a, b):
    return max(abs(x - y) for x, y in zip(a, b))


def Near(a, b, tolerance=TOLERANCE):
    return a is not None and Distance(a, b) <= tolerance


def Hex(colour):
    return "none" if colour is None else "#%02X%02X%02X" % colour


class CalibrationError(Exception):
    pass


def _Bounds(image, background, x_range, y_range):
    """Bounds of the drawn pixels in the region, leaving out lines drawn across
    all of it (a window's border)."""
    drawn = {(x, y) for y in y_range for x in x_range
             if Distance(image.Pixel(x, y), background) > INK}
    full_rows = {y for y in y_range if sum((x, y) in drawn for x in x_range) > 0.9 * len(x_range)}
    full_columns = {x for x in x_range
                    if sum((x, y) in drawn for y in y_range) > 0.9 * len(y_range)}
    kept = [(x, y) for x, y in drawn if x not in full_columns and y not in full_rows]
    if not kept:
        return None
    xs, ys = [x for x, _ in kept], [y for _, y in kept]
    return min(xs), min(ys), max(xs), max(ys)


class Grid:
    """Pixel positions of an 80 x 25 screen of cells."""

    def __init__(self, left, top, width, height):
        self.left, self.top, self.width, self.height = left, top, width, height

    @staticmethod
    def Measure(image, columns=80, rows=25):
        """From a screen that is blank but for a reverse-video cell at 1,1 and at
        the bottom-right corner (and anything in the middle rows)."""
        background = Counter(image.data[i:i + 3] for i in range(0, len(image.data), 3 * 7))
        background = tuple(background.most_common(1)[0][0])
        w, h = image.width, image.height
        first = _Bounds(image, background, range(0, w // 4), range(0, h // 5))
        last = _Bounds(image, background, range(3 * w // 4, w), range(4 * h // 5, h))
        if not first or not last:
            raise CalibrationError("the corner cells were not found")
        cell_w = (last[2] + 1 - first[0]) / columns
        cell_h = (last[3] + 1 - first[1]) / rows
        for got, want in ((first[2] + 1 - first[0], cell_w), (first[3] + 1 - first[1], cell_h),
                          (last[2] + 1 - last[0], cell_w), (last[3] + 1 - last[1], cell_h)):
            if abs(got - want) > 1.5:
                raise CalibrationError(f"corner cell of {got} px, grid says {want:.1f}")
        grid = Grid(first[0], first[1], cell_w, cell_h)
        grid.background = background
        grid.foreground = image.Pixel(first[0] + 1, first[1] + 1)
        return grid

    def Box(self, row, column, span=1):
        x0 = round(self.left + (column - 1) * self.width)
        x1 = round(self.left + (column - 1 + span) * self.width)
        y0 = round(self.top + (row - 1) * self.height)
        y1 = round(self.top + row * self.height)
        return x0, y0, x1, y1

    def Centre(self, row, column):
        x0, y0, x1, y1 = self.Box(row, column)
        return (x0 + x1) // 2, (y0 + y1) // 2

    def Colours(self, image, row, column, span=1):
        """(background, foreground, ink): the commonest colour, the glyphs' colour
        (None if nothing is drawn) and how many pixels are drawn."""
        x0, y0, x1, y1 = self.Box(row, column, span)
        counts = Counter(image.Pixel(x, y) for y in range(y0, y1) for x in range(x0, x1))
        background = counts.most_common(1)[0][0]
        far = Counter({c: n for c, n in counts.items() if Distance(c, background) > INK})
        if not far:
            return background, None, 0
        # Antialiased edges blend towards the background, so the glyph's own
        # colour is the one farthest from it (seen on two pixels at least).
        solid = [c for c, n in far.items() if n >= 2] or list(far)
        return background, max(solid, key=lambda c: Distance(c, background)), sum(far.values())

    def Background(self, image, row, column, span=1):
        return self.Colours(image, row, column, span)[0]

    def Ink(self, image, row, column, span=1):
        return self.Colours(image, row, column, span)[2]
