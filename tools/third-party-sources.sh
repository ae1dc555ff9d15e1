#!/usr/bin/env bash
# The sources of the third-party library that the Windows build compiles itself: pugixml, from
# Debian's source package (the binary package holds no pugixml.cpp, and its headers are not for the
# cross compiler). apt works here with a configuration of its own under DIR: the machine's deb
# entries mirrored as deb-src, its own package lists and cache, so that the machine's apt set-up is
# left as it is. Prints the unpacked source folder; a second call finds it and downloads nothing.
#   bash tools/third-party-sources.sh DIR
set -euo pipefail
dest=${1:?folder for the downloaded sources}
mkdir -p "$dest"
dest=$(cd "$dest" && pwd)

found() {
  local source
  source=$(find "$dest" -mindepth 3 -maxdepth 3 -path "$dest/pugixml-*/src/pugixml.cpp" -print -quit)
  [ -n "$source" ] && dirname "$(dirname "$source")"
}
if found; then exit 0; fi

apt_dir="$dest/apt"
rm -rf "$apt_dir"
mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
: > "$apt_dir/sources.list"
if [ -f /etc/apt/sources.list ]; then
  sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' /etc/apt/sources.list >> "$apt_dir/sources.list"
fi
for list in /etc/apt/sources.list.d/*.list; do
  [ -f "$list" ] || continue
  sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$list" >> "$apt_dir/sources.list"
done
# deb822 entries: the same stanzas with their type changed.
for sources in /etc/apt/sources.list.d/*.sources; do
  [ -f "$sources" ] || continue
  sed -E 's/^Types:.*/Types: deb-src/' "$sources" > "$apt_dir/sources.list.d/$(basename "$sources")"
done

apt_options=(
  -o "Dir::Etc::SourceList=$apt_dir/sources.list"
  -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
  -o "Dir::State::Lists=$apt_dir/lists"
  -o "Dir::Cache=$apt_dir/cache"
  -o "APT::Sandbox::User=root"
)
echo "Descargando las fuentes de pugixml (apt-get source) en $dest" >&2
apt-get "${apt_options[@]}" -qq update >&2
(cd "$dest" && apt-get "${apt_options[@]}" -qq source pugixml >&2)
found || { echo "apt-get source pugixml dejó el código en un sitio inesperado" >&2; exit 1; }
