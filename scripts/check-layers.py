#!/usr/bin/env python3
"""Fails when an include points up the layers or two files include each other.

The layers, bottom up: the console's screen, input, sequences, render,
terminal and platform folders, the console's own operations, the chooser, the
demo. A file may include its own layer and the layers below it.
"""
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent / "src"
LAYERS = ["console/screen", "console/input", "console/sequences", "console/render",
          "console/terminal", "console/platform", "console", "chooser", "demo"]
INCLUDE = re.compile(r'^#include "((?:console|chooser|demo)/[^"]+)"', re.M)


def layer(path):
    """The index of the layer a path under src/ belongs to."""
    for i, name in reversed(list(enumerate(LAYERS))):
        if path.startswith(name + "/") and (name != "console" or path.count("/") == 1):
            return i
    raise SystemExit(f"{path}: in no layer")


def main():
    problems = []
    includes = {}
    for file in sorted(ROOT.rglob("*")):
        if file.suffix not in (".h", ".cpp"):
            continue
        path = file.relative_to(ROOT).as_posix()
        targets = INCLUDE.findall(file.read_text())
        includes[path] = set(targets)
        for target in targets:
            if layer(target) > layer(path):
                problems.append(f"{path} includes {target}, a higher layer")
    seen = set()
    for path, targets in includes.items():
        for target in targets:
            if path in includes.get(target, ()) and (target, path) not in seen:
                seen.add((path, target))
                problems.append(f"{path} and {target} include each other")
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
