#!/usr/bin/env bash
# Builds Fluzz and starts it on this machine: the reference server in demo mode and the
# application pointed at it. FLUZZ_PORT chooses the server's port (8080 by default).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/default"
port="${FLUZZ_PORT:-8080}"
cmake --preset default -S "$root" >/dev/null
cmake --build "$build" -j"$(nproc)"

server_pid=""
cleanup() { [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true; }
trap cleanup EXIT

# Something already answering on the port would take the program's requests.
if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
  echo "run-demo: port $port on 127.0.0.1 is already in use by another program." >&2
  echo "run-demo: stop that program, or choose another port: FLUZZ_PORT=8081 scripts/run-demo.sh" >&2
  exit 1
fi

# The achievements page verifies tokens signed with the client's key; both read this setting.
export FLUZZ_ACHIEVEMENT_KEY="${FLUZZ_ACHIEVEMENT_KEY:-fluzz-local-achievements}"
data="${XDG_DATA_HOME:-$HOME/.local/share}/fluzz-server"
mkdir -p "$data"
log="$data/server.log"
"$build/bin/fluzz-server" demo --port "$port" --db "$data/fluzz.db" --content "$build/content" >"$log" 2>&1 &
server_pid=$!

# Wait until the server says where it listens (or gives up), instead of guessing a time.
url=""
for _ in $(seq 200); do
  url=$(sed -n 's/^.*listening on \(http[^ ]*\).*$/\1/p' "$log" | head -n 1)
  [ -n "$url" ] && break
  if ! kill -0 "$server_pid" 2>/dev/null; then
    cat "$log" >&2
    if grep -qiE "in use|address already|bind" "$log"; then
      echo "run-demo: the server could not use port $port; choose another with FLUZZ_PORT." >&2
    else
      echo "run-demo: the server did not start (see above)." >&2
    fi
    server_pid=""
    exit 1
  fi
  sleep 0.1
done
if [ -z "$url" ]; then
  cat "$log" >&2
  echo "run-demo: the server did not answer within 20 s." >&2
  exit 1
fi

echo "Fluzz demo server: $url"
grep -E "^demo (e-mail|app key):" "$log" || true
echo "Sign in with the e-mail and app key above. Server log: $log"

export FLUZZ_SETTINGS_URL="$url/settings.json"
"$build/bin/fluzz" "$@"
