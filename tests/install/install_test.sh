#!/usr/bin/env bash
# Installs the build into a temporary prefix, moves the installed tree elsewhere (nothing in it
# may depend on where it was installed) and runs the program from there: it must print its
# version without a display, load its plug-ins from PREFIX/lib/fluzz and its pictures from
# PREFIX/share/fluzz. The layout, the icon set and the desktop metadata are checked on the way.
#
# Usage: install_test.sh BUILD_DIR APP_ID VERSION
set -euo pipefail
build=$1 app_id=$2 version=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

started=$(date +%s%N)
cmake --install "$build" --prefix "$work/stage" --strip >"$work/install.log" || { cat "$work/install.log"; fail "cmake --install"; }
echo "install: $(( ($(date +%s%N) - started) / 1000000 )) ms, $(du -sh "$work/stage" | cut -f1)"

stage=$work/stage
for f in bin/fluzz lib/fluzz/libpane_control_plugin.so lib/fluzz/libversion_probe_plugin.so \
         share/fluzz/assets/images/btn_confirm_ye.png share/fluzz/assets/images/btn_confirm_ye@2x.png \
         share/fluzz/assets/spine/efx_mouse_01/efx_mouse_01.json share/fluzz/sounds/background_music.wav \
         "share/applications/$app_id.desktop" "share/metainfo/$app_id.metainfo.xml"; do
  [ -s "$stage/$f" ] || fail "not installed: $f"
done
# Every bundled file of the build tree, and nothing else, is in the data folder.
diff <(cd "$build/bin" && find assets sounds -type f | sort) <(cd "$stage/share/fluzz" && find . -type f | sed 's|^\./||' | sort) \
  || fail "the installed data folder differs from the build's bundled files"
for size in 16 22 24 32 48 64 128 256 512; do
  icon=$stage/share/icons/hicolor/${size}x${size}/apps/$app_id.png
  [ -s "$icon" ] || fail "no ${size}px icon"
  [ "$(identify -format '%wx%h' "$icon")" = "${size}x${size}" ] || fail "$icon is not ${size}x${size}"
done
grep -qx "Icon=$app_id" "$stage/share/applications/$app_id.desktop" || fail "the desktop entry names another icon"
desktop-file-validate "$stage/share/applications/$app_id.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net --strict "$stage/share/metainfo/$app_id.metainfo.xml" || fail "appstreamcli validate"

# Moved: the program finds its files relative to itself, not where it was installed.
mv "$stage" "$work/moved"
prefix=$work/moved
out=$(env -i "$prefix/bin/fluzz" --version) || fail "fluzz --version exited $?"
[ "$out" = "fluzz $version" ] || fail "fluzz --version printed '$out'"

# Runs the installed program offscreen for a few seconds (no server: it stops at the start
# screens) and keeps what it printed.
run_app() {
  local app_dir
  app_dir=$(mktemp -d "$work/app.XXXXXX")
  env -u FLUZZ_ASSET_DIR -u DISPLAY QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy FLUZZ_APP_DIR="$app_dir" \
    FLUZZ_SETTINGS_URL=http://127.0.0.1:9/none DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/bus \
    timeout 5 "$prefix/bin/fluzz" >"$1" 2>&1 || true
}
run_app "$work/run.log"
for plugin in libpane_control_plugin.so libversion_probe_plugin.so; do
  grep -qF "plug-in $plugin loaded from $prefix/lib/fluzz" "$work/run.log" \
    || { cat "$work/run.log"; fail "$plugin was not loaded from the installed plug-in folder"; }
done
if grep -q "missing picture" "$work/run.log"; then cat "$work/run.log"; fail "the installed program misses pictures"; fi

# The same checks see a broken installation: without the data folder pictures go missing,
# without the plug-in folder the plug-ins are not loaded.
mv "$prefix/share/fluzz" "$prefix/share/fluzz.away"
mv "$prefix/lib/fluzz" "$prefix/lib/fluzz.away"
run_app "$work/broken.log"
grep -q "missing picture: assets/images/" "$work/broken.log" || { cat "$work/broken.log"; fail "a missing data folder went unnoticed"; }
grep -q "plug-in libpane_control_plugin.so not loaded" "$work/broken.log" \
  || { cat "$work/broken.log"; fail "a missing plug-in folder went unnoticed"; }
echo "install test passed"
