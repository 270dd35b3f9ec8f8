#!/bin/sh
# Runs on tty1 with TERM=linux: marks the cell grid, sets a palette entry as
# a user's set-up would, runs the demo (ended by SIGTERM) and `pick --blink`
# (ended by its keys), each followed by the palette strip on the prompt's row
# and a shell to type into. Tells the driver by lines on the serial line.
say() { echo "@@ $*" >/dev/ttyS0; }
await() {
  while [ ! -e "/tmp/$1" ]; do sleep 0.05; done
  rm -f "/tmp/$1"
}
# One two-cell block of each of the 16 palette entries as background.
strip() {
  for n in 40 41 42 43 44 45 46 47 100 101 102 103 104 105 106 107; do
    printf '\033[%sm  ' "$n"
  done
  printf '\033[0m'
}

# A framebuffer console may be larger: the VT is made 80 x 25 like the chooser.
stty rows 25 cols 80
printf '\033]P1123456'
printf '\033[?25l\033[2J\033[H\033[7m \033[0m\033[12;1H'
strip
printf '\033[25;80H\033[7m \033[0m'
say calibrate
await calibrated
for run in sigterm normal; do
  printf '\033[0m\033[2J\033[H\033[?25h'
  stty -g >/tmp/stty.before
  rm -f /tmp/pid /tmp/out
  rm -f /tmp/status
  # Started from a shell of its own whose notices go nowhere: this one would
  # print "Terminated" over what the program left when it dies by a signal.
  # The demo draws on its standard output; pick prints its choice there.
  if [ $run = sigterm ]; then
    set -- /dev/tty1 /colordemo
  else
    set -- /tmp/out /colordemo pick --blink
  fi
  sh -c 'out=$1
    shift
    "$@" </dev/tty1 >"$out" 2>/dev/tty1 &
    echo $! >/tmp/pid
    wait $!
    echo $? >/tmp/status' sh "$@" 2>/dev/null &
  while [ ! -s /tmp/pid ]; do sleep 0.05; done
  say started $run
  wait
  status=$(cat /tmp/status)
  stty -g >/tmp/stty.after
  cmp -s /tmp/stty.before /tmp/stty.after && termios=same || termios=changed
  say ended $run $status $termios "$(cat /tmp/out 2>/dev/null | tr ' ' _)"
  printf '\r'
  strip
  say strip
  await shown
  PS1='$ ' sh -i
  say shell-ended
done
say done
