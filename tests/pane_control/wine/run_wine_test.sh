#!/bin/bash
# Runs pane_control_probe.exe under Wine on a private two-monitor X display, in one fresh Wine
# prefix booted once for all runs: first every case with Wine claiming Windows 10, then presses
# through the transparent window, then only the platform version as older systems report it
# (one copy of the program per version, since Wine sets the version per program name).
# Usage: run_wine_test.sh <bin folder>. A missing tool skips the test (exit 77) on a developer
# machine and fails it under CI.
set -u
bin=$1

missing() {
  echo "*** pane_control_wine: $1 — install it with scripts/bootstrap.sh" >&2
  if [ -n "${CI:-}" ]; then
    echo "*** failing because CI is set" >&2
    exit 1
  fi
  exit 77
}
for tool in wine wineboot wineserver Xvfb xdotool; do
  command -v "$tool" >/dev/null || missing "$tool is not installed (packages wine, wine64, xvfb, xdotool)"
done
for file in pane_control_probe.exe pane_control_plugin.dll version_probe_plugin.dll; do
  [ -f "$bin/$file" ] || missing "$file was not built (the MinGW-w64 cross compiler g++-mingw-w64-x86-64)"
done

work=$(mktemp -d /tmp/fluzz-pane-wine-XXXXXX)
xvfb_pid=
cleanup() {
  if [ -d "$work/prefix" ]; then
    WINEPREFIX="$work/prefix" wineserver -k 2>/dev/null
    WINEPREFIX="$work/prefix" wineserver -w 2>/dev/null
  fi
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

# Two screens joined by Xinerama; Wine lays them both at (0, 0): the primary 1920x1080 and a
# tall, narrow second monitor, so that a window can lie on one of them alone.
Xvfb -displayfd 3 -screen 0 1920x1080x24 -screen 1 640x1400x24 +xinerama -nolisten tcp \
  3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
[ -s "$work/display" ] || { echo "Xvfb did not start:" >&2; cat "$work/xvfb.log" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"

export WINEPREFIX="$work/prefix"
export WINEDEBUG=-all
# No Gecko or Mono installer prompts and no menu entries written into the user's home.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
unset WAYLAND_DISPLAY

# The Windows version each copy of the probe is told (Wine's per-program setting), and the
# version it must then report.
versions=("win10:Windows 10+" "win81:Windows 8" "win8:Windows 8" "win7:Windows 7" "vista:Windows ")
# The user's registry is written before the prefix boots, so the desktop starts with these
# settings. Monitors come from Xinerama: Wine's RandR path sees only the one output Xvfb has.
mkdir "$WINEPREFIX" || exit 1
{
  printf 'WINE REGISTRY Version 2\n\n#arch=win64\n\n'
  printf '[Software\\\\Wine\\\\X11 Driver] 0\n"UseXRandR"="N"\n\n'
  for pair in "${versions[@]}"; do
    printf '[Software\\\\Wine\\\\AppDefaults\\\\probe_%s.exe] 0\n"Version"="%s"\n\n' "${pair%%:*}" "${pair%%:*}"
  done
} >"$WINEPREFIX/user.reg"
# One server for the boot and every run instead of one per program.
wineserver -p30
wineboot -i >"$work/boot.log" 2>&1 || { echo "wineboot failed:" >&2; cat "$work/boot.log" >&2; exit 1; }

mkdir "$work/run" && cp "$bin/pane_control_plugin.dll" "$bin/version_probe_plugin.dll" "$work/run/" || exit 1
for pair in "${versions[@]}"; do
  cp "$bin/pane_control_probe.exe" "$work/run/probe_${pair%%:*}.exe" || exit 1
done
cd "$work/run" || exit 1

status=0
echo "== every case, as Windows 10"
wine probe_win10.exe "Windows 10+" || status=1

# Presses through the X server, as a user's would arrive, each after the probe says it is ready.
echo "== click-through"
wine probe_win10.exe --click-through >"$work/click.log" 2>&1 &
probe=$!
waitForLine() {
  for _ in $(seq 300); do
    grep -q "^$1" "$work/click.log" && return 0
    kill -0 "$probe" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}
if waitForLine "ready: opaque"; then
  xdotool mousemove 500 500 click 1
  if waitForLine "ready: transparent"; then
    xdotool mousemove 500 500 click 1
    sleep 0.3
    xdotool mousemove 150 150 click 1
  fi
fi
wait "$probe" || status=1
cat "$work/click.log"

for pair in "${versions[@]:1}"; do
  echo "== platform version as ${pair%%:*}"
  wine "probe_${pair%%:*}.exe" --version-only "${pair#*:}" || status=1
done
exit $status
