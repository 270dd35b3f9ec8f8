"""The checks known to fail today (in the real terminals and on the Linux
console, tests/linux_console), each for a fault of the program that is
not mended yet. Strict: such a check that passes, or fails in another way
than the one written here, fails the run, so that its entry is taken out
(or corrected) when the mend lands.

(terminal, "theme:check") -> (what the check's detail shows, the fault)
"""

NO_PALETTE = "no palette query answered and OSC 4 sets ignored: only what 24-bit (qterminal) " \
    "or 256-colour indexes (screen) give is right"
TMUX_PALETTE = "the entry set inside tmux is lost: tmux 3.3a answers OSC 4 queries without " \
    "the entry number"

EXPECTED_FAILURES = {
    ("tmux", "default:palette"): ("changed: 1: #123456 -> #CD0000", TMUX_PALETTE),
    ("tmux", "second:palette"): ("changed: 1: #123456 -> #CC0000", TMUX_PALETTE),
    ("qterminal", "default:colours"): ("18/128 right", NO_PALETTE),
    ("qterminal", "second:colours"): ("0/128 right", NO_PALETTE),
    ("screen", "default:colours"): ("3/128 right", NO_PALETTE),
    ("screen", "second:colours"): ("0/128 right", NO_PALETTE),
    ("qterminal", "second:blank cells"): ("row 2 on #2E3436, row 4 on #2E3436", NO_PALETTE),
    ("screen", "second:blank cells"): ("row 2 on #2E3436, row 4 on #2E3436", NO_PALETTE),
}
