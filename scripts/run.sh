#!/usr/bin/env bash
# Builds the program and runs it. Without the real mouse it first starts the
# simulated mouse on a virtual HID bus and connects the program to it; without
# a display it runs everything under Xvfb. The simulated mouse stops when the
# program ends.
#
#   bash scripts/run.sh                   install what is missing, build, run
#   bash scripts/run.sh --configure DIR   only configure DIR as a new build
#                                         folder would be here (for
#                                         scripts/check-deps.sh --list run)
set -euo pipefail
cd "$(dirname "$0")/.."

# A new build folder leaves out the tests and benchmarks, whose libraries
# only scripts/test.sh installs; a folder configured before keeps its choice.
configure() { # dir
  local options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
  [ -f "$1/CMakeCache.txt" ] || options+=(-DR931_BUILD_TESTS=OFF -DR931_BUILD_BENCHMARKS=OFF)
  cmake -S . -B "$1" -G Ninja "${options[@]}" >/dev/null
}
if [ "${1:-}" = --configure ]; then
  [ "$#" -eq 2 ] || { echo "usage: $0 [--configure DIR]" >&2; exit 2; }
  configure "$2"
  exit 0
fi

bash scripts/deps.sh run
configure build
cmake --build build -j"$(nproc)" --target r931 r931-virtual-mouse r931_skin r931_factory_copy

real_mouse_present() {
  local uevent
  for uevent in /sys/class/hidraw/*/device/uevent; do
    [ -e "$uevent" ] || continue
    grep -qi '^HID_ID=0003:00000C45:00006654$' "$uevent" && return 0
  done
  return 1
}

run_program() {
  if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    build/bin/r931
  else
    echo "No display: running under Xvfb (xvfb-run)."
    # No desktop session either: leave the machine's pointer settings alone.
    R931_POINTER_BACKEND=${R931_POINTER_BACKEND:-null} \
      xvfb-run -a -s "-screen 0 1280x1024x24" build/bin/r931
  fi
}

if real_mouse_present; then
  run_program
  exit 0
fi

runtime=${XDG_RUNTIME_DIR:-/tmp}
sock=${R931_VIRTUAL_HID:-$runtime/r931-virtual-hid-$(id -u).sock}
echo "No mouse found: starting the simulated mouse at $sock."
# The simulated mouse keeps running until it is told to stop; its standard
# input is a pipe that stays open so that commands are not read from the
# terminal the program shares.
mkfifo_dir=$(mktemp -d)
mkfifo "$mkfifo_dir/commands"
build/bin/r931-virtual-mouse --socket "$sock" <"$mkfifo_dir/commands" &
mouse_pid=$!
exec 3>"$mkfifo_dir/commands"
stop_mouse() {
  kill "$mouse_pid" 2>/dev/null || true
  wait "$mouse_pid" 2>/dev/null || true
  exec 3>&-
  rm -rf "$mkfifo_dir"
}
trap stop_mouse EXIT
sleep 0.5
R931_VIRTUAL_HID=$sock run_program
