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


def Multiplexed(inner, term=None):
    """A multiplexer (or another program with a terminal inside) inside xterm,
    under xterm's themes: `inner(home, command)` gives its argv, the rows its
    window needs (or columns and rows) and its environment; `term`, the TERM
    xterm gives it (xterm's own when None)."""
    def Start(theme, home, command):
        argv, rows, env = inner(home, command)
        columns, rows = rows if isinstance(rows, tuple) else (80, rows)
        outer, _ = Xterm(theme, home, argv)
        outer[outer.index("80x25+0+0")] = f"{columns}x{rows}+0+0"
        if term:
            outer[1:1] = ["-tn", term]
        return outer, env
    return Start


def Tmux(home, command):
    # Its own server and its defaults: the status line takes a 26th row. Less
    # the clock on its right, which changes under the grid's measuring.
    config = os.path.join(home, "tmux.conf")
    with open(config, "w") as out:
        out.write("set -g status-right ''\n")
    # xterm's terminfo entry has 8 colours: tmux draws the bright ones as the
    # dark ones, and a set colour as the nearest of the 8, until xterm's
    # answers to its start-up queries tell it more. Under load they can come
    # after the wrapper has drawn the palette strip, which is then read in 8
    # colours; the wrapper draws once tmux knows.
    ready = "tmux display-message -p '#{client_termfeatures}' | tr , '\\n' | grep -qx 256"
    return (["tmux", "-S", os.path.join(home, "tmux.socket"), "-f", config, "new-session",
             Quoted(command)], 26, {"REALTERM_READY": ready})


def Screen(home, command):
    # Its defaults less the start-up notice that waits for a key. It shows a
    # cursor-shape query as text, and the outer terminal's answers to colour
    # queries come after screen's own to DA1, or not: the probe leaves both out.
    config = os.path.join(home, "screenrc")
    with open(config, "w") as out:
        out.write("startup_message off\n")
    return (["screen", "-c", config, "-S", "realterm"] + command, 25,
            {"REALTERM_NOT_ASKED": "cursor_shape,foreground,background,cursor_colour"})


def Mosh(home, command):
    # mosh-server on the loopback, started here as ssh would start it, and
    # mosh-client to it; both want a UTF-8 locale. No predictive echo: it
    # would underline typed keys for a while.
    script = ('connect=$(mosh-server new -s -i 127.0.0.1 -l LANG=C.UTF-8 -- "$@" 2>/dev/null'
              ' | grep "^MOSH CONNECT") || exit 1; set -- $connect; '
              'MOSH_KEY=$4 exec mosh-client 127.0.0.1 "$3"')
    return (["sh", "-c", script, "sh"] + command, 25,
            {"LANG": "C.UTF-8", "MOSH_PREDICTION_DISPLAY": "never"})


def Vim(home, command):
    # Its terminal in the whole window; the command line takes a 26th row.
    # It answers OSC 12 only once a cursor colour was set, and then after the
    # DA1 reply that follows the query: the probe cannot pair the answer with
    # its query, and leaves it out.
    return (["vim", "-N", "-u", "NONE", "-i", "NONE", "-c",
             "terminal ++curwin " + " ".join(command)], 26,
            {"REALTERM_NOT_ASKED": "cursor_colour"})


def Neovim(home, command):
    # As vim, without the status line, and in terminal mode, where keys go
    # to the program.
    return (["nvim", "-u", "NONE", "-i", "NONE", "--cmd", "set laststatus=0 shortmess+=I noshowmode noruler",
             "-c", "terminal " + " ".join(command), "-c", "startinsert"], 26, {})


def Dvtm(home, command):
    # It shows a cursor-shape query (DECRQSS) as text: the probe leaves it
    # out. It answers no DA1, so each query waits its time out: a short one
    # (the cursor's place comes at once).
    return (["dvtm", Quoted(command)], 25,
            {"REALTERM_NOT_ASKED": "cursor_shape", "REALTERM_PROBE_WAIT": "0.5"})


def EmacsTerm(home, command):
    # ansi-term runs a program without arguments: a script starts the
    # command. Its window is a column narrower than Emacs's; no mode line,
    # and the echo area, kept empty, takes a 26th row. Emacs gives the
    # program its window's size when the windows change: some starts got
    # 24 rows that way and never 25. The timer gives the size again (a
    # signal only where it changed).
    script = os.path.join(home, "ansi-term.sh")
    with open(script, "w") as out:
        out.write("#!/bin/sh\nexec " + Quoted(command) + "\n")
    os.chmod(script, 0o755)
    lisp = (f'(progn (menu-bar-mode -1) (setq-default mode-line-format nil) (ansi-term "{script}")'
            ' (delete-other-windows) (message "")'
            ' (run-with-timer 0.5 0.5 (quote window--adjust-process-windows)))')
    # An OSC there swallows the text after it: wrapper.sh and the probe send none.
    # It answers no DA1, so each query waits its time out: a short one (the
    # cursor's place comes at once).
    return (["emacs", "-nw", "-Q", "--eval", lisp], (81, 26),
            {"HOME": home, "REALTERM_NO_OSC": "1", "REALTERM_PROBE_WAIT": "0.5",
             "REALTERM_NOT_ASKED": "palette,foreground,background,cursor_colour"})


