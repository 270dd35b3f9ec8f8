"""The checks known to fail today (in the real terminals and on the Linux
console, tests/linux_console), each for a fault of the program that is
not mended yet, or for what the place itself cannot do. Strict: such a
check that passes, or fails in another way than the one written here,
fails the run, so that its entry is taken out (or corrected) when the mend
lands.

(terminal, "theme:check") -> (what the check's detail shows, the fault)
"""

EXPECTED_FAILURES = {
}
