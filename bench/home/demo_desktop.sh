# Sourced by the home benchmarks: a private Xvfb of 1920 × 1080 (DISPLAY is set to it) and a
# demo fluzz-server on a free port, both stopped on exit with the work folder. Needs `build`
# and `name` (the benchmark's name, for messages); sets `work`, `pids`, `url`, `email`, `key`.
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "$name: $tool is not installed"; exit 1; }
done
[ -x "$build/bin/fluzz" ] && [ -x "$build/bin/fluzz-server" ] || { echo "$name: build fluzz and fluzz-server first"; exit 1; }

work=$(mktemp -d "/tmp/fluzz-$name.XXXXXX")
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A display of our own.
for n in $(seq 130 190); do
  [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
  Xvfb ":$n" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
  pids+=($!)
  export DISPLAY=":$n"
  for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
  break
done

# The demo server on a free port; it prints its demo account.
"$build/bin/fluzz-server" demo --port 0 --db "$work/demo.db" --content "$build/content" >"$work/server.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do grep -q "^listening on" "$work/server.log" && break; sleep 0.1; done
url=$(sed -n 's/^listening on //p' "$work/server.log")
email=$(sed -n 's/^demo e-mail: //p' "$work/server.log")
key=$(sed -n 's/^demo app key: //p' "$work/server.log")
[ -n "$url" ] && [ -n "$key" ] || { cat "$work/server.log"; exit 1; }
