#!/usr/bin/env bash
# Fails when an #include of the plug-in's code points to a layer above its own, or when the GUI
# or the editor reach into the processor past the interfaces made for them.
# Usage: check_layers.sh <folder holding the layers>   (the plug-in's: plugin/)
#
# The layers, lowest first, and the layers each one's files may include:
#   processor   the processor, its parameters, presets and state   processor
#   dsp         the engine                                         processor dsp
#   gui         the GUI toolkit and runtime                        processor gui
#   editor      the product's editor and GUI definition            processor gui editor resources
#   product     the product's assembly, the plug-in factory        everything
#   standalone  the Standalone's application                       everything
#   resources   data: generated images, the artwork's layout       resources
# resources are the product's data: the layers that make the product's look (the editor and the
# product) may include them, the toolkit and the processor may not. An include whose first folder
# is none of these (JUCE's, the platform's, a header beside the file) is not looked at.
#
# Above the processor, only the product joins its own classes: the GUI and the editor see the
# processor through processor/EditorConnection.h and the value types beside it.
set -euo pipefail

root=${1:?usage: check_layers.sh <folder holding the layers>}
root=${root%/}

declare -A may=(
  [processor]="processor"
  [dsp]="processor dsp"
  [gui]="processor gui"
  [editor]="processor gui editor resources"
  [product]="processor dsp gui editor resources product standalone"
  [standalone]="processor dsp gui editor resources product standalone"
  [resources]="resources"
)
internals="AudioFXCommons.h FileReplacer.h PluginProcessor.h PluginProcessorCommons.h PresetManager.h StateManager.h ValueSmoother.h"

status=0
files=0
while IFS= read -r -d '' file; do
  rel=${file#"$root"/}
  layer=${rel%%/*}
  files=$((files + 1))
  if [[ -z ${may[$layer]+set} ]]; then
    echo "$rel: lies in no layer this check knows"
    status=1
    continue
  fi
  while IFS=: read -r line target; do
    [[ $target == */* ]] || continue
    top=${target%%/*}
    [[ -n ${may[$top]+set} ]] || continue
    if [[ " ${may[$layer]} " != *" $top "* ]]; then
      echo "$rel:$line: $layer includes $target, from a layer above it"
      status=1
    elif [[ ($layer == gui || $layer == editor) && $top == processor && " $internals " == *" ${target#processor/} "* ]]; then
      echo "$rel:$line: $layer includes $target, the processor's own; it sees the processor through processor/EditorConnection.h"
      status=1
    fi
  done < <(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" | sed -E 's/^([0-9]+):[^"]*"([^"]+)".*/\1:\2/' || true)
done < <(find "$root" -mindepth 2 -type f \( -name '*.h' -o -name '*.cpp' \) -print0)

if [[ $files -eq 0 ]]; then
  echo "no source file below $root"
  exit 1
fi
[[ $status -eq 0 ]] && echo "$files files: every include goes to the file's own layer or one below"
exit $status
