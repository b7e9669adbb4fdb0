#!/usr/bin/env bash
# Builds the Debian package r931_<version>_amd64.deb from a build folder that
# is already built (the plain build of scripts/test.sh, or `cmake --build
# build`); nothing is compiled again. cpack installs the build into a
# staging folder under /usr, strips the programs and computes Depends with
# dpkg-shlibdeps.
#
# Usage: scripts/package.sh [BUILD_DIR [OUT_DIR]]
#   BUILD_DIR  the configured and built folder (default: build)
#   OUT_DIR    where the .deb goes (default: BUILD_DIR/packages)
# Prints the package's path on the last line. Exit status 0 when it was
# built, 1 when cpack failed, 2 when BUILD_DIR is not configured.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
out=${2:-$build/packages}
if [ ! -f "$build/CPackConfig.cmake" ]; then
  echo "package: $build/CPackConfig.cmake not found: configure and build first" \
    "(cmake -S . -B $build && cmake --build $build)" >&2
  exit 2
fi
mkdir -p "$out"
out=$(cd "$out" && pwd)
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
deb=$out/r931_${version}_$(dpkg --print-architecture).deb
rm -f "$deb"
if ! (cd "$build" && cpack -G DEB -B "$out" --config CPackConfig.cmake) >"$out/cpack.log" 2>&1; then
  cat "$out/cpack.log" >&2
  echo "package: FAILED: cpack did not build the package (log above)" >&2
  exit 1
fi
if [ ! -f "$deb" ]; then
  cat "$out/cpack.log" >&2
  echo "package: FAILED: cpack ran but $deb is not there" >&2
  exit 1
fi
echo "$deb"
