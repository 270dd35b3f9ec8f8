#!/bin/sh
# Runs inside the terminal under test, in place of the user's shell: marks
# the cell grid for the driver, sets one colour as a theme script would,
# records the terminal's state, runs the program, records the state again and
# shows the palette on the row where the prompt would come.
# Usage: wrapper.sh DIR BINARY; DIR is where the driver and this script talk
# by files.
dir=$1
binary=$2
here=$(dirname "$0")

# Waits for the driver's go-ahead, given by creating the file.
await() {
  while [ ! -e "$dir/$1" ]; do sleep 0.05; done
}

# One two-cell block of each of the 16 palette entries as background.
strip() {
  for n in 40 41 42 43 44 45 46 47 100 101 102 103 104 105 106 107; do
    printf '\033[%sm  ' "$n"
  done
  printf '\033[0m'
}

# A Wayland window gets its size from the compositor after the shell starts.
# A terminal with no option for its size in cells is fitted by the driver,
# which reads the size here.
tries=0
while [ "$(stty size)" != "25 80" ] && [ $tries -lt 200 ]; do
  stty size >"$dir/size.now"
  sleep 0.1
  tries=$((tries + 1))
done
stty size >"$dir/size"
# A terminal whose drawing changes once it has learnt more about the one it
# draws on says by REALTERM_READY how to know that it has: nothing is drawn
# before then, so that the palette strip is read as it stays. Up to 30 s; the
# driver then counts the terminal as not started.
if [ -n "${REALTERM_READY:-}" ]; then
  deadline=$(($(date +%s) + 30))
  until sh -c "$REALTERM_READY" 2>/dev/null; do
    if [ "$(date +%s)" -ge $deadline ]; then
      : >"$dir/unready"
      break
    fi
    sleep 0.05
  done
fi
# Where an OSC would swallow what follows (REALTERM_NO_OSC), none is sent.
[ -n "${REALTERM_NO_OSC:-}" ] || printf '\033]4;1;#123456\007'
# Two reverse-video blanks at the corners give the cell grid; the strip on
# row 12 gives the palette's look before the run.
printf '\033[?25l\033[2J\033[H\033[7m \033[0m\033[12;1H'
strip
# The cursor then leaves the corner: a terminal inside another (vim, Emacs)
# may show the outer one's cursor there, over the mark, whatever it is told.
printf '\033[25;80H\033[7m \033[0m\033[12;40H'
: >"$dir/calibrate"
await calibrated
printf '\033[0m\033[2J\033[H\033[?25h'

stty -g >"$dir/stty.before"
python3 "$here/probe.py" "$dir/before.json"
# Started from python rather than the shell, which would print "Terminated"
# over what the program left when it dies by a signal.
python3 -c '
import subprocess, sys
program = subprocess.Popen(sys.argv[2:])
open(sys.argv[1] + "/pid", "w").write(str(program.pid))
open(sys.argv[1] + "/status", "w").write(str(program.wait()))
' "$dir" "$binary"
stty -g >"$dir/stty.after"
python3 "$here/probe.py" "$dir/after.json"
# From column 1: a terminal that does not know a query may have printed part of it.
printf '\r'
strip
: >"$dir/ended"
exec sleep 600
