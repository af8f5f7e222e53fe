#!/usr/bin/env bash
# Configures, builds and runs the whole test suite. Usage: scripts/test.sh [preset] [ctest args...]
# Preset "default" (RelWithDebInfo) unless given; CI also runs "asan".
set -uo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
preset=${1:-default}
shift || true
build="$root/build/$preset"

werror=OFF
[ -n "${CI:-}" ] && werror=ON

cmake --preset "$preset" -S "$root" -DFLUZZ_WERROR=$werror >"$root/build-$preset-configure.log" 2>&1 || {
  cat "$root/build-$preset-configure.log"; echo "test.sh: configure failed"; exit 1; }
rm -f "$root/build-$preset-configure.log"
cmake --build "$build" -j"$(nproc)" || { echo "test.sh: build failed"; exit 1; }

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
echo "test.sh [$preset]: ${summary:-no tests ran} (exit $rc)"
exit "$rc"
