#!/bin/sh
# Runs one test program inside a private D-Bus session whose Secret Service is a fresh,
# unlocked gnome-keyring in a temporary home. When the programs are missing the tests are
# told why (FLUZZ_NO_SECRET_SERVICE) and skip themselves; under CI (CI set) that is an error.
for tool in dbus-run-session gnome-keyring-daemon; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    if [ -n "${CI:-}" ]; then
      echo "run_with_keyring: $tool is not installed; CI must run the secure-storage tests" >&2
      exit 1
    fi
    echo "run_with_keyring: $tool is not installed; secure-storage tests SKIP" >&2
    FLUZZ_NO_SECRET_SERVICE="$tool is not installed" exec "$@"
  fi
done
home=$(mktemp -d /tmp/fluzz-keyring.XXXXXX) || exit 1
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/run" && chmod 700 "$home/run"
HOME="$home" XDG_DATA_HOME="$home/data" XDG_RUNTIME_DIR="$home/run" \
  dbus-run-session -- sh -c '
    # The password only opens this throw-away keyring; with an empty one no "login"
    # collection is made and every write would need a prompt.
    if ! printf "fluzz-test" | gnome-keyring-daemon --unlock --components=secrets >/dev/null; then
      echo "run_with_keyring: gnome-keyring-daemon did not start" >&2
      exit 1
    fi
    exec "$@"' fluzz-keyring "$@"
