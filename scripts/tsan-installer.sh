#!/usr/bin/env bash
# Runs the installer's worker, thread and install tests under ThreadSanitizer.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-tsan-installer"
cmake -S "$root" -B "$build" -G Ninja -DTAVRO_BUILD_PLUGIN=OFF -DTAVRO_BUILD_BENCH=OFF \
  -DTAVRO_SANITIZER=thread -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "${JOBS:-$(nproc)}"
TSAN_OPTIONS=halt_on_error=1 ctest --test-dir "$build" --output-on-failure -j "${JOBS:-$(nproc)}" -R 'Workers|KWThread|Install\.'
