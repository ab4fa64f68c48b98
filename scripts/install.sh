#!/usr/bin/env bash
# Installs quillstacks for this user: builds it (as scripts/run.sh does), then puts the program,
# without its debugging sections, where the installed copy lives,
# <local data folder>/quillstacks/quillstacks, a desktop entry in the desktop's menu and the icon,
# at each size that menus, docks and trays ask for, in the hicolor icon theme. Running it again
# updates them.
#   scripts/install.sh --uninstall   removes them again; the library and the log stay.
# The local data folder is $XDG_DATA_HOME when it is an absolute path, else ~/.local/share.
# QS_BUILD_DIR names another build folder to install from (default: build/release).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

case "${1:-}" in
  "" | --uninstall) ;;
  *)
    echo "usage: scripts/install.sh [--uninstall]" >&2
    exit 2
    ;;
esac

if [[ "${XDG_DATA_HOME:-}" == /* ]]; then
  data=$XDG_DATA_HOME
else
  data=$HOME/.local/share
fi
program_dir=$data/quillstacks
program=$program_dir/quillstacks
entry=$data/applications/quillstacks.desktop
icon_sizes=(16 22 24 32 48 64 128 256)
icons=()
for size in "${icon_sizes[@]}"; do
  icons+=("$data/icons/hicolor/${size}x${size}/apps/quillstacks.png")
done
library=$data/quillstack/library.sqlite3
log=$data/local.quillstack/logs/updater.jsonl

# Tells the desktop that its menu and icon theme changed, where it has the tools for that.
refresh_desktop() {
  if command -v update-desktop-database >/dev/null 2>&1; then
    update-desktop-database -q "$data/applications" || true
  fi
  if command -v gtk-update-icon-cache >/dev/null 2>&1 && [ -f "$data/icons/hicolor/index.theme" ]; then
    gtk-update-icon-cache -q -t "$data/icons/hicolor" || true
  fi
}

# True when a process has the file open or mapped (a program running from it), or anyone holds a
# lock of any kind on it. The descriptors of other users' processes are hidden; their locks show
# in /proc/locks all the same.
in_use() {
  local file=$1 fd major minor inode id
  for fd in /proc/[0-9]*/fd/*; do
    [ "$fd" -ef "$file" ] && return 0
  done
  read -r major minor inode < <(stat -c '%Hd %Ld %i' -- "$file") || return 0
  # As /proc names a device: major and minor number in hexadecimal.
  id=$(printf '%02x:%02x' "$major" "$minor")
  grep -qsE " $id $inode( |\$)" /proc/[0-9]*/maps || grep -qsF " $id:$inode " /proc/locks
}

# Removes one of the files that this script or the program leaves behind, when it is a regular
# file (never a folder or a link) that nothing uses. It is locked while it goes, as the program's
# own cleanup does, so that a writer that has just made it finds its name gone and makes another.
remove_leftover() {
  local file=$1 held
  [ -f "$file" ] && [ ! -L "$file" ] || return 0
  in_use "$file" && return 0
  { exec {held}<"$file"; } 2>/dev/null || return 0
  if flock -n "$held" && [ "$(stat -L -c %d:%i "/dev/fd/$held")" = "$(stat -c %d:%i -- "$file" 2>/dev/null)" ]; then
    rm -f -- "$file"
  fi
  exec {held}<&-
}

# The update files of a program: ".<its name>.update-" and six letters and digits, beside it.
remove_update_files() {
  local prefix file
  prefix="$(dirname -- "$1")/.$(basename -- "$1").update-"
  for file in "$prefix"??????; do
    [[ ${file#"$prefix"} =~ ^[A-Za-z0-9]{6}$ ]] && remove_leftover "$file"
  done
  return 0
}

if [ "${1:-}" = --uninstall ]; then
  # With what a killed run of this script or an update left beside the program, and, for a
  # program installed through a link, beside the file the link leads to, where it is updated.
  real=$(readlink -e -- "$program" || true)
  if [ -n "$real" ] && [ "$real" != "$program" ]; then
    remove_update_files "$real"
  fi
  remove_update_files "$program"
  remove_leftover "$program_dir/.quillstacks.install"
  for file in "$program" "$entry" "${icons[@]}"; do
    if [ -L "$file" ] || [ ! -d "$file" ]; then
      rm -f -- "$file"
    fi
  done
  rmdir "$program_dir" 2>/dev/null || true
  refresh_desktop
  # Names what is left of quillstacks: the library and the log, where they are.
  kept=()
  [ -f "$library" ] && kept+=("your library in $(dirname -- "$library")")
  [ -f "$log" ] && kept+=("its log in $(dirname -- "$log")")
  case ${#kept[@]} in
    0) echo "quillstacks is uninstalled." ;;
    1) echo "quillstacks is uninstalled; ${kept[0]} stays." ;;
    *) echo "quillstacks is uninstalled; ${kept[0]} and ${kept[1]} stay." ;;
  esac
  exit 0
fi

build=${QS_BUILD_DIR:-$root/build/release}
bash "$root/scripts/setup.sh" >&2
source "$root/scripts/node_env.sh"
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" --target quillstacks write_icon_png >&2
# What is installed is made in the build folder: the program without the debugging sections that
# a RelWithDebInfo build gives it (most of its size; the desktop module it carries is stripped
# already), and the icon drawn at each size.
files=$build/install_files
mkdir -p "$files"
strip --strip-debug -o "$files/quillstacks" "$build/src/main/quillstacks"
for size in "${icon_sizes[@]}"; do
  "$build/src/shell/gtk/icon_file/write_icon_png" "$size" "$files/quillstacks-$size.png"
done

# The program is put beside its old copy and renamed over it, so that a running copy keeps its file.
# It is held under a lock meanwhile, through a descriptor open for reading only (a file open for
# writing cannot be started): a start of the program removes the file only when nobody holds it.
# The name is locked again when it no longer leads to the locked file (a start took a killed run's
# file away, or another run of this script moved its own into place).
mkdir -p -m 0700 "$program_dir"
staged=$program_dir/.quillstacks.install
until : >>"$staged" && exec {held}<"$staged" && flock "$held" &&
  [ "$(stat -L -c %d:%i "/dev/fd/$held")" = "$(stat -c %d:%i "$staged" 2>/dev/null)" ]; do
  exec {held}<&- || true
done
cp "$files/quillstacks" "$staged"
chmod 0755 "$staged"
mv -f "$staged" "$program"
exec {held}<&-

for i in "${!icon_sizes[@]}"; do
  mkdir -p "$(dirname "${icons[$i]}")"
  cp "$files/quillstacks-${icon_sizes[$i]}.png" "${icons[$i]}"
  chmod 0644 "${icons[$i]}"
done

# Exec takes the path as one quoted argument: inside the quotes ", `, $ and \ are escaped with a
# backslash, and every backslash is escaped once more in the file; % is doubled.
quoted=$program
quoted=${quoted//\\/\\\\\\\\}
quoted=${quoted//\"/\\\\\"}
quoted=${quoted//\`/\\\\\`}
quoted=${quoted//\$/\\\\\$}
quoted=${quoted//%/%%}
mkdir -p "$(dirname "$entry")"
cat > "$entry" <<ENTRY
[Desktop Entry]
Type=Application
Name=quillstacks
GenericName=Prompt library
Comment=Private desktop prompt library
Exec="$quoted"
Icon=quillstacks
Terminal=false
Categories=Utility;
StartupWMClass=quillstacks
ENTRY
refresh_desktop
echo "quillstacks is installed in $program and in the desktop's menu."
