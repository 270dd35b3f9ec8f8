"""The checks known to fail today (in the real terminals and on the Linux
console, tests/linux_console), each for a fault of the program that is
not mended yet. Strict: such a check that passes, or fails in another way
than the one written here, fails the run, so that its entry is taken out
(or corrected) when the mend lands.

(terminal, "theme:check") -> (what the check's detail shows, the fault)
"""

SHAPE = "the cursor is left a blinking block: VTE reports its configured shape as 0, " \
    "which the give-back turns into CSI 1 SP q"
ROW_25 = "row 25 is left in palette black at the end (after SIGTERM the prompt is on it), " \
    "seen where palette black is not the theme's background"
NO_PALETTE = "GNU screen answers no palette query and ignores OSC 4 sets: the switch to " \
    "256-colour indexes does not yet give the right colours there"
KONSOLE_PALETTE = "entry 1 is answered b2/18/18 after the give-back: an rgb: set resets the " \
    "entry in Konsole's table"
NO_ERASE = "erased cells show the theme's white, not black: GNU screen has no back-colour erase"
CONSOLE_BRIGHT = "dark foregrounds after bright ones show bright on the Linux console: SGR " \
    "90-97 switch bold on there, and 30-37 and 39 leave it on"
CONSOLE_PALETTE = "the palette the user set with ESC ] P is not given back: the program " \
    "ends with ESC ] R, the console's default palette"
ROW_25_SHOWS = "; row 25 on #"  # only row 25 wrong
SHAPE_SHOWS = r"'\x1bP1$r0 q\x1b\\' -> '\x1bP1$r1 q\x1b\\'"  # a reply as the check prints it

EXPECTED_FAILURES = {
    ("gnome-terminal", "second:shape"): (SHAPE_SHOWS, SHAPE),
    ("xfce4-terminal", "second:shape"): (SHAPE_SHOWS, SHAPE),
    ("konsole", "default:palette"): ("changed: #1 123456 -> b21818", KONSOLE_PALETTE),
    ("konsole", "second:palette"): ("changed: #1 123456 -> b21818", KONSOLE_PALETTE),
    ("screen", "default:colours"): ("3/128 right", NO_PALETTE),
    ("screen", "second:colours"): ("0/128 right", NO_PALETTE),
    ("screen", "default:blank cells"): ("row 2 on #FFFFFF, row 4 on #FFFFFF", NO_ERASE),
    ("screen", "second:blank cells"): ("row 2 on #FFFFFF, row 4 on #FFFFFF", NO_ERASE),
}
for terminal in ("xterm", "urxvt", "mlterm", "foot", "gnome-terminal", "konsole", "tmux"):
    EXPECTED_FAILURES[(terminal, "default:bottom rows")] = (ROW_25_SHOWS, ROW_25)
for terminal in ("xterm", "kitty", "urxvt", "mlterm", "zutty", "gnome-terminal",
                 "xfce4-terminal", "konsole", "qterminal", "tmux"):
    EXPECTED_FAILURES[(terminal, "second:bottom rows")] = (ROW_25_SHOWS, ROW_25)
for mode in ("linux-vga", "linux-fb"):
    EXPECTED_FAILURES[(mode, "sigterm:colours")] = ("72/128 right", CONSOLE_BRIGHT)  # the demo
    EXPECTED_FAILURES[(mode, "normal:colours")] = ("79/128 right", CONSOLE_BRIGHT)  # pick
    for run in ("sigterm", "normal"):
        EXPECTED_FAILURES[(mode, f"{run}:palette")] = ("changed: 1: ", CONSOLE_PALETTE)