def DbusSession(script, env):
    """A shell script run in a D-Bus session of its own, as a desktop would
    give the terminal (its server and its settings store are D-Bus services)."""
    return ["dbus-run-session", "--", "sh", "-c", script], dict(env, LANG="C.UTF-8")


def Quoted(argv):
    return " ".join("'" + a.replace("'", "'\\''") + "'" for a in argv)


def GnomeTerminal(theme, home, command):
    # Its profile lives in dconf, set here in a scratch HOME before it starts;
    # --wait keeps the client until the tab ends, so the test can stop it.
    profile = "/org/gnome/terminal/legacy/profiles:/:b1dcc9dd-5262-4d8d-a863-c897e6d979b9/"
    keys = {"use-system-font": "false", "font": f"'{FONT} 11'", "default-size-columns": "80",
            "default-size-rows": "25", "cursor-blink-mode": "'off'",
            "scrollbar-policy": "'never'"}
    if theme:
        keys.update({"use-theme-colors": "false",
                     "foreground-color": f"'{theme['foreground']}'",
                     "background-color": f"'{theme['background']}'",
                     "palette": "[" + ", ".join(f"'{c}'" for c in theme["palette"]) + "]"})
    writes = [f"dconf write {profile}{k} {Quoted([v])}" for k, v in keys.items()]
    writes.append("dconf write /org/gnome/terminal/legacy/default-show-menubar false")
    script = "; ".join(writes) + "; exec gnome-terminal --wait --geometry=80x25+0+0 -- " + Quoted(
        command)
    return DbusSession(script, {"HOME": home, "XDG_CONFIG_HOME": os.path.join(home, ".config")})


def Xfce4Terminal(theme, home, command):
    config = os.path.join(home, ".config", "xfce4", "terminal")
    os.makedirs(config, exist_ok=True)
    values = {"FontName": f"{FONT} 11", "FontUseSystem": "FALSE", "MiscMenubarDefault": "FALSE",
              "MiscToolbarDefault": "FALSE", "ScrollingBar": "TERMINAL_SCROLLBAR_NONE",
              "MiscCursorBlinks": "FALSE", "MiscDefaultGeometry": "80x25"}
    if theme:
        values.update({"ColorForeground": theme["foreground"],
                       "ColorBackground": theme["background"],
                       "ColorPalette": ";".join(theme["palette"]), "ColorUseTheme": "FALSE"})
    with open(os.path.join(config, "terminalrc"), "w") as out:
        out.write("[Configuration]\n" + "".join(f"{k}={v}\n" for k, v in values.items()))
    script = ("exec xfce4-terminal --disable-server --geometry=80x25+0+0 --hide-menubar "
              "--hide-toolbar --hide-scrollbar -x " + Quoted(command))
    return DbusSession(script, {"HOME": home, "XDG_CONFIG_HOME": os.path.join(home, ".config")})


def ColourScheme(theme):
    """A colour scheme in the format Konsole and qterminal read."""
    def Rgb(c):
        return ",".join(str(int(c[i:i + 2], 16)) for i in (1, 3, 5))
    lines = ["[General]", "Description=second", "Opacity=1", ""]
    for name in ("Background", "BackgroundIntense", "BackgroundFaint"):
        lines += [f"[{name}]", f"Color={Rgb(theme['background'])}", ""]
    for name in ("Foreground", "ForegroundIntense", "ForegroundFaint"):
        lines += [f"[{name}]", f"Color={Rgb(theme['foreground'])}", ""]
    for i in range(8):
        for suffix, c in (("", theme["palette"][i]), ("Intense", theme["palette"][i + 8]),
                          ("Faint", theme["palette"][i])):
            lines += [f"[Color{i}{suffix}]", f"Color={Rgb(c)}", ""]
    return "\n".join(lines)


