#!/usr/bin/env bash
# Installs every Debian package Fluzz needs to build, run and test. Idempotent and
# non-interactive: packages already present are skipped by apt.
set -euo pipefail

packages=(
  # toolchain and build
  g++ cmake ninja-build ccache pkg-config git
  clang libclang-rt-14-dev                           # the second compiler: sanitizer build, fuzzing
  # application libraries
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev   # Qt 6 widgets, network, D-Bus, test
  qcoro-qt6-dev                                      # C++20 coroutines over Qt
  nlohmann-json3-dev                                 # JSON that keeps integers and reals apart
  libbox2d-dev                                       # 2D physics
  libzip-dev                                         # skeleton archive
  libssl-dev                                         # HMAC-SHA-256 for signed tokens
  qtkeychain-qt6-dev                                 # secure storage of the sign-in token
  libsdl2-mixer-dev                                  # music and sound effects
  libx11-dev libxfixes-dev libxcb1-dev libgl-dev     # X11 input shape for the click-through layer
  libxrandr-dev libxext-dev
  # content generator: mp3 encoding and a font with Chinese glyphs
  libmp3lame-dev fonts-wqy-microhei
  # reference back end
  libcpp-httplib-dev libsqlite3-dev sqlite3
  libpq-dev                                          # PostgreSQL client library for the shared store
  postgresql                                         # initdb/pg_ctl: a private cluster for server tests and the load test
  # native legacy bridges: MinGW-w64 for the Windows DLLs, Wine to test them, Mono to embed
  g++-mingw-w64-x86-64 wine wine64 mono-devel mono-mcs libmono-2.0-dev
  # tests and benchmarks
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth x11-utils xdotool                       # real X server for window tests
  trayer openbox                                     # a tray host and a window manager for them
  weston qt6-wayland                                 # headless Wayland desktop for the layer's Wayland test
  imagemagick                                        # screenshots of the windows under test
  dpkg-dev desktop-file-utils appstream              # the Debian package's Depends, metadata checks
  dbus dbus-x11 gnome-keyring libsecret-tools        # a private Secret Service for keyring tests
  chromium                                           # the achievements page checked in a real browser
  wrk                                                # server load benchmark
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if ((${#missing[@]})); then
  echo "bootstrap: installing ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
else
  echo "bootstrap: all packages present"
fi
