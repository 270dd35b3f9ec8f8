"""The checks known to fail today (in the real terminals and on the Linux
console, tests/linux_console), each for a fault of the program that is
not mended yet, or for what the place itself cannot do. Strict: such a
check that passes, or fails in another way than the one written here,
fails the run, so that its entry is taken out (or corrected) when the mend
lands.

(terminal, "theme:check") -> (what the check's detail shows, the fault)
"""

# vim's own fault, not the program's: it cannot tell an OSC 10 that sets the
# default foreground from one that asks for it.
VIM_OSC_10 = "vim's terminal answers the OSC 10 that gives the foreground back as if it " \
    "asked: the answer reaches the shell, which echoes it on the prompt's row"

EXPECTED_FAILURES = {
    ("vim", "second:prompt row"): ("cursor at (3, 27), want (3, 1)", VIM_OSC_10),
}
