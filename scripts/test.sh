#!/usr/bin/env bash
# Configures, builds and runs the whole test suite. Usage: scripts/test.sh [preset] [ctest args...]
# Preset "default" (RelWithDebInfo, the system compiler) unless given; CI also runs "asan"
# (Clang with the sanitizers, and a bounded run of each fuzz target).
#
# Environment:
#   FLUZZ_BUILD_DIR  build folder (default: build/<preset>)
#   FLUZZ_SKIP_DIRS  ";"-separated folders left out of the build and the run: top-level
#                    components (plugins, server, tools, native) and test folders (tests/<dir>).
#                    Always passed on, so a value from an earlier run does not linger. When set,
#                    only the remaining test programs (and what they need) are built.
set -uo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
preset=${1:-default}
shift || true
build="${FLUZZ_BUILD_DIR:-$root/build/$preset}"
skip="${FLUZZ_SKIP_DIRS:-}"
started=$(date +%s)

werror=OFF
[ -n "${CI:-}" ] && werror=ON

mkdir -p "$(dirname "$build")"
configure_log="$build-configure.log"
cmake --preset "$preset" -S "$root" -B "$build" -DFLUZZ_WERROR=$werror "-DFLUZZ_SKIP_DIRS=$skip" \
  >"$configure_log" 2>&1 || { cat "$configure_log"; echo "test.sh: configure failed"; exit 1; }
rm -f "$configure_log"
targets=()
if [ -n "$skip" ]; then
  # Only the test programs that remain, with what they link and load; libraries and programs
  # no remaining test uses are not built.
  # The fuzz targets (clang builds with FLUZZ_FUZZ) run as tests too.
  mapfile -t targets < <(cmake --build "$build" -- -t targets all |
    sed -n 's/^\(fluzz_[a-z_]*_\(tests\|fuzzer\)\): phony$/\1/p')
  echo "test.sh [$preset]: leaving out $skip; building ${targets[*]}"
  [ "${#targets[@]}" -gt 0 ] || { echo "test.sh: no test programs left"; exit 1; }
  targets=(--target "${targets[@]}")
fi
cmake --build "$build" -j"$(nproc)" "${targets[@]}" || { echo "test.sh: build failed"; exit 1; }
built=$(date +%s)

# Sanitizer builds: fail on the first error; ignore leaks inside third-party caches.
export ASAN_OPTIONS="${ASAN_OPTIONS:-abort_on_error=0:detect_stack_use_after_return=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$root/tests/support/lsan.supp:print_suppressions=0}"

# Qt draws offscreen unless a test asks for the real X server below.
export QT_QPA_PLATFORM=offscreen

# A private Xvfb for the tests that need real windows; they find it in FLUZZ_X_DISPLAY.
xvfb_pid=""
cleanup() { [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null; }
trap cleanup EXIT
if command -v Xvfb >/dev/null; then
  for n in $(seq 90 120); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1920x1080x24 -screen 1 1280x1024x24 +xinerama -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
    export FLUZZ_X_DISPLAY=":$n"
    break
  done
fi

cd "$build" || exit 1
log="$build/ctest.log"
ctest --output-on-failure --timeout 300 -j"$(nproc)" "$@" 2>&1 | tee "$log"
rc=${PIPESTATUS[0]}
summary=$(grep -E "tests passed|tests failed" "$log" | tail -n 1)
finished=$(date +%s)
echo "test.sh [$preset]: ${summary:-no tests ran} (exit $rc;" \
  "build $((built - started)) s, tests $((finished - built)) s)"
exit "$rc"