def Konsole(theme, home, command):
    data = os.path.join(home, ".local", "share", "konsole")
    config = os.path.join(home, ".config")
    os.makedirs(data, exist_ok=True)
    os.makedirs(config, exist_ok=True)
    # Without ShowTerminalSizeHint it shows "Size: 80 x 25" over the cells for a while.
    profile = ["[General]", "Name=test", "Parent=FALLBACK/", "TerminalColumns=80",
               "TerminalRows=25", "ShowTerminalSizeHint=false",
               "[Appearance]", f"Font={FONT},11,-1,5,50,0,0,0,0,0",
               "[Scrolling]", "ScrollBarPosition=2",
               "[Cursor Options]", "BlinkingCursorEnabled=false"]
    if theme:
        profile.insert(profile.index("[Scrolling]"), "ColorScheme=second")
        with open(os.path.join(data, "second.colorscheme"), "w") as out:
            out.write(ColourScheme(theme))
    with open(os.path.join(data, "test.profile"), "w") as out:
        out.write("\n".join(profile) + "\n")
    with open(os.path.join(config, "konsolerc"), "w") as out:
        out.write("[Desktop Entry]\nDefaultProfile=test.profile\n"
                  "[KonsoleWindow]\nShowMenuBarByDefault=false\n"
                  "[TabBar]\nTabBarVisibility=AlwaysHideTabBar\n")
    argv = ["konsole", "--nofork", "--separate", "--hide-menubar", "--hide-tabbar",
            "-p", "TerminalColumns=80", "-p", "TerminalRows=25", "-e"] + command
    return argv, {"HOME": home, "XDG_CONFIG_HOME": config, "LANG": "C.UTF-8",
                  "XDG_DATA_HOME": os.path.join(home, ".local", "share")}


def Qterminal(theme, home, command):
    config = os.path.join(home, ".config", "qterminal.org")
    os.makedirs(os.path.join(config, "color-schemes"), exist_ok=True)
    general = {"fontFamily": FONT, "fontSize": "11", "MenuVisible": "false",
               "HideTabBarWithOneTab": "true", "ScrollbarPosition": "0", "AskOnExit": "false",
               "SavePosOnExit": "false", "SaveSizeOnExit": "false"}
    if theme:
        general["colorScheme"] = "second"
        with open(os.path.join(config, "color-schemes", "second.colorscheme"), "w") as out:
            out.write(ColourScheme(theme))
    with open(os.path.join(config, "qterminal.ini"), "w") as out:
        out.write("[General]\n" + "".join(f"{k}={v}\n" for k, v in general.items()))
    return ["qterminal", "-e", Quoted(command)], {
        "HOME": home, "XDG_CONFIG_HOME": os.path.join(home, ".config"), "LANG": "C.UTF-8"}


class Terminal:
    """One row of the table: how to start it, its Debian package, whether it
    runs under weston, whether a click is checked in it (with --mouse),
    whether the PC colours can only be the nearest fixed 256-colour ones, and
    whether its window is fitted to 80 x 25 from outside (no size option),
    whether the window has a toolbar above the cells (none can be hidden),
    and whether a run without --terminal tests it (in_run)."""

    def __init__(self, start, package, wayland=False, mouse=False, fit=False, toolbar=False,
                 colours256=False, in_run=True):
        self.start, self.package, self.wayland, self.mouse = start, package, wayland, mouse
        self.fit, self.toolbar, self.colours256 = fit, toolbar, colours256
        self.in_run = in_run


TERMINALS = {
    "xterm": Terminal(Xterm, "xterm", mouse=True),
    "kitty": Terminal(Kitty, "kitty", mouse=True),
    "alacritty": Terminal(Alacritty, "alacritty"),
    "urxvt": Terminal(Urxvt, "rxvt-unicode"),
    "st": Terminal(St, "stterm"),
    "mlterm": Terminal(Mlterm, "mlterm"),
    "zutty": Terminal(Zutty, "zutty"),
    "foot": Terminal(Foot, "foot", wayland=True),
    "gnome-terminal": Terminal(GnomeTerminal, "gnome-terminal", mouse=True),
    "xfce4-terminal": Terminal(Xfce4Terminal, "xfce4-terminal", mouse=True),
    "konsole": Terminal(Konsole, "konsole", mouse=True, toolbar=True),
    "qterminal": Terminal(Qterminal, "qterminal", mouse=True, fit=True),
    "tmux": Terminal(Multiplexed(Tmux), "tmux", mouse=True),
    # screen draws for the terminal its TERM names: with xterm's own "xterm"
    # it turns 256-colour indexes into the 16 colours of a palette it does not
    # let the program set; xterm-256color, as most set-ups have it, keeps them.
    # It sets no palette of its own, so the PC colours there are the nearest
    # fixed 256-colour ones.
    "screen": Terminal(Multiplexed(Screen, "xterm-256color"), "screen", mouse=True,
                       colours256=True),
    # These drop the palette without a word and draw the 256-colour indexes:
    # the PC colours there are the nearest fixed 256-colour ones.
    "mosh": Terminal(Multiplexed(Mosh), "mosh", colours256=True),
    "vim": Terminal(Multiplexed(Vim, "xterm-256color"), "vim", colours256=True),
    "neovim": Terminal(Multiplexed(Neovim, "xterm-256color"), "neovim", colours256=True),
    "dvtm": Terminal(Multiplexed(Dvtm, "xterm-256color"), "dvtm", colours256=True),
    # No palette to set and no 256-colour index: its own sixteen colours, so
    # the colour checks fail there (expected.py).
    "emacs": Terminal(Multiplexed(EmacsTerm, "xterm-256color"), "emacs-nox"),
}
