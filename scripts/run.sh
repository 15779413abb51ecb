#!/usr/bin/env bash
# Installs what the build needs, builds Tavro and starts it: the Standalone window when there is a
# display, otherwise a short headless render that prints what it did.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build" -G Ninja >/dev/null
cmake --build "$root/build" -j "${JOBS:-$(nproc)}"
if [ -n "${DISPLAY:-}" ]; then
  # The Standalone names the audio system and device it opened, or says that it found none, and
  # whether JUCE has muted the input (its default, against feedback loops). JACK is offered beside
  # ALSA in Options > Audio/MIDI Settings.
  echo "Starting the Tavro Standalone"
  exec "$root/build/plugin/Tavro_artefacts/Release/Standalone/Tavro"
fi
mkdir -p "$root/out"
cd "$root/out"
exec "$root/build/tools/tavro_render/tavro_render" tavro-render.wav
