#!/usr/bin/env bash
# Builds Tavro (Release) and runs its processBlock benchmarks and the side-by-side comparison with
# Debian's calf-plugins LV2 HaasEnhancer and StereoTools.
# Usage: scripts/bench.sh [build dir] [extra Google Benchmark arguments...]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build-bench}"
shift || true
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVRO_BUILD_TESTS=OFF -DTAVRO_BUILD_INSTALLER=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target tavro_bench tavro_compare Tavro_LV2
echo "== processBlock through the processor"
"$build/bench/plugin/tavro_bench" --benchmark_counters_tabular=true "$@"
echo "== side by side (LV2, hosted through JUCE)"
"$build/bench/plugin/tavro_compare" "$build/plugin/Tavro_artefacts/Release/LV2/Tavro.lv2" 2>/dev/null
