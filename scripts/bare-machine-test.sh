#!/bin/sh
# Checks the README's two set-up commands on a bare machine: a fresh Debian 12
# (debootstrap, minbase) with only git and sudo added, a user who may sudo, a
# clone of this repository's committed state (its branch), and then, as that user,
# scripts/run-demo (with keys from a pipe) and scripts/run-tests.
#
# Run by hand, as root, on a Debian machine with debootstrap and the Debian
# archive in reach; it takes some minutes. Usage:
#   sudo scripts/bare-machine-test.sh [DIR]     (default: a new folder in /var/tmp)
# MIRROR chooses the archive. DIR is kept for a look afterwards; remove it
# with rm -rf once nothing is mounted in it.
set -eu

[ "$(id -u)" -eq 0 ] || { echo "bare-machine-test: run as root" >&2; exit 1; }
command -v debootstrap >/dev/null || { echo "bare-machine-test: needs debootstrap" >&2; exit 1; }

repo=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-$(mktemp -d /var/tmp/colordemo-bare.XXXXXX)}
mirror=${MIRROR:-http://deb.debian.org/debian}
mkdir -p "$dir"
root=$dir/root
user=tester

say() { printf '\n== %s\n' "$*"; }

unmount() {
  for point in "$root/dev/pts" "$root/proc"; do
    if mountpoint -q "$point" 2>/dev/null; then umount "$point"; fi
  done
}
trap unmount EXIT INT TERM

say "a fresh Debian 12 in $root"
debootstrap --variant=minbase bookworm "$root" "$mirror" >"$dir/debootstrap.log" 2>&1 ||
  { tail -20 "$dir/debootstrap.log"; exit 1; }

mount -t proc proc "$root/proc"
# A terminal set of its own: the tests open pseudo-terminals.
mount -t devpts -o newinstance,ptmxmode=0666,mode=0620,gid=5 devpts "$root/dev/pts"
# What is committed here, as a repository to clone from.
branch=$(cd "$repo" && git rev-parse --abbrev-ref HEAD)
git clone --quiet --bare --branch "$branch" "$repo" "$root/srv/colordemo.git"

say "only git and sudo added, and a user who may use sudo"
chroot "$root" sh -c 'export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq && apt-get install -y -qq --no-install-recommends git sudo ca-certificates' \
  >"$dir/apt.log" 2>&1 || { tail -20 "$dir/apt.log"; exit 1; }
chroot "$root" useradd --create-home --shell /bin/sh "$user"
echo "$user ALL=(ALL) NOPASSWD:ALL" >"$root/etc/sudoers.d/$user"
chmod 0440 "$root/etc/sudoers.d/$user"
chroot "$root" chown -R "$user:" /srv/colordemo.git  # git clones only from a repository of one's own
for tool in cmake c++ g++ ninja pkg-config tmux; do
  if chroot "$root" sh -c "command -v $tool" >/dev/null; then
    echo "bare-machine-test: $tool is already there; the machine is not bare" >&2
    exit 1
  fi
done

as_user() {
  chroot "$root" su - "$user" -c "$1"
}

say "clone"
as_user "git clone --quiet /srv/colordemo.git ~/colordemo"
as_user "cd ~/colordemo && git log --oneline -1"

say "scripts/run-demo (Enter chooses 7 on 0, the end of the keys ends the demo)"
status=0
as_user "cd ~/colordemo && printf '\\r' | TERM=xterm scripts/run-demo" >"$dir/run-demo.log" 2>&1 ||
  status=$?
grep -E '^colordemo: ' "$dir/run-demo.log" || true
tail -c 300 "$dir/run-demo.log" | tr -c '[:print:]\n' '.'
echo
[ "$status" -eq 0 ] || { echo "run-demo: status $status (log: $dir/run-demo.log)"; exit 1; }
grep -q 'Color Selection Demo' "$dir/run-demo.log" ||
  { echo "run-demo: the demo's screen never came (log: $dir/run-demo.log)"; exit 1; }
as_user "test -x ~/colordemo/build/demo/src/demo/colordemo"
for absent in libgtest-dev libvterm-dev libbenchmark-dev tmux; do
  if chroot "$root" dpkg-query -W -f='${Status}' "$absent" 2>/dev/null | grep -q 'ok installed'; then
    echo "run-demo installed $absent, which only the tests need" >&2
    exit 1
  fi
done
echo "run-demo: built and ran, status 0, no test package installed"

say "scripts/run-tests"
status=0
as_user "cd ~/colordemo && scripts/run-tests" >"$dir/run-tests.log" 2>&1 || status=$?
grep -E '^colordemo: |tests passed|tests failed|Failed|\*\*\*' "$dir/run-tests.log" || true
[ "$status" -eq 0 ] || { echo "run-tests: status $status (log: $dir/run-tests.log)"; exit 1; }
echo "run-tests: status 0"

say "both commands work on a bare Debian 12 (logs in $dir)"
