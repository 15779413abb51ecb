#!/usr/bin/env bash
# Builds Tavro and the installer library (Release) and runs the benchmarks: processBlock through
# the processor, Tavro side by side with Debian's calf-plugins LV2 HaasEnhancer and StereoTools,
# the "kw77" codec beside gzip, the package writer's peak memory, the render digest (hashes of
# the rendered output, which speed work must leave unchanged), and what the editor costs under
# Xvfb with Mesa's software renderer.
# Usage: scripts/bench.sh [build dir] [extra Google Benchmark arguments for tavro_bench...]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build-bench}"
shift || true
bash "$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVRO_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j "${JOBS:-$(nproc)}" --target tavro_bench tavro_compare Tavro_LV2 qdpackage_bench qdpack_memory_bench \
  tavro_render_digest tavro_editor_cost
echo "== processBlock through the processor"
"$build/bench/plugin/tavro_bench" --benchmark_counters_tabular=true "$@"
echo "== side by side (LV2, hosted through JUCE)"
# The hosted plug-ins' own chatter is dropped; a peer that cannot be found or loaded is shown.
"$build/bench/plugin/tavro_compare" "$build/plugin/Tavro_artefacts/Release/LV2/Tavro.lv2" \
  2> >(grep -E '^(not found|cannot load|no parameter)' >&2) ||
  echo "side by side: not measured, a plug-in could not be loaded (see above)"
echo "== kw77 codec beside gzip"
"$build/bench/installer/qdpackage_bench"
echo "== package writer's peak memory"
"$build/bench/installer/qdpack_memory_bench"
echo "== render digest"
"$build/bench/plugin/tavro_render_digest"
echo "== editor cost (Xvfb, Mesa's software renderer)"
"$build/bench/plugin/tavro_editor_cost"
