#!/usr/bin/env bash
# Builds the Debian package from the build tree (cpack -G DEB into a temporary folder) and checks
# it: its Depends name the Debian package of every shared library the program and its plug-ins
# link; its file list holds the program, the plug-ins, the pictures (with their @2x twins), the
# sounds, the desktop entry, the icon set, the AppStream metadata and the copyright file; unpacked with dpkg into a
# scratch root the program runs from there; and, where apt's package lists are present, apt
# resolves its Depends from the archive on a system with nothing installed.
#
# The release date in the AppStream metadata is the last commit's, unless the build was given one.
#
# Usage: package_test.sh BUILD_DIR APP_ID VERSION SOURCE_DIR [RELEASE_DATE]
set -euo pipefail
build=$1 app_id=$2 version=$3 source=$4 release_date=${5:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
for tool in cpack dpkg-deb dpkg-shlibdeps objdump; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/bootstrap.sh installs it)"
done

started=$(date +%s)
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; fail "cpack"; }
deb=$(find "$work/out" -maxdepth 1 -name "fluzz_${version}_*.deb")
[ -f "$deb" ] || { cat "$work/cpack.log"; fail "no fluzz_${version}_*.deb was made"; }
echo "cpack: $(($(date +%s) - started)) s, $(du -h "$deb" | cut -f1) ($(basename "$deb"))"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = fluzz ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture: $(field Architecture)"
depends=$(field Depends)
echo "Depends: $depends"
tr ',|' '\n\n' <<<"$depends" | awk '{print $1}' >"$work/depends"
# Every library the binaries need comes from a Debian package named in Depends.
ldconfig -p >"$work/ldcache"
for binary in "$build/bin/fluzz" "$build/bin/libpane_control_plugin.so" "$build/bin/libversion_probe_plugin.so"; do
  for soname in $(objdump -p "$binary" | awk '$1 == "NEEDED" {print $2}'); do
    path=$(awk -v s="$soname" '$1 == s && /x86-64/ && !found {print $NF; found = 1}' "$work/ldcache")
    [ -n "$path" ] || fail "$soname (needed by $(basename "$binary")) is not on this system"
    # dpkg knows the file under its real or its linked name (merged /usr).
    owner=$( (dpkg -S "$path" || dpkg -S "$(readlink -f "$path")") 2>/dev/null | awk -F: 'NR == 1 {print $1}')
    [ -n "$owner" ] || fail "no Debian package holds $path"
    grep -qxF "$owner" "$work/depends" || fail "Depends lacks $owner (for $soname)"
    echo "  $soname: $owner"
  done
done

dpkg-deb -c "$deb" | awk '{print $NF}' | sed 's|^\./|/|' >"$work/files"
expect() { grep -qxF "$1" "$work/files" || fail "the package lacks $1"; }
expect /usr/bin/fluzz
expect /usr/lib/fluzz/libpane_control_plugin.so
expect /usr/lib/fluzz/libversion_probe_plugin.so
expect /usr/share/fluzz/assets/images/bg_login_02.png
expect /usr/share/fluzz/assets/images/bg_login_02@2x.png
expect /usr/share/fluzz/assets/spine/efx_mouse_01/efx_mouse_01.atlas.txt
expect /usr/share/fluzz/sounds/background_music.wav
expect "/usr/share/applications/$app_id.desktop"
expect "/usr/share/metainfo/$app_id.metainfo.xml"
expect /usr/share/doc/fluzz/copyright
for size in 16 22 24 32 48 64 128 256 512; do expect "/usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png"; done
bundled=$(cd "$build/bin" && find assets sounds -type f | wc -l)
packaged=$(grep -c '^/usr/share/fluzz/.*[^/]$' "$work/files")
[ "$packaged" -eq "$bundled" ] || fail "the package holds $packaged of the $bundled bundled files"
if grep -v -e '^/usr/bin/fluzz$' -e '^/usr/lib/fluzz/' -e '^/usr/share/' "$work/files" | grep -q '[^/]$'; then
  fail "files outside the program's places: $(grep -v -e '^/usr/bin/fluzz$' -e '^/usr/lib/fluzz/' -e '^/usr/share/' "$work/files" | grep '[^/]$')"
fi

# Unpacked by dpkg into a scratch root, the program runs from there and finds its plug-ins there.
dpkg -x "$deb" "$work/root"
out=$(env -i "$work/root/usr/bin/fluzz" --version) || fail "fluzz --version exited $?"
[ "$out" = "fluzz $version" ] || fail "fluzz --version printed '$out'"
mkdir "$work/app"
env -u FLUZZ_ASSET_DIR -u DISPLAY QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy FLUZZ_APP_DIR="$work/app" \
  FLUZZ_SETTINGS_URL=http://127.0.0.1:9/none DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/bus \
  timeout 5 "$work/root/usr/bin/fluzz" >"$work/run.log" 2>&1 || true
grep -qF "plug-in libpane_control_plugin.so loaded from $work/root/usr/lib/fluzz" "$work/run.log" \
  || { cat "$work/run.log"; fail "the unpacked program did not load its plug-in"; }
if grep -q "missing picture" "$work/run.log"; then cat "$work/run.log"; fail "the unpacked program misses pictures"; fi
desktop-file-validate "$work/root/usr/share/applications/$app_id.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net --strict "$work/root/usr/share/metainfo/$app_id.metainfo.xml" || fail "appstreamcli validate"
if [ -z "$release_date" ] && command -v git >/dev/null; then
  release_date=$(git -C "$source" log -1 --format=%cs 2>/dev/null || true)
fi
if [ -n "$release_date" ]; then
  grep -qF "<release version=\"$version\" date=\"$release_date\"/>" "$work/root/usr/share/metainfo/$app_id.metainfo.xml" \
    || fail "the release entry is not $version of $release_date: $(grep '<release ' "$work/root/usr/share/metainfo/$app_id.metainfo.xml")"
fi

# A clean system: apt, with an empty list of installed packages, must find everything the
# package depends on in the archive.
policy=$(apt-cache policy libc6 2>/dev/null || true)
if grep -q 'Candidate: [0-9]' <<<"$policy"; then
  : >"$work/empty-status"
  apt-get install -s --no-install-recommends -o Dir::State::status="$work/empty-status" "$deb" >"$work/apt.log" 2>&1 \
    || { cat "$work/apt.log"; fail "apt cannot install the package on an empty system"; }
  grep -q "^Inst fluzz " "$work/apt.log" || { cat "$work/apt.log"; fail "apt would not install fluzz"; }
  echo "apt on an empty system: installs fluzz with $(grep -c '^Inst ' "$work/apt.log") packages"
else
  echo "apt has no package lists here (apt-get update): the clean-system resolution was not checked"
fi
echo "package test passed"
