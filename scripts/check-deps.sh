#!/usr/bin/env bash
# Checks that one of scripts/deps.sh's lists brings everything its command
# uses, so that the two commands of the README work on a fresh machine:
# "run" (scripts/run.sh) must cover a build folder configured as run.sh
# configures a new one, and the programs run.sh starts; "test"
# (scripts/test.sh) must cover the plain build of the tests and every
# program the scripts and tests run. For the build folder:
#   - every CMake package file the configure step read (the *_DIR entries of
#     CMakeCache.txt), every pkg-config file it read (the modules of each
#     pkg_check_modules call that succeeded, with their Requires), the
#     libraries those modules named (pkgcfg_lib_*) and the compilers and
#     tools of the build (CMAKE_*, PKG_CONFIG_EXECUTABLE). Other FILEPATH
#     entries are left out: find modules note optional finds there (FindOpenGL
#     notes GLU and EGL) that a build without them does just as well;
#   - the programs that the command's scripts (and for "test", tests/ and
#     bench/) call by name;
#   - for "test", the interpreter of the end-to-end tests (Python3_EXECUTABLE).
# Each file's Debian package (dpkg -S) must be in the list or a dependency of
# a package in it (Depends and PreDepends, recursively). Recommends do not
# count: deps.sh installs without them.
#
# Usage: scripts/check-deps.sh [-v] [--list run|test] [BUILD_DIR]
#   -v      also print every file checked, with its package and why it is needed
#   --list  the list to check (default: test)
#   BUILD_DIR  for "test" the configured build (default: build); for "run"
#           a new folder in a temporary place, configured by
#           `scripts/run.sh --configure`, unless one is given
# Exit status 0 when everything is covered; 1 otherwise, naming each missing
# package with the files that need it; 2 when the build is not configured or
# the list cannot be read.
set -euo pipefail
cd "$(dirname "$0")/.."
verbose=""
if [ "${1:-}" = -v ]; then verbose=1; shift; fi
list=test
if [ "${1:-}" = --list ]; then
  list=${2:-}
  shift 2 || true
fi
case $list in
  run | test) ;;
  *) echo "check-deps: --list takes run or test" >&2; exit 2 ;;
esac

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

if [ "$list" = run ] && [ -z "${1:-}" ]; then
  build=$tmp/run-build
  if ! bash scripts/run.sh --configure "$build" >"$tmp/configure.log" 2>&1; then
    cat "$tmp/configure.log" >&2
    echo "check-deps: FAILED: a build folder as scripts/run.sh makes it does not configure" >&2
    exit 1
  fi
else
  build=${1:-build}
fi
cache=$build/CMakeCache.txt
if [ ! -f "$cache" ]; then
  echo "check-deps: $cache not found: configure the build first" >&2
  exit 2
fi

# The programs the scripts run by name. scripts/run.sh:
#   cmake ninja c++ g++ pkg-config   its build (the compiler and pkg-config
#                           also through the cache)
#   Xvfb xvfb-run xauth     without a display (xvfb-run runs xauth)
#   gzip                    cmake/Packaging.cmake (the changelog and manual pages)
#   wayland-scanner         src/platform/focus (the wlroots protocol's code)
run_programs=(cmake ninja c++ g++ pkg-config Xvfb xvfb-run xauth gzip wayland-scanner)
# And besides the interpreter, what scripts/test.sh, tests/ and bench/ add:
#   ctest clang clang++     scripts/test.sh, bench/app/run.sh (the sanitizer builds)
#   ld.lld                  cmake/TestLinker.cmake (links the tests and fuzz targets)
#   xdotool xwininfo        tests/e2e/, bench/app/bench.py
#   xev xset                tests/e2e/ (the macro recording test)
#   openbox xprop xmessage xfontsel   tests/e2e/ and bench/app/ (profiles that
#                           follow the application in front)
#   glib-compile-schemas    tests/platform/pointer/PointerBackendTest.cpp
#   clang-format            scripts/test.sh (the layout check)
#   sway swaymsg weston weston-flower weston-clickdot weston-eventdemo kwin_wayland
#                           tests/platform/focus, tests/e2e (the Wayland sources
#                           under headless compositors)
#   gnome-shell gjs gdbus   tests/platform/focus, tests/e2e (the GNOME source
#                           under a headless shell; gjs loads the extension)
#   dbus-daemon             tests/ui/DBusNoticesTest.cpp (a private bus)
#   cpack dpkg dpkg-deb     scripts/package.sh, tests/packaging/deb_test.py
#   dpkg-shlibdeps file     cpack, for the package's Depends
#   lintian desktop-file-validate appstreamcli   tests/packaging/deb_test.py
test_programs=(ctest clang clang++ ld.lld xdotool xwininfo xev xset openbox xprop xmessage xfontsel
  glib-compile-schemas clang-format sway swaymsg weston weston-flower weston-clickdot weston-eventdemo
  kwin_wayland gnome-shell gjs gdbus dbus-daemon cpack dpkg dpkg-deb dpkg-shlibdeps file lintian
  desktop-file-validate appstreamcli)
