#!/usr/bin/env bash
# What the world costs a user: fluzz-sandbox in a real 1920 × 1080 window under a private Xvfb,
# left alone with 0, 7 and 20 pets; each run prints the process's CPU as a share of one core
# (the X server not counted), game frames and paints per second. A benchmark, not a test.
# Usage: scripts/cpu-bench.sh [build dir] [seconds per run] [runs per count] [display number]
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/default}
seconds=${2:-20}
runs=${3:-3}
display=${4:-}
sandbox="$build/bin/fluzz-sandbox"
[ -x "$sandbox" ] || { echo "cpu-bench.sh: build fluzz-sandbox first ($sandbox)"; exit 1; }

xvfb_pid=""
cleanup() { [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null; }
trap cleanup EXIT
if [ -z "$display" ]; then
  for n in $(seq 60 69); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || { display=$n; break; }
  done
fi
[ -n "$display" ] || { echo "cpu-bench.sh: no free display in :60-:69"; exit 1; }
Xvfb ":$display" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done

# Each run has its own seed, and the world's course differs from run to run, so the mean over
# the runs of a count is the figure to compare.
for pets in 0 7 20; do
  for run in $(seq "$runs"); do
    DISPLAY=":$display" QT_QPA_PLATFORM=xcb "$sandbox" --pets "$pets" --size 1920x1080 --seed "$run" \
      --measure "$seconds" 2>/dev/null
  done | awk -v pets="$pets" '
    { print; for (i = 1; i < NF; ++i) if ($i == "cpu") { sum += $(i + 1); ++n } }
    END { if (n) printf "pets %d  mean of %d runs  cpu %.2f %%\n", pets, n, sum / n }'
done
