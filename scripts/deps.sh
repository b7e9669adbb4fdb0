#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing need,
# when any of them is missing. Safe to run again.
#   bash scripts/deps.sh          install what is missing
#   bash scripts/deps.sh --list   print the list, one package a line, and
#                                 install nothing (scripts/check-deps.sh reads it)
set -euo pipefail
packages=(
  # building
  cmake ninja-build g++ clang libclang-rt-14-dev pkg-config
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-base-dev-tools qt6-tools-dev libqt6uitools6 libgl-dev
  # Qt6OpenGLWidgets (pulled in by UiTools) needs Qt6OpenGL's CMake package
  libqt6opengl6-dev
  libudev-dev libglib2.0-dev libglib2.0-bin
  # running: the Chinese texts need a font that has their characters
  fonts-wqy-microhei
  # testing: X server, window tools, the end-to-end tests' interpreter
  xvfb xauth xdotool x11-utils x11-xserver-utils python3
  openbox  # a window manager that sets the active window, for the end-to-end tests
  clang-format  # the layout check of scripts/test.sh
  dbus-daemon  # a private bus for the desktop-notice tests
  gsettings-desktop-schemas cinnamon-desktop-data mate-settings-daemon-common  # pointer schemas the tests compile
  # packaging: cpack's dpkg-shlibdeps and file, the changelog's gzip, and the
  # package's checks (lintian, the desktop and AppStream validators, dpkg-deb)
  dpkg-dev dpkg file gzip lintian desktop-file-utils appstream
)
case "${1:-}" in
  --list) printf '%s\n' "${packages[@]}"; exit 0 ;;
  "") ;;
  *) echo "usage: $0 [--list]" >&2; exit 2 ;;
esac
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
