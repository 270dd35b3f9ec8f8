#!/bin/sh
# Builds, into DIR (default: .build/ beside this script, not committed):
#   .build/ncurses_grid  the ncurses measuring program
#   .build/terminfo/     a copy of the xterm-256color entry without the scrolling
#                        and insert/delete-line capabilities, for the "ncurses
#                        without scrolling" figure (see README.md)
# Needs a C compiler, the ncursesw development files (Debian: libncurses-dev)
# and infocmp/tic (Debian: ncurses-bin).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
out="${1:-$here/.build}"  # compare.py gives a scratch folder
mkdir -p "$out"
cc -O2 -Wall -Wextra -o "$out/ncurses_grid" "$here/ncurses_grid.c" -lncursesw
infocmp -x xterm-256color |
    sed -E 's/\b(csr|ri|rin|indn|il|il1|dl|dl1)=[^,]*,//g' >"$out/noscroll.src"
tic -x -o "$out/terminfo" "$out/noscroll.src"
echo "built $out/ncurses_grid and $out/terminfo/"
