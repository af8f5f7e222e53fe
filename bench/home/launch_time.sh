#!/usr/bin/env bash
# From launch to the home screen with a stored sign-in, the way a returning player meets it: the
# real fluzz under a private Xvfb against a demo fluzz-server, its token in a real keyring (a
# private D-Bus session with gnome-keyring). A first run signs in through the form and leaves the
# token behind; each measured run then starts the program again and reads from the program's own
# log (stamped with the time since boot, less the process's start time from /proc) when each
# stage began: the logo's first frame, the loading screen, the end of its checks (it then stays
# for its minimum), the stored token's check, the home screen's set-up and its first frame. The
# logo and the loading screen have minimum display times; what the program adds on top of them
# is the last column.
#
# Usage: bench/home/launch_time.sh [runs] [build folder]   (defaults: 5 build/default)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
if [ -z "${FLUZZ_LAUNCH_IN_KEYRING:-}" ]; then
  FLUZZ_LAUNCH_IN_KEYRING=1 exec "$root/tests/client/run_with_keyring.sh" "$0" "$@"
fi
runs=${1:-5}
build=${2:-$root/build/default}
name=launch_time
# shellcheck source=demo_desktop.sh
. "$root/bench/home/demo_desktop.sh"

mkdir -p "$work/app"
printf '{"fluzzpf.completedTutorial":true,"fluzzpf.lang":"en"}' >"$work/app/shared_preferences.json"

# Starts the program with its log lines stamped by the seconds since boot.
launch() {
  FLUZZ_APP_DIR="$work/app" XDG_CONFIG_HOME="$work/config" QT_QPA_PLATFORM=xcb \
    QT_MESSAGE_PATTERN='%{time boot} %{if-category}%{category}: %{endif}%{message}' \
    FLUZZ_SETTINGS_URL="$url/settings.json" "$build/bin/fluzz" >"$1" 2>&1 &
  pid=$!
  pids+=($pid)
  # When the kernel started the process, in seconds since boot.
  begun=$(awk -v t="$(getconf CLK_TCK)" '{ print $22 / t }' "/proc/$pid/stat")
}
wait_for() {
  for _ in $(seq 600); do grep -q "$2" "$1" && return 0; sleep 0.1; done
  echo "launch_time: no \"$2\""; tail -20 "$1"; exit 1
}
stop() {
  kill -TERM "$pid" 2>/dev/null || true
  for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

# The first run: the archive download and the sign-in through the form.
launch "$work/first.log"
wait_for "$work/first.log" "未找到登入令牌"
sleep 0.6
xdotool mousemove 984 497 click 1 type --delay 15 -- "$email"
xdotool mousemove 984 562 click 1 type --delay 15 -- "$key"
xdotool mousemove 960 644 click 1
wait_for "$work/first.log" "desktop layer ready"
sleep 2
stop
grep -q "secure storage unavailable" "$work/first.log" && { echo "launch_time: the keyring did not take the token"; exit 1; }

printf '%-4s %8s %8s %8s %8s %8s %8s %8s %12s\n' run logo loading "work done" token "home set" "home ready" "first frame" "over minima"
for r in $(seq "$runs"); do
  log="$work/run$r.log"
  launch "$log"
  wait_for "$log" "CloseBookView first frame"
  stop
  grep -q "未找到登入令牌" "$log" && { echo "launch_time: run $r did not find the stored token"; exit 1; }
  # The first stamp of each stage, in seconds since the process started.
  at() { awk -v pat="$1" 'index($0, pat) { print $1; exit }' "$log"; }
  python3 - "$r" "$begun" "$(at 'LogoView first frame')" "$(at '開始 Loading')" "$(at '讀取結束')" \
    "$(at '令牌驗證成功')" "$(at '用戶數據初始化完成')" "$(at 'desktop layer ready')" \
    "$(at 'CloseBookView first frame')" <<'EOF'
import sys
run, begun = sys.argv[1], float(sys.argv[2])
logo, loading, load_end, token, user_done, ready, frame = (
    float(v) - begun if v else float("nan") for v in sys.argv[3:])
# Minimum display times: the logo's two phases (a 750 ms fade in and out each) and the
# loading screen's 2 s.
minima = 4 * 0.75 + 2.0
print(f"{run:<4} {logo:8.2f} {loading:8.2f} {load_end:8.2f} {token:8.2f} {user_done:8.2f} {ready:8.2f} "
      f"{frame:8.2f} {frame - minima:12.2f}")
EOF
done
echo "(seconds since the process started; the last column is the first frame less the logo's 3 s and the loading screen's 2 s)"
