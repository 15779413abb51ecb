#!/bin/sh
# By hand, not in CI: Tavro in Ardour's headless Lua session tool (Debian's ardour package), found
# on private plug-in paths only, with Ardour's settings and caches in a temporary home.
#   sh tests/plugin/host/by-hand/ardour_session.sh [build-dir] [LV2|VST3]
# Prints what Ardour shows, then the plug-in's own settings as each saved state holds them.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../../../../build}" && pwd)
kind=${2:-LV2}
artefacts=$build/plugin/Tavro_artefacts/Release
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# LV2's core data (its plug-in classes) beside the build's bundle, as a system's LV2 folder has it.
mkdir -p "$work/lv2-core"
ln -s /usr/lib/lv2/core.lv2 "$work/lv2-core/core.lv2"
export HOME="$work/home" DISPLAY=:headless LV2_PATH="$artefacts/LV2:$work/lv2-core" VST3_PATH="$artefacts/VST3"
mkdir -p "$HOME"
if [ "$kind" = VST3 ]; then
  # The session tool reads VST3 plug-ins from Ardour's cache only; its scanner fills it.
  LD_LIBRARY_PATH=/usr/lib/ardour7 /usr/lib/ardour7/ardour-vst3-scanner -q "$artefacts/VST3/Tavro.vst3"
fi
# The tool tends to hang when it closes a reopened session: the timeout ends it.
SESSION_DIR="$work/session" PLUGIN_KIND=$kind timeout 60 ardour7-lua "$here/ardour_session.lua" 2>&1 \
  | grep -v "MIDI buffer" || true
for state in "$work"/session/plugins/*/state*/state.ttl; do
  [ -f "$state" ] && python3 "$here/lv2_state_settings.py" "$state"
done
[ -f "$work/session/tavro.ardour" ] && grep -o 'automation-id="[^"]*pan"[^>]*state="[^"]*"' "$work/session/tavro.ardour" || true
