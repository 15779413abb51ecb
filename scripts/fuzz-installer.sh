#!/usr/bin/env bash
# Builds the installer core's fuzz targets (one per entry point: stream, package, bundle,
# roundtrip, install) with clang, ASan and UBSan, and runs each for a bounded time from the
# committed regression corpus (tests/installer/fuzz/corpus/<target>) and generated seeds. CI runs
# the short default. By hand:
#   FUZZ_SECONDS=600 FUZZ_JOBS=8 scripts/fuzz-installer.sh        (longer, in parallel)
#   FUZZ_TARGETS="install" scripts/fuzz-installer.sh               (some targets only)
#   FUZZ_MERGE=1 scripts/fuzz-installer.sh   (afterwards, merge new finds into the committed corpus)
# JOBS limits the build's parallel jobs. Crashing inputs are left in the build folder's crashes/.
set -euo pipefail
src="$(cd "$(dirname "$0")/.." && pwd)"
build="${FUZZ_BUILD_DIR:-$src/build-fuzz}"
seconds="${FUZZ_SECONDS:-6}"
fuzz_jobs="${FUZZ_JOBS:-1}"
jobs="${JOBS:-$(nproc)}"
corpus_src="$src/tests/installer/fuzz/corpus"

mkdir -p "$build"
# Quiet when all is well; a broken configure or build shows what the compiler said.
if ! CXX=clang++ CC=clang cmake -S "$src/tests/installer/fuzz" -B "$build" -G Ninja \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >"$build/configure.log" 2>&1; then
  cat "$build/configure.log" >&2
  echo "fuzz-installer: configure failed" >&2
  exit 1
fi
if ! cmake --build "$build" -j"$jobs" >"$build/build.log" 2>&1; then
  cat "$build/build.log" >&2
  echo "fuzz-installer: build failed" >&2
  exit 1
fi

targets="${FUZZ_TARGETS:-$(cat "$build/entries.txt" | tr ';' ' ')}"
seeds="$build/seeds"
rm -rf "$seeds"
rm -rf "$build/crashes"
mkdir -p "$seeds" "$build/crashes"
"$build/qdpackage_fuzz_seeds" "$seeds"

status=0
for target in $targets; do
  if [ ! -x "$build/qdpackage_fuzz_$target" ]; then
    echo "fuzz-installer: no fuzz target named $target" >&2
    status=1
    continue
  fi
  work="$build/corpus/$target"
  mkdir -p "$work" "$seeds/$target"
  echo "== fuzz $target (${seconds}s)"
  # New finds go to the build folder's corpus; the committed one is only read.
  inputs=("$work" "$seeds/$target")
  [ -d "$corpus_src/$target" ] && inputs+=("$corpus_src/$target")
  parallel=()
  [ "$fuzz_jobs" -gt 1 ] && parallel=(-jobs="$fuzz_jobs" -workers="$fuzz_jobs")
  if ! (cd "$build" && "$build/qdpackage_fuzz_$target" "${inputs[@]}" \
      -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
      "${parallel[@]}" -print_final_stats=1 -artifact_prefix="$build/crashes/$target-"); then
    echo "fuzz-installer: $target found a failing input (see $build/crashes)" >&2
    status=1
  fi
  if [ "${FUZZ_MERGE:-0}" = 1 ]; then
    mkdir -p "$corpus_src/$target"
    "$build/qdpackage_fuzz_$target" -merge=1 -max_len=65536 "$corpus_src/$target" "$work" "$seeds/$target" \
      >"$build/merge-$target.log" 2>&1 || { cat "$build/merge-$target.log" >&2; status=1; }
  fi
done
exit "$status"
