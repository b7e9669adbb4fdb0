#!/usr/bin/env bash
# Builds and runs every test: the plain build (with the end-to-end tests and
# packaging.deb, which packages that build with scripts/package.sh and checks
# the package: lintian, the desktop and AppStream validators, the unpacked
# program's first start),
# an AddressSanitizer + UndefinedBehaviorSanitizer build with the fuzz
# targets, and a ThreadSanitizer build of the Qt-free core.
set -uo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh test || exit 1

jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen
export LSAN_OPTIONS="suppressions=$PWD/tests/support/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1"
# Never touch the real desktop's settings or a real mouse from tests.
export R931_POINTER_BACKEND=null
unset DBUS_SESSION_BUS_ADDRESS

passed=0; failed=0; status=0
# Where the time goes, one line a step, repeated at the end.
timings=()
timed() { # label since-seconds
  local line; line=$(printf '%-28s %4d s' "$1" $((SECONDS - $2)))
  echo "=== time: $line"; timings+=("$line")
}
run_suite() { # name builddir parallel-tests ctest-args...
  local name=$1 dir=$2 parallel=$3; shift 3
  echo "=== $name: ctest"
  local start=$SECONDS
  local log; log=$(mktemp)
  (cd "$dir" && ctest --output-on-failure -j"$parallel" "$@") 2>&1 | tee "$log"
  local rc=${PIPESTATUS[0]}
  local line; line=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests failed out of [0-9]+' "$log" | tail -1)
  if [ -n "$line" ]; then
    local total fail
    fail=$(sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\1/' <<<"$line")
    total=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$line")
    passed=$((passed + total - fail)); failed=$((failed + fail))
  fi
  [ "$rc" -eq 0 ] || status=1
  rm -f "$log"
  timed "$name: tests" "$start"
}
# After the plain configure: does scripts/deps.sh's test list bring every
# package file, pkg-config file and program the build and the tests use, and
# its run list what scripts/run.sh's build and run use?
deps_status=0
check_list() { # list [builddir]
  local list=$1; shift
  echo "=== dependencies: scripts/check-deps.sh --list $list $*"
  if ! bash scripts/check-deps.sh --list "$list" "$@"; then
    echo "=== dependencies: FAILED: scripts/deps.sh's $list list misses what is named above"
    deps_status=1; status=1
  fi
}
check_deps() { # builddir
  check_list test "$1"
  # run.sh's kind of build folder, configured afresh in a temporary place.
  check_list run
}
configure_and_build() { # name dir cmake-args...
  local name=$1 dir=$2; shift 2
  echo "=== $name: configure and build"
  local start=$SECONDS
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null || { status=1; return 1; }
  if [ "$name" = plain ]; then
    timed "$name: configure" "$start"
    start=$SECONDS
    check_deps "$dir"
    timed "dependency check" "$start"
    start=$SECONDS
  fi
  cmake --build "$dir" -j"$jobs" || { status=1; return 1; }
  timed "$name: build" "$start"
}

# Every C++ file as the repository's .clang-format lays it out.
format_status=0
echo "=== format: clang-format --dry-run -Werror"
mapfile -t sources < <(git ls-files '*.cpp' '*.h' 2>/dev/null ||
  find src tests tools bench fuzz -name '*.cpp' -o -name '*.h')
if ! clang-format --dry-run -Werror "${sources[@]}"; then
  echo "=== format: FAILED: run clang-format -i on the files named above"
  format_status=1; status=1
fi

# The tests and benchmarks are named: a build folder that scripts/run.sh made
# leaves them out.
if configure_and_build plain build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DR931_WERROR=ON \
    -DR931_BUILD_TESTS=ON -DR931_BUILD_BENCHMARKS=ON; then
  # The end-to-end cases spend their time waiting on their own X servers and
  # mice, not on the processor: twice as many at once as there are cores.
  run_suite plain build $((jobs * 2))
fi

# A sanitizer's report names functions, files and lines: line tables are all
# it reads of the debug information, and the rest only slows compiling and
# linking.
sanitizer_debug=(-DCMAKE_C_FLAGS_DEBUG=-gline-tables-only -DCMAKE_CXX_FLAGS_DEBUG=-gline-tables-only)
if configure_and_build asan build-asan -DCMAKE_BUILD_TYPE=Debug "${sanitizer_debug[@]}" \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DR931_WERROR=ON \
    -DR931_SANITIZE=address,undefined -DR931_BUILD_FUZZERS=ON \
    -DR931_BUILD_BENCHMARKS=OFF -DR931_E2E_TESTS=OFF -DR931_BUILD_TOOLS=OFF; then
  run_suite asan+ubsan build-asan "$jobs"
fi

if configure_and_build tsan build-tsan -DCMAKE_BUILD_TYPE=Debug "${sanitizer_debug[@]}" \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DR931_WERROR=ON \
    -DR931_SANITIZE=thread -DR931_BUILD_GUI=OFF -DR931_BUILD_BENCHMARKS=OFF; then
  run_suite tsan build-tsan "$jobs"
fi

echo
printf '%s\n' "${timings[@]}"
echo "total: $SECONDS s"
[ "$deps_status" -eq 0 ] ||
  echo "dependency check: FAILED (bash scripts/check-deps.sh --list test build; --list run)"
[ "$format_status" -eq 0 ] || echo "format check: FAILED (clang-format --dry-run -Werror)"
echo "all suites: $passed passed, $failed failed"
[ "$status" -eq 0 ] && [ "$failed" -eq 0 ] && [ "$passed" -gt 0 ]
