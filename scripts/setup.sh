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
  curl xz-utils  # fetching Node.js where the system's is too old
  xvfb xserver-xephyr x11-xkb-utils xauth dbus-daemon dbus-x11 webkit2gtk-driver xdotool x11-utils xclip minisign
  openssl  # tests/test_support/make_update_keys.sh
  trayer libglib2.0-bin  # the tray's end-to-end tests: an XEmbed tray and gdbus
  xfwm4 xfce4-panel  # window placement beside a panel that reserves a strut
  python3 at-spi2-core
  valgrind time  # bench/instructions.sh, bench/cli_bench.sh
  libxdamage-dev  # bench/paint_watch.cpp (libgtk-3-dev brings it too)
  clang-format  # the style check of the C++ sources
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi

# Node.js for the page's build: the system's when it is recent enough for Vite 7 (20.19 or later
# in 20, 22.12 or later), else a pinned release, checked against its SHA-256, under .tools/.
source "$root/scripts/node_env.sh"
node_fits() {
  command -v node >/dev/null 2>&1 && command -v npm >/dev/null 2>&1 &&
    node -e 'const [a, b] = process.versions.node.split(".").map(Number);
             process.exit(a === 20 && b >= 19 || a === 22 && b >= 12 || a > 22 ? 0 : 1)'
}
if ! node_fits; then
  node_sha256=df770b2a6f130ed8627c9782c988fda9669fa23898329a61a871e32f965e007d
  archive=$(mktemp "${TMPDIR:-/tmp}/qs-node.XXXXXX")
  trap 'rm -f "$archive"' EXIT
  curl -fsSL --proto '=https' -o "$archive" "https://nodejs.org/dist/v20.20.2/$qs_node_release.tar.xz"
  echo "$node_sha256  $archive" | sha256sum --check --quiet
  rm -rf "$qs_node_dir"
  mkdir -p "$root/.tools"
  tar -xJf "$archive" -C "$root/.tools"
  rm -f "$archive"
  source "$root/scripts/node_env.sh"
  node_fits
fi

# npm dependencies of the page, reinstalled only when package-lock.json changed.
if [ -f "$root/ui/package-lock.json" ]; then
  stamp="$root/ui/node_modules/.lock-stamp"
  if [ ! -f "$stamp" ] || ! cmp -s "$root/ui/package-lock.json" "$stamp"; then
    (cd "$root/ui" && npm ci --no-audit --no-fund)
    cp "$root/ui/package-lock.json" "$stamp"
  fi
fi
