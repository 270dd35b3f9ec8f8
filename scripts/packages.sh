# Sourced by the set-up scripts: install the Debian packages that are missing,
# saying which, with sudo when not root.
need_packages() {
  missing=""
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
      missing="$missing $package"
  done
  [ -z "$missing" ] && return 0
  if ! command -v apt-get >/dev/null 2>&1; then
    echo "colordemo: these are needed and missing:$missing; install them and run this again" >&2
    exit 1
  fi
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null 2>&1; then
      echo "colordemo: needs$missing, and installing them needs root or sudo" >&2
      exit 1
    fi
    sudo="sudo"
  fi
  echo "colordemo: installing$missing (${sudo:+sudo }apt-get install)"
  log=$(mktemp)
  # shellcheck disable=SC2086 # one word per package
  if ! { $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq &&
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
      $missing; } >"$log" 2>&1; then
    cat "$log" >&2
    echo "colordemo: installing$missing failed" >&2
    exit 1
  fi
  rm -f "$log"
}
