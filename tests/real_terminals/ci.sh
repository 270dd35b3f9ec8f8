#!/bin/sh
# CI's run of the program in real terminals: prints the terminal x check
# matrix and its details, and fails on a failed check, on a verdict that
# changes between rounds, on a check in expected.py that does not fail as
# written there, or when more than one terminal cannot start.
# Usage: ci.sh BINARY
# REALTERM_ROUNDS (default 3) sets the rounds; clicks are checked in the
# terminals whose row in terminals.py says so (REALTERM_MOUSE=0: not at all).
set -u
if [ $# -ne 1 ]; then
  echo "usage: $0 BINARY" >&2
  exit 2
fi
here=$(dirname "$0")
# Skipped (77, as ctest counts it) where the tools are not there at all.
if ! command -v python3 >/dev/null 2>&1; then
  echo "real terminals: skipped, no python3"
  exit 77
fi
# A bound on the whole run, well inside CI's: every wait has its own deadline,
# this catches a tool that hangs outside them.
timeout --kill-after=10 600 python3 "$here/run.py" --binary "$1" --rounds "${REALTERM_ROUNDS:-3}"
status=$?
[ $status -eq 124 ] && echo "real terminals: no result within 10 minutes"
exit $status
