"""The terminal x check matrix from one or more rounds of runs, its details,
and the exit status: a check fails if it failed in any round or its verdict
changed from one round to the next. A check in the table of expected
failures is shown "known" when it failed as written there in every round,
and fails the run otherwise (it passed: the entry is to be taken out)."""
from expected import EXPECTED_FAILURES
from session import FAIL, PASS, REPORT_CELL

ORDER = {
    "default": ["chooser", "colours", "blank cells", "click", "termios", "cursor", "palette",
                "fg/bg/cursor", "shape", "keyboard", "sync", "prompt row", "bottom rows", "ended"],
    "second": ["chooser", "colours", "blank cells", "walk", "blink", "result", "answer cursor",
               "termios", "cursor", "palette", "fg/bg/cursor", "shape", "keyboard", "sync",
               "prompt row",
               "bottom rows", "ended"],
}
TITLES = {"default": "default theme, ends by SIGTERM", "second": "second theme, normal end"}
FLAKY = "flaky"
KNOWN = "known"  # failed as its entry in expected.py says
NOT_AS_KNOWN = "mismatch"  # has an entry there, but passed or failed otherwise
BAD = (FAIL, FLAKY, NOT_AS_KNOWN)


class Matrix:
    def __init__(self, rounds):
        self.rounds = rounds
        self.names = list(rounds[0])
        self.kinds = {n: self._Kind(n) for n in self.names}
        self.checks = self._Checks()

    def _Kind(self, name):
        kinds = {r[name][0] for r in self.rounds}
        if "error" in kinds:
            return "error"
        return kinds.pop() if len(kinds) == 1 else "started in some rounds only"

    def Verdict(self, name, check):
        if self.kinds[name] != "ran":
            return self.kinds[name] if self.kinds[name] in ("skipped", "error") else FLAKY
        got = [r[name][1].get(check, ("-", "")) for r in self.rounds]
        verdicts = {v for v, _ in got}
        verdict = verdicts.pop() if len(verdicts) == 1 else FLAKY
        expected = EXPECTED_FAILURES.get((name, check))
        if not expected:
            return verdict
        shows = expected[0]
        return KNOWN if verdict == FAIL and all(shows in d for _, d in got) else NOT_AS_KNOWN

    def _Checks(self):
        seen = []
        for outcome in self.rounds:
            for kind, results, _, _ in outcome.values():
                if kind == "ran":
                    seen += [c for c in results if c not in seen]
        # An expected failure that is not even checked any more counts too.
        seen += [c for n, c in EXPECTED_FAILURES
                 if n in self.names and self.kinds[n] == "ran" and c not in seen]
        ordered = [f"{t}:{c}" for t, checks in ORDER.items() for c in checks]
        return [c for c in ordered if c in seen] + [c for c in seen if c not in ordered]

    def Rows(self):
        """(theme, check, verdicts by terminal) in the order of the runs."""
        for check in self.checks:
            theme, name = check.split(":", 1)
            yield theme, name, [self.Verdict(n, check) for n in self.names]

    def Text(self):
        lines = [f"{'':26}" + "".join(f"{n:>10}" for n in self.names)]
        last = None
        for theme, check, verdicts in self.Rows():
            if theme != last:
                lines.append(TITLES[theme] + ":")
                last = theme
            lines.append(f"  {check:24}" + "".join(f"{v:>10}" for v in verdicts))
        return "\n".join(lines)

    def Markdown(self):
        lines = ["| | " + " | ".join(self.names) + " |", "|---" * (len(self.names) + 1) + "|"]
        for theme, check, verdicts in self.Rows():
            lines.append(f"| {theme}: {check} | " + " | ".join(verdicts) + " |")
        cell = f"cell {REPORT_CELL[0]},{REPORT_CELL[1]}"
        for label, key in ((f"second: {cell} on the chooser", "second report cell"),
                           (f"second: {cell} after the end", "second report cell after")):
            lines.append(f"| {label} | " + " | ".join(self.Note(n, key) for n in self.names) + " |")
        return "\n".join(lines)

    def Note(self, name, key):
        values = []
        for outcome in self.rounds:
            value = outcome[name][2].get(key, "-")
            if value not in values:
                values.append(value)
        return " / ".join(values)

    def Details(self):
        lines = [""]
        for name in self.names:
            last = self.rounds[-1][name]
            if self.kinds[name] != "ran":
                # Where it started in some rounds only, why it did not in the others.
                why = [r[name][1] for r in self.rounds if r[name][0] != "ran"]
                lines.append(f"{name}: {self.kinds[name]}: "
                             f"{why[-1] if last[0] == 'ran' and why else last[1]}")
                continue
            lines.append(f"{name}: cell {REPORT_CELL[0]},{REPORT_CELL[1]} under the second theme "
                         f"{self.Note(name, 'second report cell')}, after the end "
                         f"{self.Note(name, 'second report cell after')}")
            # How the blinking sample showed, each round: seen to blink or not.
            blinks = [r[name][1].get("second:blink", ("-", ""))[1].rpartition("; ")[2]
                      for r in self.rounds if r[name][0] == "ran"]
            lines.append("  blink: " + " | ".join(blinks))
            for check in self.checks:
                verdict = self.Verdict(name, check)
                if verdict == PASS or verdict == "-":
                    continue
                got = [r[name][1].get(check, ("-", ""))for r in self.rounds]
                if verdict == FLAKY:
                    lines.append(f"  {check}: flaky: " + ", ".join(v for v, _ in got))
                elif verdict in (KNOWN, NOT_AS_KNOWN):
                    shows, fault = EXPECTED_FAILURES[(name, check)]
                    lines.append(f"  {check}: {verdict}: {got[-1][0]}: {got[-1][1]}"
                                 + ("" if verdict == KNOWN else
                                    f" (expected.py: fails showing {shows!r}: {fault})"))
                else:
                    lines.append(f"  {check}: {verdict}: {got[-1][1]}")
            if any(self.Verdict(name, c) in BAD for c in self.checks):
                lines.append(f"  screenshots and replies in {last[3]}")
        return "\n".join(lines)

    def Status(self):
        bad = [n for n in self.names if self.kinds[n] not in ("ran", "skipped")
               or any(self.Verdict(n, c) in BAD for c in self.checks)]
        skipped = [n for n in self.names if self.kinds[n] == "skipped"]
        if bad:
            print(f"FAILED in: {', '.join(bad)}")
        if len(skipped) > 1:
            print(f"more than one terminal skipped: {', '.join(skipped)}")
        return 1 if bad or len(skipped) > 1 else 0
