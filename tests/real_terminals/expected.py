"""The checks known to fail today (in the real terminals and on the Linux
console, tests/linux_console), each for a fault of the program that is
not mended yet. Strict: such a check that passes, or fails in another way
than the one written here, fails the run, so that its entry is taken out
(or corrected) when the mend lands.

(terminal, "theme:check") -> (what the check's detail shows, the fault)
"""

NO_PALETTE = "GNU screen answers no palette query and ignores OSC 4 sets: the switch to " \
    "256-colour indexes does not yet give the right colours there"

EXPECTED_FAILURES = {
    ("screen", "default:colours"): ("3/128 right", NO_PALETTE),
    ("screen", "second:colours"): ("0/128 right", NO_PALETTE),
    ("screen", "second:blank cells"): ("row 2 on #2E3436, row 4 on #2E3436", NO_PALETTE),
}
