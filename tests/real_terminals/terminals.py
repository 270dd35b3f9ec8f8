"""The terminals under test: how to start each at 80 x 25 in DejaVu Sans Mono at
the top-left of the screen, under its own default theme and under a second one.

Every entry's `start(theme, home, command)` returns the argv and the extra
environment; `home` is an empty directory for configuration files.
"""
import os

FONT = "DejaVu Sans Mono"

# The second theme: black on white with a Tango palette, the common case in
# which none of the program's colours is the terminal's own.
TANGO = ["#2e3436", "#cc0000", "#4e9a06", "#c4a000", "#3465a4", "#75507b", "#06989a", "#d3d7cf",
         "#555753", "#ef2929", "#8ae234", "#fce94f", "#729fcf", "#ad7fa8", "#34e2e2", "#eeeeec"]
SECOND_THEME = {"foreground": "#000000", "background": "#ffffff", "palette": TANGO}
THEMES = {"default": None, "second": SECOND_THEME}

ANSI_NAMES = ["black", "red", "green", "yellow", "blue", "magenta", "cyan", "white"]


def ThemeByEscapes(theme, command):
    """For a terminal with no option for colours: set them as a theme script
    run at shell start would, before the wrapper starts."""
    if theme is None:
        return command
    sets = "".join(f"\\033]4;{i};{c}\\007" for i, c in enumerate(theme["palette"]))
    sets += f"\\033]10;{theme['foreground']}\\007\\033]11;{theme['background']}\\007"
    return ["sh", "-c", f"printf '{sets}'; exec \"$@\"", "sh"] + command


def Xterm(theme, home, command):
    argv = ["xterm", "-fa", FONT, "-fs", "11", "-geometry", "80x25+0+0",
            "-xrm", "XTerm*cursorBlink: false"]
    if theme:
        argv += ["-fg", theme["foreground"], "-bg", theme["background"]]
        for i, c in enumerate(theme["palette"]):
            argv += ["-xrm", f"XTerm*color{i}: {c}"]
    return argv + ["-e"] + command, {}


def Urxvt(theme, home, command):
    argv = ["urxvt", "-fn", f"xft:{FONT}:size=11", "-geometry", "80x25+0+0", "+sb"]
    if theme:
        argv += ["-fg", theme["foreground"], "-bg", theme["background"]]
        for i, c in enumerate(theme["palette"]):
            argv += ["-xrm", f"URxvt.color{i}: {c}"]
    return argv + ["-e"] + command, {}


def St(theme, home, command):
    # Its colours are compiled in: the second theme is set by escapes.
    argv = ["stterm", "-f", f"{FONT}:size=11", "-g", "80x25+0+0"]
    return argv + ["-e"] + ThemeByEscapes(theme, command), {}


def Mlterm(theme, home, command):
    config = os.path.join(home, ".mlterm")
    os.makedirs(config, exist_ok=True)
    main = "type_engine = xft\nuse_anti_alias = true\nfontsize = 15\n"
    if theme:
        main += f"fg_color = {theme['foreground']}\nbg_color = {theme['background']}\n"
        with open(os.path.join(config, "color"), "w") as out:
            for i, c in enumerate(theme["palette"]):
                out.write(f"{'hl_' if i >= 8 else ''}{ANSI_NAMES[i % 8]} = {c}\n")
    with open(os.path.join(config, "main"), "w") as out:
        out.write(main)
    with open(os.path.join(config, "aafont"), "w") as out:
        out.write(f"DEFAULT = {FONT}\nISO10646_UCS4_1 = {FONT}\n")
    return ["mlterm", "-g", "80x25+0+0", "-e"] + command, {"HOME": home}


def Zutty(theme, home, command):
    # It has options for the default colours only and takes no palette sets.
    argv = ["zutty", "-quiet", "-geometry", "80x25", "-font", "DejaVuSansMono", "-fontsize", "15"]
    if theme:
        argv += ["-fg", theme["foreground"], "-bg", theme["background"]]
    return argv + ["-e"] + command, {"LIBGL_ALWAYS_SOFTWARE": "1"}


