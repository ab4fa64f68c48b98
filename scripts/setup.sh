#!/usr/bin/env bash
# Installs every Debian package and npm dependency the project needs. Safe to run again:
# it only asks apt for what is missing and only runs npm when the lock file changed.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

packages=(
  build-essential cmake ninja-build pkg-config git ca-certificates
  libsqlite3-dev sqlite3 nlohmann-json3-dev libicu-dev libgtest-dev libgmock-dev libbenchmark-dev
  libgtk-3-dev libwebkit2gtk-4.1-dev libdbusmenu-glib-dev libxcb-xinput-dev libxkbcommon-x11-dev
  libcurl4-openssl-dev libsodium-dev libbrotli-dev brotli
  xvfb xserver-xephyr x11-xkb-utils xauth dbus-daemon dbus-x11 webkit2gtk-driver xdotool x11-utils xclip minisign
  openssl  # tests/test_support/make_update_keys.sh
  trayer libglib2.0-bin  # the tray's end-to-end tests: an XEmbed tray and gdbus
  python3 at-spi2-core
  valgrind time  # bench/instructions.sh, bench/cli_bench.sh
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ! command -v node >/dev/null 2>&1 || ! command -v npm >/dev/null 2>&1; then
  missing+=(nodejs npm)
fi
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi

# npm dependencies of the page, reinstalled only when package-lock.json changed.
if [ -f "$root/ui/package-lock.json" ]; then
  stamp="$root/ui/node_modules/.lock-stamp"
  if [ ! -f "$stamp" ] || ! cmp -s "$root/ui/package-lock.json" "$stamp"; then
    (cd "$root/ui" && npm ci --no-audit --no-fund)
    cp "$root/ui/package-lock.json" "$stamp"
  fi
fi
