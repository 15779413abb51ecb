#!/usr/bin/env bash
# The layer check sees what it is there for: a tree of the plug-in's layers with an include up a
# layer, one into the processor's own classes from the editor and one of the product's data from
# the toolkit must fail, naming each file and line; the same tree without them passes.
# Usage: check_layers_test.sh <check_layers.sh>
set -euo pipefail
check=${1:?usage: check_layers_test.sh <check_layers.sh>}
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree"/{processor,dsp,gui,editor,product,resources}

printf '#pragma once\n#include "processor/Listener.h"\n#include <vector>\n' > "$tree/processor/Fine.h"
printf '#include "processor/Fine.h"\n#include "dsp/Engine.h"\n' > "$tree/dsp/Engine.cpp"
printf '#include "processor/EditorConnection.h"\n#include "gui/Button2D.h"\n' > "$tree/gui/Runtime.cpp"
printf '#include "gui/Runtime.h"\n#include "resources/images.h"\n#include "JuceHeader.h"\n' > "$tree/editor/Editor.cpp"
printf '#include "dsp/Engine.h"\n#include "editor/Editor.h"\n#include "processor/PresetManager.h"\n' > "$tree/product/Product.cpp"
if ! out=$(bash "$check" "$tree"); then
  echo "a tree without faults was refused:"
  echo "$out"
  exit 1
fi

printf '#pragma once\n\n#include "editor/Editor.h"\n' > "$tree/processor/Up.h"
printf '// the runtime\n#include "processor/PresetManager.h"\n' > "$tree/gui/Internal.cpp"
printf '#include "resources/images.h"\n' > "$tree/gui/Look.cpp"
printf '#include "dsp/Engine.h"\n' > "$tree/editor/Sound.cpp"
if out=$(bash "$check" "$tree"); then
  echo "a tree with faults passed:"
  echo "$out"
  exit 1
fi

status=0
for expected in "processor/Up.h:3: processor includes editor/Editor.h" \
                "gui/Internal.cpp:2: gui includes processor/PresetManager.h, the processor's own" \
                "gui/Look.cpp:1: gui includes resources/images.h" \
                "editor/Sound.cpp:1: editor includes dsp/Engine.h"; do
  if [[ $out != *"$expected"* ]]; then
    echo "missing: $expected"
    status=1
  fi
done
[[ $(grep -c . <<< "$out") -eq 4 ]] || { echo "expected four faults, got:"; echo "$out"; status=1; }
[[ $status -eq 0 ]] && echo "the check refuses each of the four faults and nothing else"
exit $status
