#!/bin/sh
# The virtual machine's first process: the session on tty1, and the driver's
# commands from the serial line (one a line: "term" sends SIGTERM to the
# program, any other word is left as a file the session waits for).
mount -t proc proc /proc
mount -t sysfs sysfs /sys
mount -t devtmpfs devtmpfs /dev
mkdir -p /tmp
stty -F /dev/ttyS0 raw -echo
export TERM=linux HOME=/ PATH=/bin LANG=C.UTF-8
setsid -c sh /session.sh </dev/tty1 >/dev/tty1 2>&1 &
while read -r command; do
  case $command in
    term) kill -TERM "$(cat /tmp/pid)" ;;
    *) : >"/tmp/$command" ;;
  esac
done </dev/ttyS0
