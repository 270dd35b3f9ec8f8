#!/bin/sh
# Makes docs/chooser.svg again: the chooser's first screen as colordemo draws
# it, read back through the end-to-end harness's terminal emulator.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
cmake --preset default >/dev/null
cmake --build --preset default --target colordemo screenshot
"$root/build/default/tests/screenshot" "$root/build/default/src/demo/colordemo" "$root/docs/chooser.svg"
echo "wrote $root/docs/chooser.svg"
