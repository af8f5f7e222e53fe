#!/usr/bin/env bash
# What the whole program costs on the home screen, the way a user pays for it: the real fluzz
# under a private Xvfb against a demo fluzz-server, signed in, with N pets brought back from the
# last run; then the process's CPU time over a period, read from /proc (the X server is not
# counted), its resident memory, and the time from launch to the home screen.
#
# Usage: bench/home/program_cpu.sh [pets] [seconds] [build folder]   (defaults: 7 60 build/default)
set -euo pipefail
pets=${1:-7}
seconds=${2:-60}
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${3:-$root/build/default}
name=program_cpu
# shellcheck source=demo_desktop.sh
. "$root/bench/home/demo_desktop.sh"

# A player past the tutorial whose last run ended with N pets on the desktop.
ids=$(python3 -c "import json,sys; print(json.dumps(json.dumps(['fluzz_001']*int(sys.argv[1]))))" "$pets")
mkdir -p "$work/app"
printf '{"fluzzpf.completedTutorial":true,"fluzzpf.lang":"en","fluzzpf.fluzzIds":%s}' "$ids" \
  >"$work/app/shared_preferences.json"

started=$(date +%s%N)
FLUZZ_APP_DIR="$work/app" XDG_CONFIG_HOME="$work/config" QT_QPA_PLATFORM=xcb \
  DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent FLUZZ_SETTINGS_URL="$url/settings.json" \
  "$build/bin/fluzz" >"$work/fluzz.log" 2>&1 &
pid=$!
pids+=($pid)
wait_for() {
  for _ in $(seq 600); do grep -q "$1" "$work/fluzz.log" && return 0; sleep 0.1; done
  echo "program_cpu: no \"$1\""; tail -20 "$work/fluzz.log"; exit 1
}
wait_for "開始選擇語系\|未找到登入令牌"
if ! grep -q "未找到登入令牌" "$work/fluzz.log"; then
  sleep 0.8; xdotool mousemove 960 617 click 1
  wait_for "未找到登入令牌"
fi
sleep 0.6
xdotool mousemove 984 497 click 1 type --delay 15 -- "$email"
xdotool mousemove 984 562 click 1 type --delay 15 -- "$key"
signed=$(date +%s%N)
xdotool mousemove 960 644 click 1
wait_for "desktop layer ready"
home=$(date +%s%N)
sleep 8  # the pets come back after a second and land

ticks=$(getconf CLK_TCK)
cpu() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
before=$(cpu)
sleep "$seconds"
after=$(cpu)
rss=$(awk '/VmRSS/ {print $2}' "/proc/$pid/status")
awk -v b="$before" -v a="$after" -v t="$ticks" -v s="$seconds" -v n="$pets" -v r="$rss" \
  -v login=$(((home - signed) / 1000000)) -v launch=$(((signed - started) / 1000000)) 'BEGIN {
    printf "pets %d: CPU %.2f %% of one core over %d s, resident %.1f MB\n", n, 100 * (a - b) / t / s, s, r / 1024
    printf "launch to the sign-in form and typing %d ms, sign-in to the home screen %d ms\n", launch, login
  }'