programs=("${run_programs[@]}")
[ "$list" = run ] || programs+=("${test_programs[@]}")

if ! bash scripts/deps.sh --list "$list" >"$tmp/listed" || [ ! -s "$tmp/listed" ]; then
  echo "check-deps: FAILED: scripts/deps.sh --list $list gave no list" >&2
  exit 2
fi
mapfile -t listed <"$tmp/listed"

# The list with its dependencies, computed once per run. apt-cache prints
# every package it reaches at the start of a line (virtual ones in <>).
if ! apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts \
    --no-breaks --no-replaces --no-enhances "${listed[@]}" >"$tmp/depends" 2>"$tmp/depends.err"; then
  echo "check-deps: FAILED: apt-cache depends does not know the list:" >&2
  cat "$tmp/depends.err" >&2
  exit 2
fi
declare -A covered=()
while read -r name; do
  name=${name#<}; name=${name%>}; name=${name%%:*}
  [ -n "$name" ] && covered[$name]=1
done < <(grep -v '^ ' "$tmp/depends")
for p in "${listed[@]}"; do covered[$p]=1; done

# What to check: one "path<TAB>why" line each.
: >"$tmp/files"
need() { printf '%s\t%s\n' "$1" "$2" >>"$tmp/files"; }
cache_value() { sed -n "s/^$1:[A-Z]*=//p" "$cache" | head -1; }

# CMake packages: NAME_DIR holds NAMEConfig.cmake or name-config.cmake.
while IFS= read -r line; do
  name=${line%%_DIR:PATH=*}; dir=${line#*_DIR:PATH=}
  for f in "$dir/${name}Config.cmake" "$dir/${name,,}-config.cmake"; do
    if [ -f "$f" ]; then need "$f" "CMake package $name"; break; fi
  done
done < <(grep -E '^[A-Za-z0-9_.+-]+_DIR:PATH=/' "$cache" | grep -v '_INCLUDE_DIR:')

# pkg-config modules: the arguments of each pkg_check_modules call whose
# prefix was found, then the modules those require.
pkg_config=$(cache_value PKG_CONFIG_EXECUTABLE)
pkg_config=${pkg_config:-pkg-config}
declare -A seen_module=()
add_module() { # module why
  local module=$1 why=$2 path required
  [ -n "${seen_module[$module]:-}" ] && return 0
  seen_module[$module]=1
  path=$("$pkg_config" --path "$module" 2>/dev/null) || {
    echo "check-deps: pkg-config does not find module $module ($why)" >>"$tmp/problems"
    return 0
  }
  need "$path" "pkg-config module $module ($why)"
  while read -r required _; do
    [ -n "$required" ] && add_module "$required" "required by $module"
  done < <("$pkg_config" --print-requires --print-requires-private "$module" 2>/dev/null)
}
while IFS= read -r line; do
  prefix=${line#__pkg_config_arguments_}; prefix=${prefix%%:INTERNAL=*}
  [ "$(cache_value "${prefix}_FOUND")" = 1 ] || continue
  IFS=';' read -r -a arguments <<<"${line#*:INTERNAL=}"
  for argument in "${arguments[@]}"; do
    case $argument in
      REQUIRED | QUIET | IMPORTED_TARGET | GLOBAL | NO_CMAKE_PATH | NO_CMAKE_ENVIRONMENT_PATH | "") ;;
      *) add_module "${argument%%[<>=]*}" "pkg_check_modules($prefix)" ;;
    esac
  done
done < <(grep '^__pkg_config_arguments_' "$cache")

# The libraries of those modules, the compilers and tools of the build.
while IFS= read -r line; do
  name=${line%%:FILEPATH=*}; value=${line#*:FILEPATH=}
  [ -f "$value" ] && need "$value" "found by CMake as $name"
done < <(grep -E '^(pkgcfg_lib_[A-Za-z0-9_.+-]+|CMAKE_[A-Z0-9_]+|PKG_CONFIG_EXECUTABLE):FILEPATH=/' "$cache")

for program in "${programs[@]}"; do
  if path=$(command -v "$program"); then
    need "$path" "program $program"
  else
    echo "check-deps: program $program is not installed" >>"$tmp/problems"
  fi
done

# The end-to-end tests' interpreter: the one the build registered, else
# Debian's /usr/bin/python3 (not the first python3 in PATH).
python=""
if [ "$list" = test ]; then
  python=$(cache_value Python3_EXECUTABLE)
  python=${python:-/usr/bin/python3}
  if [ -x "$python" ]; then
    need "$python" "interpreter of the end-to-end tests"
  else
    echo "check-deps: the end-to-end tests' interpreter $python is not installed" >>"$tmp/problems"
  fi
fi

# Owners: each path as given, then with its links resolved, then under the
# other name of a merged /usr (/lib and /usr/lib), in one dpkg call.
declare -A owners=()
mapfile -t paths < <(cut -f1 "$tmp/files" | sort -u)
candidates() {
  local p=$1 r
  r=$(readlink -f "$p")
  printf '%s\n' "$p" "$r"
  case $r in
    /usr/lib/* | /usr/bin/* | /usr/sbin/*) printf '%s\n' "${r#/usr}" ;;
    /lib/* | /bin/* | /sbin/*) printf '%s\n' "/usr$r" ;;
  esac
}
for p in "${paths[@]}"; do candidates "$p"; done | sort -u >"$tmp/candidates"
mapfile -t all_candidates <"$tmp/candidates"
dpkg-query -S "${all_candidates[@]}" 2>/dev/null | grep -v '^diversion ' |
  sed -nE 's/^(.*): (\/.*)$/\1\t\2/p' >"$tmp/owned" || true
while IFS=$'\t' read -r packages path; do
  owners[$path]=$(sed -E 's/:[a-z0-9]+(,|$)/\1/g; s/, / /g' <<<"$packages")
done <"$tmp/owned"

declare -A missing_files=()
declare -A owner_of=()
checked=0
while IFS=$'\t' read -r path why; do
  checked=$((checked + 1))
  found=""
  while read -r c; do
    if [ -n "${owners[$c]:-}" ]; then found=${owners[$c]}; break; fi
  done < <(candidates "$path")
  if [ -z "$found" ]; then
    echo "check-deps: $path ($why) belongs to no Debian package" >>"$tmp/problems"
    continue
  fi
  owner_of[$path]=$found
  [ -n "$verbose" ] && printf 'check-deps: %s  %s  (%s)\n' "$found" "$path" "$why"
  ok=""
  for p in $found; do [ -n "${covered[$p]:-}" ] && ok=1; done
  [ -n "$ok" ] && continue
  key=${found// / or }
  missing_files[$key]+="    $path ($why)"$'\n'
done < <(sort -u "$tmp/files")

if [ -n "$python" ]; then
  echo "check-deps: the end-to-end tests run $python" \
    "($(readlink -f "$python"), package ${owner_of[$python]:-none})"
fi
status=0
for key in "${!missing_files[@]}"; do
  echo "check-deps: FAILED: package $key is neither in scripts/deps.sh's $list list nor a dependency of one in it; needed for:"
  printf '%s' "${missing_files[$key]}"
  status=1
done
if [ -s "$tmp/problems" ]; then
  sed 's/^check-deps: /check-deps: FAILED: /' "$tmp/problems"
  status=1
fi
if [ "$status" -eq 0 ]; then
  echo "check-deps: $checked files and programs, all from scripts/deps.sh's $list list" \
    "(${#listed[@]} packages) or its dependencies"
fi
exit "$status"
