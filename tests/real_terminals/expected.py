"""The checks known to fail today (in the real terminals and on the Linux
console, tests/linux_console), each for a fault of the program that is
not mended yet, or for what the place itself cannot do. Strict: such a
check that passes, or fails in another way than the one written here,
fails the run, so that its entry is taken out (or corrected) when the mend
lands.

(terminal, "theme:check") -> (what the check's detail shows, the fault)
"""

# Emacs's own limits: its term draws only its sixteen faces term-color-*,
# takes no palette (an OSC there swallows the text after it), no 256-colour
# index and no 24-bit colour; `emacs -nw` draws those faces in the outer
# terminal's colours 0-15.
EMACS_COLOURS = "Emacs's term draws only its own sixteen colours (no palette, no 256-colour " \
    "index, no 24-bit colour), shown in the outer terminal's colours 0-15"
EMACS_BLACK = "Emacs's term draws its black as the outer terminal's colour 0 (Tango's " \
    "#2E3436 under the second theme), which nothing sent to Emacs can change"

EXPECTED_FAILURES = {
    ("emacs", "default:colours"): ("2/128 right", EMACS_COLOURS),
    ("emacs", "second:colours"): ("0/128 right", EMACS_COLOURS),
    ("emacs", "second:blank cells"): ("row 2 on #2E3436, row 4 on #2E3436", EMACS_BLACK),
}
