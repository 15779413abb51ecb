#!/usr/bin/env bash
# Builds the installer's fuzz target (reader, verifier, "kw77" decoder) with clang and runs it
# for a bounded time. CI runs the short default; for a longer run by hand:
#   FUZZ_SECONDS=3600 scripts/fuzz-installer.sh
# Crashing inputs are left as crash-* files in the build folder's corpus directory.
set -euo pipefail
src="$(cd "$(dirname "$0")/.." && pwd)"
build="${FUZZ_BUILD_DIR:-$src/build-fuzz}"
seconds="${FUZZ_SECONDS:-20}"
jobs="${FUZZ_JOBS:-1}"

CXX=clang++ CC=clang cmake -S "$src/tests/installer/fuzz" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" >/dev/null

corpus="$build/corpus"
mkdir -p "$corpus"
"$build/qdpackage_fuzz_seeds" "$corpus"
cd "$build"
"$build/qdpackage_fuzz" "$corpus" -max_total_time="$seconds" -max_len=65536 -timeout=10 \
  -jobs="$jobs" -workers="$jobs" -print_final_stats=1