def Kitty(theme, home, command):
    options = {"font_family": FONT, "font_size": "11", "initial_window_width": "80c",
               "initial_window_height": "25c", "remember_window_size": "no",
               "window_padding_width": "0", "cursor_blink_interval": "0",
               "placement_strategy": "top-left", "update_check_interval": "0"}
    if theme:
        options["foreground"] = theme["foreground"]
        options["background"] = theme["background"]
        for i, c in enumerate(theme["palette"]):
            options[f"color{i}"] = c
    argv = ["kitty", "--config", "NONE"]
    for key, value in options.items():
        argv += ["-o", f"{key}={value}"]
    return argv + command, {"LIBGL_ALWAYS_SOFTWARE": "1", "HOME": home}


def Alacritty(theme, home, command):
    config = [
        "window:", "  dimensions: {columns: 80, lines: 25}", "  position: {x: 0, y: 0}",
        "  padding: {x: 0, y: 0}", "font:", f"  normal: {{family: '{FONT}'}}", "  size: 11",
        "cursor:", "  blinking: Never",
    ]
    if theme:
        palette = theme["palette"]
        config += ["colors:",
                   f"  primary: {{foreground: '{theme['foreground']}', "
                   f"background: '{theme['background']}'}}"]
        for group, offset in (("normal", 0), ("bright", 8)):
            pairs = ", ".join(f"{n}: '{palette[offset + i]}'" for i, n in enumerate(ANSI_NAMES))
            config.append(f"  {group}: {{{pairs}}}")
    path = os.path.join(home, "alacritty.yml")
    with open(path, "w") as out:
        out.write("\n".join(config) + "\n")
    return (["alacritty", "--config-file", path, "-e"] + command,
            {"LIBGL_ALWAYS_SOFTWARE": "1", "HOME": home})


def Foot(theme, home, command):
    # A Wayland terminal: it runs in weston, which runs in a window on the display.
    config = ["[main]", f"font={FONT}:size=11", "pad=0x0", "[csd]", "preferred=none",
              "[cursor]", "blink=no"]
    if theme:
        config += ["[colors]", f"foreground={theme['foreground'][1:]}",
                   f"background={theme['background'][1:]}"]
        config += [f"regular{i}={c[1:]}" for i, c in enumerate(theme["palette"][:8])]
        config += [f"bright{i}={c[1:]}" for i, c in enumerate(theme["palette"][8:])]
    path = os.path.join(home, "foot.ini")
    with open(path, "w") as out:
        out.write("\n".join(config) + "\n")
    return ["foot", "-c", path, "-W", "80x25"] + command, {}


class Terminal:
    """One row of the table: how to start it, its Debian package, whether it
    runs under weston, whether a click is checked in it (with --mouse), and
    whether it answers colour queries only once it has read all it was sent:
    then its report of a colour set at run time cannot be told from the
    program's own, and the entry comes back as configured."""

    def __init__(self, start, package, wayland=False, mouse=False, late_colour_answers=False):
        self.start, self.package, self.wayland, self.mouse = start, package, wayland, mouse
        self.late_colour_answers = late_colour_answers


TERMINALS = {
    "xterm": Terminal(Xterm, "xterm", mouse=True),
    "kitty": Terminal(Kitty, "kitty", mouse=True),
    "alacritty": Terminal(Alacritty, "alacritty", late_colour_answers=True),
    "urxvt": Terminal(Urxvt, "rxvt-unicode"),
    "st": Terminal(St, "stterm"),
    "mlterm": Terminal(Mlterm, "mlterm"),
    "zutty": Terminal(Zutty, "zutty"),
    "foot": Terminal(Foot, "foot", wayland=True),
}
