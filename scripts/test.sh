#!/usr/bin/env bash
# Installs what the build needs, builds everything and runs the whole test suite: the release
# build first, then the sanitizer builds (set TAVRO_SANITIZERS=0 to skip those).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=${JOBS:-$(nproc)}
bash "$root/scripts/install-deps.sh"

build() { # dir, cmake args...
  local dir=$1; shift
  cmake -S "$root" -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
}

status=0
started=$SECONDS
stamp() { echo "== $1 ($((SECONDS - started)) s since the start)"; }
run_ctest() { # dir, ctest args...
  local dir=$1; shift
  ctest --test-dir "$dir" -j "$jobs" --output-on-failure --timeout 600 "$@" || status=1
}

stamp "release build"
build "$root/build"

if [ "${TAVRO_SANITIZERS:-1}" != 0 ]; then
  stamp "ThreadSanitizer (scripts/tsan.sh)"
  JOBS=$jobs bash "$root/scripts/tsan.sh" || status=1
  stamp "installer fuzzing (scripts/fuzz-installer.sh)"
  JOBS=$jobs bash "$root/scripts/fuzz-installer.sh" || status=1
  stamp "AddressSanitizer + UndefinedBehaviorSanitizer"
  build "$root/build-asan" -DTAVRO_SANITIZER=address -DTAVRO_FORMATS=VST3 -DTAVRO_BUILD_BENCH=OFF
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    run_ctest "$root/build-asan"
fi

# The release suite runs last, so its summary closes the run.
stamp "release suite"
run_ctest "$root/build"
stamp "done"
if [ "$status" -ne 0 ]; then echo "some tests failed (see above)"; fi
exit "$status"
