"""A fake xterm for the latency benchmark: a small screen model fed with what
a program writes, answering the queries xterm answers as xterm 379 does.

The screen is what a user would see: a cell is its character, its colours
resolved through the palette at the moment of looking (as a terminal does)
and the attributes that show. Blanks keep only what shows of them. That way
two programs, or two renderers, that put the same picture on the screen by
different sequences compare equal.
Standard library only.
"""
import codecs
import re

ROWS, COLUMNS = 25, 80

# xterm's default palette: 16 colours, the 6x6x6 cube, 24 greys.
_BASE16 = [
    0x000000, 0xCD0000, 0x00CD00, 0xCDCD00, 0x0000EE, 0xCD00CD, 0x00CDCD, 0xE5E5E5,
    0x7F7F7F, 0xFF0000, 0x00FF00, 0xFFFF00, 0x5C5CFF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
]


def _rgb48(value):
    """0xRRGGBB -> (r, g, b) in xterm's 16 bits a channel."""
    return tuple(((value >> shift) & 0xFF) * 0x101 for shift in (16, 8, 0))


def default_palette():
    palette = [_rgb48(v) for v in _BASE16]
    steps = [0, 95, 135, 175, 215, 255]
    for n in range(216):
        r, g, b = steps[n // 36], steps[n // 6 % 6], steps[n % 6]
        palette.append(_rgb48(r << 16 | g << 8 | b))
    for n in range(24):
        grey = 8 + 10 * n
        palette.append(_rgb48(grey << 16 | grey << 8 | grey))
    return palette


DEFAULT_FG, DEFAULT_BG, DEFAULT_CURSOR = _rgb48(0x000000), _rgb48(0xFFFFFF), _rgb48(0x000000)

# Private modes xterm knows, for DECRQM; 2026 is not among them in 379.
_KNOWN_MODES = {1, 3, 5, 6, 7, 8, 12, 25, 40, 45, 47, 66, 67, 69, 1000, 1002, 1003, 1004,
                1005, 1006, 1007, 1015, 1016, 1034, 1036, 1047, 1048, 1049, 2004}

DA1 = b"\x1b[?64;1;2;6;9;15;18;21;22c"

_TOKEN = re.compile(
    rb"(?P<csi>\x1b\[(?P<prefix>[\x3c-\x3f]?)(?P<params>[\x30-\x3b]*)(?P<inter>[\x20-\x2f]*)"
    rb"(?P<final>[\x40-\x7e]))"
    rb"|(?P<osc>\x1b\](?P<osc_body>[^\x07\x1b]*)(?P<osc_end>\x07|\x1b\\))"
    rb"|(?P<dcs>\x1bP(?P<dcs_body>[^\x1b]*)\x1b\\)"
    rb"|(?P<string>\x1b[X^_][^\x1b]*\x1b\\)"
    rb"|(?P<esc>\x1b(?![\[\]PX^_])(?P<esc_inter>[\x20-\x2f]*)(?P<esc_final>[\x30-\x7e]))"
    rb"|(?P<control>[\x00-\x1a\x1c-\x1f\x7f])"
    rb"|(?P<text>[^\x00-\x1f\x7f]+)")

# An escape sequence left unfinished longer than this is taken as garbage.
_LONGEST_PENDING = 4096


def _broken(data, pos):
    """An escape at `pos` that matched nothing although another escape
    follows, other than as the start of a string terminator."""
    following = data.find(b"\x1b", pos + 1)
    return following != -1 and following + 1 < len(data) and data[following + 1] != 0x5C


class _Pen:
    __slots__ = ("fg", "bg", "bold", "blink", "reverse", "underline", "hidden")

    def __init__(self):
        self.fg = self.bg = None  # None: default; int: palette index; tuple: direct
        self.bold = self.blink = self.reverse = self.underline = self.hidden = False

    def copy(self):
        pen = _Pen()
        for name in self.__slots__:
            setattr(pen, name, getattr(self, name))
        return pen


def _blank(pen):
    # xterm erases with the current background (bce) and nothing else.
    return (" ", None, pen.bg, False, False, False)


def _parse_colour_value(value):
    """'rgb:h/h/h' (1-4 hex digits each) or '#rgb...' -> 16-bit channels."""
    if value.startswith("rgb:"):
        channels = value[4:].split("/")
        if len(channels) != 3 or not all(1 <= len(p) <= 4 for p in channels):
            return None
        try:
            return tuple(int(p, 16) * 0xFFFF // (16 ** len(p) - 1) for p in channels)
        except ValueError:
            return None
    if value.startswith("#") and len(value) in (4, 7, 10, 13):
        n = (len(value) - 1) // 3
        try:
            # '#' forms scale by shifting, not by stretching.
            return tuple(int(value[1 + i * n:1 + (i + 1) * n], 16) << (16 - 4 * n)
                         for i in range(3))
        except ValueError:
            return None
    return None


def _report(rgb):
    return "rgb:%04x/%04x/%04x" % rgb


class FakeTerminal:
    """Feed() it the program's bytes; it returns the answers, if it answers."""

    def __init__(self, answers=True):
        self.answers = answers
        self.palette = default_palette()
        self.special = {10: DEFAULT_FG, 11: DEFAULT_BG, 12: DEFAULT_CURSOR}
        self.cells = [[_blank(_Pen()) for _ in range(COLUMNS)] for _ in range(ROWS)]
        self.row = self.col = 0
        self.wrap_pending = False
        self.autowrap = True
        self.top, self.bottom = 0, ROWS - 1
        self.pen = _Pen()
        self.saved = (0, 0, _Pen())
        self.modes = {}
        self.last_char = " "
        self.pending = b""
        self.decoder = codecs.getincrementaldecoder("utf-8")("replace")
        self.queries = 0  # queries seen, answered or not

    # -- what shows ------------------------------------------------------

    def _colour(self, colour, default):
        if colour is None:
            return default
        if isinstance(colour, int):
            return self.palette[colour]
        return colour

    def snapshot(self):
        """The screen as it shows: rows of (char, fg, bg, blink, underline)."""
        rows = []
        for line in self.cells:
            out = []
            for ch, fg, bg, bold, blink, reverse in line:
                ch, underline, hidden = ch[0], ch[1:2] == "u", ch[2:3] == "h"
                if bold and isinstance(fg, int) and fg < 8:
                    fg += 8  # xterm's boldColors
                fg_rgb = self._colour(fg, self.special[10])
                bg_rgb = self._colour(bg, self.special[11])
                if reverse:
                    fg_rgb, bg_rgb = bg_rgb, fg_rgb
                if hidden:
                    ch = " "
                if ch == " " and not underline:
                    out.append((" ", None, bg_rgb, False, False))
                else:
                    out.append((ch, fg_rgb, bg_rgb, blink, underline))
            rows.append(tuple(out))
        return tuple(rows)

    def text(self):
        return "\n".join("".join(cell[0][0] for cell in line).rstrip() for line in self.cells)

    # -- input -----------------------------------------------------------

    def feed(self, data):
        """Takes the bytes in; returns the answers to send back (b"" if none)."""
        data = self.pending + data
        answers = []
        pos, end = 0, len(data)
        while pos < end:
            m = _TOKEN.match(data, pos)
            if m is None:  # an escape sequence not finished yet, or a broken one
                if end - pos > _LONGEST_PENDING or _broken(data, pos):
                    pos += 1  # dropped, as a terminal drops what it cannot parse
                    continue
                break
            if m.lastgroup is None:
                pos = m.end()
                continue
            kind = m.lastgroup
            if kind == "text":
                self._print(self.decoder.decode(m.group("text")))
            elif kind == "control":
                self._control(m.group("control")[0])
            elif kind == "csi":
                self._csi(m, answers)
            elif kind == "osc":
                self._osc(m.group("osc_body").decode("latin-1"), m.group("osc_end"), answers)
            elif kind == "dcs":
                self._dcs(m.group("dcs_body").decode("latin-1"), answers)
            elif kind == "esc":
                self._esc(m.group("esc_inter"), m.group("esc_final"))
            pos = m.end()
        self.pending = data[pos:]
        return b"".join(answers) if self.answers else b""

    def _print(self, text):
        pen = self.pen
        suffix = ("u" if pen.underline else "-") + ("h" if pen.hidden else "-")
        look = (pen.fg, pen.bg, pen.bold, pen.blink, pen.reverse)
        while text:
            if self.wrap_pending:
                if self.autowrap:
                    self.col = 0
                    self._index()
                self.wrap_pending = False
            # As much as fits on the row at once: the model is on the link's
            # path, so it has to keep up.
            room = COLUMNS - self.col
            piece, text = text[:room], text[room:]
            line = self.cells[self.row]
            line[self.col:self.col + len(piece)] = [(ch + suffix,) + look for ch in piece]
            self.last_char = piece[-1]
            if self.col + len(piece) == COLUMNS:
                self.col = COLUMNS - 1
                self.wrap_pending = True
                if not self.autowrap and text:
                    # Without autowrap the rest overwrites the last column.
                    line[-1] = (text[-1] + suffix,) + look
                    self.last_char, text = text[-1], ""
            else:
                self.col += len(piece)

    def _control(self, byte):
        if byte == 0x0D:
            self.col = 0
        elif byte in (0x0A, 0x0B, 0x0C):
            self._index()
        elif byte == 0x08:
            self.col = max(0, self.col - 1)
        elif byte == 0x09:
            self.col = min(COLUMNS - 1, (self.col // 8 + 1) * 8)
        else:
            return
        self.wrap_pending = False

    def _index(self):
        if self.row == self.bottom:
            self._scroll_up(1)
        elif self.row < ROWS - 1:
            self.row += 1

    def _reverse_index(self):
        if self.row == self.top:
            self._scroll_down(1)
        elif self.row > 0:
            self.row -= 1

    def _scroll_up(self, n, top=None):
        top = self.top if top is None else top
        for _ in range(min(n, self.bottom - top + 1)):
            del self.cells[top]
            self.cells.insert(self.bottom, [_blank(self.pen)] * COLUMNS)

    def _scroll_down(self, n, top=None):
        top = self.top if top is None else top
        for _ in range(min(n, self.bottom - top + 1)):
            del self.cells[self.bottom]
            self.cells.insert(top, [_blank(self.pen)] * COLUMNS)

    def _move(self, row, col):
        self.row = max(0, min(ROWS - 1, row))
        self.col = max(0, min(COLUMNS - 1, col))
        self.wrap_pending = False

    def _erase(self, row, start, stop):
        line = self.cells[row]
        blank = _blank(self.pen)
        for c in range(max(0, start), min(COLUMNS, stop)):
            line[c] = blank

    def _esc(self, inter, final):
        if inter:
            return  # character sets, line sizes: nothing that shows here
        if final == b"7":
            self.saved = (self.row, self.col, self.pen.copy())
        elif final == b"8":
            row, col, pen = self.saved
            self._move(row, col)
            self.pen = pen.copy()
        elif final == b"D":
            self._index()
        elif final == b"E":
            self.col = 0
            self._index()
        elif final == b"M":
            self._reverse_index()
        elif final == b"c":
            self.__init__(self.answers)

    def _csi(self, m, answers):
        prefix, inter = m.group("prefix"), m.group("inter")
        final = chr(m.group("final")[0])
        raw = m.group("params").decode()
        params = [int(p.split(":")[0]) if p.split(":")[0].isdigit() else 0
                  for p in raw.split(";")] if raw else []

        def arg(i, default=1):
            value = params[i] if i < len(params) else 0
            return value if value else default

        if prefix == b"?" or prefix == b">" or prefix == b"=" or prefix == b"<":
            self._private(prefix, params, inter, final, answers)
            return
        if inter:
            if inter == b"$" and final == "p":  # DECRQM, an ANSI mode
                self.queries += 1
                answers.append(b"\x1b[%d;0$y" % arg(0, 0))
            elif inter == b" " and final == "q":
                pass  # DECSCUSR: the cursor's shape
            return
        if final == "m":
            self._sgr(raw)
        elif final in "Hf":
            self._move(arg(0) - 1, arg(1) - 1)
        elif final == "A":
            self._move(max(self.top if self.row >= self.top else 0, self.row - arg(0)), self.col)
        elif final in "Be":
            limit = self.bottom if self.row <= self.bottom else ROWS - 1
            self._move(min(limit, self.row + arg(0)), self.col)
        elif final in "Ca":
            self._move(self.row, self.col + arg(0))
        elif final == "D":
            self._move(self.row, self.col - arg(0))
        elif final == "E":
            self._move(self.row + arg(0), 0)
        elif final == "F":
            self._move(self.row - arg(0), 0)
        elif final in "G`":
            self._move(self.row, arg(0) - 1)
        elif final == "d":
            self._move(arg(0) - 1, self.col)
        elif final == "J":
            how = arg(0, 0)
            if how == 0:
                self._erase(self.row, self.col, COLUMNS)
                for r in range(self.row + 1, ROWS):
                    self._erase(r, 0, COLUMNS)
            elif how == 1:
                self._erase(self.row, 0, self.col + 1)
                for r in range(self.row):
                    self._erase(r, 0, COLUMNS)
            elif how == 2:
                for r in range(ROWS):
                    self._erase(r, 0, COLUMNS)
        elif final == "K":
            how = arg(0, 0)
            start, stop = {0: (self.col, COLUMNS), 1: (0, self.col + 1)}.get(how, (0, COLUMNS))
            self._erase(self.row, start, stop)
        elif final == "X":
            self._erase(self.row, self.col, self.col + arg(0))
        elif final == "@":
            line, n = self.cells[self.row], min(arg(0), COLUMNS - self.col)
            line[self.col:] = [_blank(self.pen)] * n + line[self.col:COLUMNS - n]
        elif final == "P":
            line, n = self.cells[self.row], min(arg(0), COLUMNS - self.col)
            line[self.col:] = line[self.col + n:] + [_blank(self.pen)] * n
        elif final == "L":
            if self.top <= self.row <= self.bottom:
                self._scroll_down(arg(0), self.row)
                self.col = 0
        elif final == "M":
            if self.top <= self.row <= self.bottom:
                self._scroll_up(arg(0), self.row)
                self.col = 0
        elif final == "S":
            self._scroll_up(arg(0))
        elif final == "T":
            self._scroll_down(arg(0))
        elif final == "b":
            self._print(self.last_char * arg(0))
        elif final == "r":
            top, bottom = arg(0) - 1, arg(1, ROWS) - 1
            if 0 <= top < bottom < ROWS:
                self.top, self.bottom = top, bottom
                self._move(0, 0)
        elif final == "s":
            self.saved = (self.row, self.col, self.pen.copy())
        elif final == "u":
            row, col, pen = self.saved
            self._move(row, col)
            self.pen = pen.copy()
        elif final == "n":
            self.queries += 1
            if arg(0, 0) == 6:
                answers.append(b"\x1b[%d;%dR" % (self.row + 1, self.col + 1))
            elif arg(0, 0) == 5:
                answers.append(b"\x1b[0n")
        elif final == "c":
            if arg(0, 0) == 0:
                self.queries += 1
                answers.append(DA1)

    def _private(self, prefix, params, inter, final, answers):
        if prefix == b"?" and final in "hl" and not inter:
            for mode in params:
                self.modes[mode] = final == "h"
                if mode == 7:
                    self.autowrap = final == "h"
                elif mode in (1049, 1047, 47):
                    for r in range(ROWS):  # a fresh alternate screen, or back
                        self._erase(r, 0, COLUMNS)
            return
        if prefix == b"?" and inter == b"$" and final == "p":  # DECRQM
            self.queries += 1
            mode = params[0] if params else 0
            value = (1 if self.modes.get(mode) else 2) if mode in _KNOWN_MODES else 0
            answers.append(b"\x1b[?%d;%d$y" % (mode, value))
        elif prefix == b"?" and final == "n" and params[:1] == [6]:  # DECXCPR
            self.queries += 1
            answers.append(b"\x1b[?%d;%d;1R" % (self.row + 1, self.col + 1))
        elif prefix == b"?" and final == "u":
            self.queries += 1  # the kitty keyboard flags: xterm does not answer
        elif prefix == b">" and final == "c" and not params[1:] and not any(params):
            self.queries += 1
            answers.append(b"\x1b[>41;379;0c")
        elif prefix == b">" and final == "q" and not inter:  # XTVERSION
            self.queries += 1
            answers.append(b"\x1bP>|XTerm(379)\x1b\\")

    def _sgr(self, raw):
        pen = self.pen
        fields = raw.split(";") if raw else ["0"]
        i = 0
        while i < len(fields):
            sub = fields[i].split(":")
            n = int(sub[0]) if sub[0].isdigit() else 0
            if n in (38, 48):
                if len(sub) > 1:  # colon form: 38:5:n or 38:2:[cs]:r:g:b
                    colour = self._extended([int(s) if s.isdigit() else 0 for s in sub[1:]], True)
                    i += 1
                else:
                    rest = [int(p) if p.isdigit() else 0 for p in fields[i + 1:i + 5]]
                    colour = self._extended(rest, False)
                    i += 1 + (2 if rest[:1] == [5] else 4 if rest[:1] == [2] else 0)
                if colour is not None:
                    if n == 38:
                        pen.fg = colour
                    else:
                        pen.bg = colour
                continue
            if n == 0:
                self.pen = pen = _Pen()
            elif n == 1:
                pen.bold = True
            elif n == 4:
                pen.underline = True
            elif n in (5, 6):
                pen.blink = True
            elif n == 7:
                pen.reverse = True
            elif n == 8:
                pen.hidden = True
            elif n == 22:
                pen.bold = False
            elif n == 24:
                pen.underline = False
            elif n == 25:
                pen.blink = False
            elif n == 27:
                pen.reverse = False
            elif n == 28:
                pen.hidden = False
            elif 30 <= n <= 37:
                pen.fg = n - 30
            elif n == 39:
                pen.fg = None
            elif 40 <= n <= 47:
                pen.bg = n - 40
            elif n == 49:
                pen.bg = None
            elif 90 <= n <= 97:
                pen.fg = n - 90 + 8
            elif 100 <= n <= 107:
                pen.bg = n - 100 + 8
            i += 1

    @staticmethod
    def _extended(values, colon):
        if values[:1] == [5] and len(values) >= 2:
            return values[1] if values[1] < 256 else None
        if values[:1] == [2]:
            rgb = values[2:5] if colon and len(values) >= 5 else values[1:4]
            if len(rgb) == 3:
                return tuple(min(255, v) * 0x101 for v in rgb)
        return None

    def _osc(self, body, end, answers):
        code, _, rest = body.partition(";")
        if code == "4":
            fields = rest.split(";")
            for index, value in zip(fields[::2], fields[1::2]):
                if not index.isdigit() or int(index) > 255:
                    continue
                if value == "?":  # answered with the query's own terminator, as xterm does
                    self.queries += 1
                    answers.append(b"\x1b]4;%d;%s" % (int(index), _report(
                        self.palette[int(index)]).encode()) + end)
                elif (rgb := _parse_colour_value(value)) is not None:
                    self.palette[int(index)] = rgb
        elif code in ("10", "11", "12"):
            n = int(code)
            for value in rest.split(";"):  # OSC 10;a;b sets 10 then 11
                if n > 12:
                    break
                if value == "?":
                    self.queries += 1
                    answers.append(b"\x1b]%d;%s" % (n, _report(self.special[n]).encode()) + end)
                elif (rgb := _parse_colour_value(value)) is not None:
                    self.special[n] = rgb
                n += 1
        elif code == "104":
            fresh = default_palette()
            if rest:
                for index in rest.split(";"):
                    if index.isdigit() and int(index) < 256:
                        self.palette[int(index)] = fresh[int(index)]
            else:
                self.palette = fresh
        elif code in ("110", "111", "112"):
            n = int(code) - 100
            self.special[n] = {10: DEFAULT_FG, 11: DEFAULT_BG, 12: DEFAULT_CURSOR}[n]

    def _dcs(self, body, answers):
        if body.startswith("$q"):  # DECRQSS
            self.queries += 1
            setting = body[2:]
            if setting == " q":
                answers.append(b"\x1bP1$r2 q\x1b\\")  # a steady block
            elif setting == "r":
                answers.append(b"\x1bP1$r%d;%dr\x1b\\" % (self.top + 1, self.bottom + 1))
            else:
                answers.append(b"\x1bP0$r\x1b\\")
