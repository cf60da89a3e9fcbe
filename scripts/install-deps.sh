#!/usr/bin/env bash
# Installs everything Glowpane needs to build, test and run on Debian 12.
# Idempotent: asks apt only for what is missing, refreshes the package lists
# only when an install needs them, and runs `npm ci` only when the lock changed.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  # build tools
  build-essential cmake ninja-build pkg-config git file
  clang libclang-rt-14-dev
  # libraries
  qt6-base-dev qt6-base-dev-tools qt6-tools-dev qt6-tools-dev-tools
  qt6-webengine-dev qt6-webengine-dev-tools libqt6webenginecore6-bin
  qt6-l10n-tools qt6-svg-dev qt6-image-formats-plugins
  libzip-dev libx11-dev libxss-dev libzstd-dev zlib1g-dev
  libwayland-dev wayland-protocols
  # tests, benchmarks and their peers
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool x11-utils x11-xserver-utils openbox imagemagick
  zip unzip xscreensaver libglib2.0-bin feh
  i3-wm xfwm4 xfconf dbus-daemon dconf-gsettings-backend python3-dbusmock
  gsettings-desktop-schemas mate-desktop-common cinnamon-desktop-data
  desktop-file-utils shared-mime-info libxml2-utils groff-base
  # Wayland compositors the desktop and the idle watcher are tested under, run headless
  sway swaybg grim weston gnome-shell kwin-wayland
  # Plasma's desktop inside KWin (and on X11 under KWin's X11 manager), and the Qt 5 browser our
  # Plasma wallpaper runs the page in
  plasma-workspace plasma-desktop qtwayland5 qml-module-qtwebengine kwin-x11
  # (and its own QML module, built against Qt 5)
  qtbase5-dev qtdeclarative5-dev qtwebengine5-dev
  # Ruffle comes from npm
  nodejs npm
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
# The machine image may carry its own Node.js outside Debian's packages.
if command -v node >/dev/null && command -v npm >/dev/null; then
  filtered=()
  for p in "${missing[@]}"; do [[ "$p" == nodejs || "$p" == npm ]] || filtered+=("$p"); done
  missing=("${filtered[@]+"${filtered[@]}"}")
fi

if ((${#missing[@]})); then
  echo "install-deps: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  sudo_cmd=(); [[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
  if ! "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"; then
    "${sudo_cmd[@]}" apt-get update
    "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
  fi
fi

stamp=node_modules/.glowpane-lock
if ! cmp -s package-lock.json "$stamp" 2>/dev/null; then
  npm ci --no-audit --no-fund
  cp package-lock.json "$stamp"
fi
