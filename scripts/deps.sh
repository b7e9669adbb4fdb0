#!/usr/bin/env bash
# Installs the Debian 12 packages that building and running need, or those
# and what the tests need too, when any of them is missing. Safe to run again.
#   bash scripts/deps.sh [run|test]          install what is missing of the
#                                            list (default: test)
#   bash scripts/deps.sh --list [run|test]   print the list, one package a
#                                            line, and install nothing
#                                            (scripts/check-deps.sh reads it)
# "run" is what scripts/run.sh needs: the compiler and libraries of the
# program and the simulated mouse, the font, and an X server for a machine
# without a display. "test" is that list and what scripts/test.sh adds.
set -euo pipefail
run_packages=(
  # building the program and the simulated mouse
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-tools-dev libqt6uitools6 libgl-dev
  # Qt6OpenGLWidgets (pulled in by UiTools) needs Qt6OpenGL's CMake package
  libqt6opengl6-dev
  libudev-dev libglib2.0-dev
  # the wlroots active-window source: libwayland-client and wayland-scanner
  libwayland-dev libwayland-bin
  gzip  # cmake/Packaging.cmake compresses the changelog and manual pages
  # running: the Chinese texts need a font that has their characters
  fonts-wqy-microhei
  # running without a display: scripts/run.sh starts the program under xvfb-run
  xvfb xauth
)
test_packages=(
  # the tests, benchmarks and the sanitizer builds
  clang libclang-rt-14-dev googletest libgtest-dev libgmock-dev libbenchmark-dev
  lld  # links the tests and fuzz targets (cmake/TestLinker.cmake)
  libglib2.0-bin  # glib-compile-schemas, for the pointer settings' tests
  # X tools and the end-to-end tests' interpreter
  xdotool x11-utils x11-xserver-utils python3
  openbox  # a window manager that sets the active window, for the end-to-end tests
  # a headless wlroots compositor and Wayland clients, for the wlroots source's tests
  sway weston
  kwin-wayland  # KWin, headless, for the KWin source's tests
  # GNOME Shell, headless, for the GNOME source's tests, with logind stood in
  # for by python3-dbusmock on a private system bus; gjs loads the extension
  gnome-shell python3-dbusmock gjs
  clang-format  # the layout check of scripts/test.sh
  dbus-daemon  # a private bus for the desktop-notice tests
  gsettings-desktop-schemas cinnamon-desktop-data mate-settings-daemon-common  # pointer schemas the tests compile
  # packaging: cpack's dpkg-shlibdeps and file, and the package's checks
  # (lintian, the desktop and AppStream validators, dpkg-deb)
  dpkg-dev dpkg file lintian desktop-file-utils appstream
)
usage() { echo "usage: $0 [--list] [run|test]" >&2; exit 2; }
list=""
if [ "${1:-}" = --list ]; then list=1; shift; fi
case "${1:-test}" in
  run) packages=("${run_packages[@]}") ;;
  test) packages=("${run_packages[@]}" "${test_packages[@]}") ;;
  *) usage ;;
esac
[ "$#" -le 1 ] || usage
if [ -n "$list" ]; then printf '%s\n' "${packages[@]}"; exit 0; fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
