#!/usr/bin/env bash
# Puts Tavro's factory presets into your preset folder, for the user who runs it (no root needed):
#   ${XDG_DATA_HOME:-~/.local/share}/Ostrevan/drosvel audio tavro/Presets/Factory Presets
# and says where the manual is. Run it again after an update: a factory preset you have not
# changed is brought up to date, one you have changed is kept, and presets of your own are never
# touched. What was installed is remembered in ".installed" in that folder (one MD5 per preset).
#
#   bash scripts/install-presets.sh [--from <folder holding "Factory Presets">]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
product="drosvel audio tavro"
# The installer's copy lies beside the presets it ships; the project's takes the build's.
if [ -d "$here/Factory Presets" ]; then from=$here; else from="$root/build/data/presets"; fi
manual_built="$root/build/data/manual/$product Manual.pdf"
manual_installed="/usr/local/share/doc/Ostrevan/$product/$product Manual.pdf"

while [ $# -gt 0 ]; do
  case "$1" in
    --from) [ $# -ge 2 ] || { echo "install-presets: --from needs a folder" >&2; exit 2; }; from=$2; shift 2 ;;
    -h|--help) sed -n '2,9p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "install-presets: unknown argument $1 (see --help)" >&2; exit 2 ;;
  esac
done

source_dir="$from/Factory Presets"
if ! compgen -G "$source_dir/*.xml" >/dev/null; then
  echo "install-presets: no factory presets in $source_dir; build Tavro first (bash scripts/run.sh or cmake --build build)" >&2
  exit 1
fi

# The same rule as the plug-in's: $XDG_DATA_HOME when it is an absolute path, else ~/.local/share.
data=${XDG_DATA_HOME:-}
if [ "${data#/}" = "$data" ]; then
  [ -n "${HOME:-}" ] || { echo "install-presets: HOME is not set" >&2; exit 1; }
  data="$HOME/.local/share"
fi
target="$data/Ostrevan/$product/Presets/Factory Presets"
if [ "$(id -u)" -eq 0 ]; then
  echo "install-presets: running as root: the presets go to $target; run it as the user who makes music to give them to that user" >&2
fi
mkdir -p "$target"
tmp=
trap '[ -z "$tmp" ] || rm -f "$tmp"' EXIT

record="$target/.installed"
declare -A installed=()
if [ -f "$record" ]; then
  while IFS= read -r line; do
    [ -n "$line" ] && installed["${line#*  }"]=${line%%  *}
  done <"$record"
fi
sum() { md5sum <"$1" | cut -d' ' -f1; }

declare -A now=()
added=0 updated=0 same=0 kept=()
for file in "$source_dir"/*.xml; do
  name=$(basename "$file")
  new=$(sum "$file")
  dest="$target/$name"
  if [ -L "$dest" ] || { [ -e "$dest" ] && [ ! -f "$dest" ]; }; then
    kept+=("$name (not a plain file)")
    [ -n "${installed[$name]:-}" ] && now[$name]=${installed[$name]}
    continue
  fi
  if [ -f "$dest" ]; then
    current=$(sum "$dest")
    if [ "$current" = "$new" ]; then
      now[$name]=$new; same=$((same + 1)); continue
    fi
    if [ "$current" != "${installed[$name]:-}" ]; then
      # Changed since it was installed (or never installed from here): it is the user's now.
      kept+=("$name")
      [ -n "${installed[$name]:-}" ] && now[$name]=${installed[$name]}
      continue
    fi
    updated=$((updated + 1))
  else
    added=$((added + 1))
  fi
  # Written beside the target and renamed over it, so a preset is never seen half written.
  tmp=$(mktemp "$target/.install.XXXXXX")
  cp "$file" "$tmp"
  chmod 644 "$tmp"
  mv -f "$tmp" "$dest"
  tmp=
  now[$name]=$new
done

tmp=$(mktemp "$target/.install.XXXXXX")
for name in "${!now[@]}"; do printf '%s  %s\n' "${now[$name]}" "$name"; done | sort -k2 >"$tmp"
chmod 644 "$tmp"
mv -f "$tmp" "$record"
tmp=

echo "Factory presets in $target: $added added, $updated updated, $same already up to date."
for name in "${kept[@]}"; do echo "  kept your changed $name"; done

if [ -f "$manual_installed" ]; then
  echo "The manual is installed: $manual_installed"
elif [ -f "$manual_built" ]; then
  echo "The manual is $manual_built."
  echo "The help menu's \"Open Manual...\" opens it from $manual_installed; to put it there (as root):"
  echo "  install -D -m 644 \"$manual_built\" \"$manual_installed\""
fi
