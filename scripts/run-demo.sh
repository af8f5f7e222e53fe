#!/usr/bin/env bash
# Builds Fluzz and starts it on this machine: the reference server in demo mode (when built)
# and the application pointed at it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/default"
cmake --preset default -S "$root" >/dev/null
cmake --build "$build" -j"$(nproc)"

server_pid=""
cleanup() { [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true; }
trap cleanup EXIT
# The achievements page verifies tokens signed with the client's key; both read this setting.
export FLUZZ_ACHIEVEMENT_KEY="${FLUZZ_ACHIEVEMENT_KEY:-fluzz-local-achievements}"
if [ -x "$build/bin/fluzz-server" ]; then
  data="${XDG_DATA_HOME:-$HOME/.local/share}/fluzz-server"
  mkdir -p "$data"
  "$build/bin/fluzz-server" demo --port "${FLUZZ_PORT:-8080}" --db "$data/fluzz.db" \
    --content "$build/content" &
  server_pid=$!
  sleep 1
fi
"$build/bin/fluzz" "$@"
