#!/usr/bin/env bash
# Builds the program and runs it. Until the program itself lands, this starts
# the simulated mouse on a virtual HID bus and says so.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)"
sock=${R931_VIRTUAL_HID:-${XDG_RUNTIME_DIR:-/tmp}/r931-virtual-hid.sock}
echo "Starting the simulated mouse on the virtual HID bus at $sock (type 'help' for its commands)."
exec build/bin/r931-virtual-mouse --socket "$sock"
