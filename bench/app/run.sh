#!/usr/bin/env bash
# On-demand benchmark of the program against a bare Qt Widgets program (not
# part of the tests); README.md beside this file says how each figure is
# taken. Builds the program, the simulated mouse and the bare program, then
# prints the figures; then where the program's memory goes
# (memory_profile.py, with heaptrack when it is installed); then what
# profiles that follow the application in front cost (app_profiles.py, under
# openbox).
# R931_BENCH_IDLE_SECONDS shortens the idle measurements (default 60 s each).
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${R931_BENCH_BUILD:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j2 --target r931 r931-virtual-mouse r931_skin r931_factory_copy
bare="$build/bench-app/bare_qt"
mkdir -p "$(dirname "$bare")"
if [ ! -x "$bare" ] || [ bench/app/bare_qt.cpp -nt "$bare" ]; then
  g++ -std=c++20 -O2 -fPIC bench/app/bare_qt.cpp -o "$bare" \
    $(pkg-config --cflags --libs Qt6Widgets Qt6UiTools)
fi
python3 bench/app/bench.py "$build/bin" "$bare" bench/app/bare.ui
python3 bench/app/memory_profile.py "$build/bin" "$build/bench-app/memory-profile"
python3 bench/app/app_profiles.py "$build/bin"
