#!/usr/bin/env bash
# ThreadSanitizer run of the code that hands data between threads: the GUI state hand-off stress
# test (writer thread against render-side reader), the GUI runtime and the editor drawn by their
# render thread in a private Xvfb (context made while the window is resized, opened and closed
# fifty times, hidden, shown and re-parented, animating with audio on a host's thread, two
# editors at once), host threads against the audio thread (in process, and the built VST3 in
# JUCE's hosting), and the installer's workers, thread and install tests and the wizard's worker
# pages. One instrumented build serves them all.
#   scripts/tsan.sh [build-dir]     (default: build-tsan in the source tree)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build-tsan}"
jobs="${JOBS:-$(nproc)}"

cmake -S "$root" -B "$build" -G Ninja \
  -DTAVRO_SANITIZER=thread -DTAVRO_FORMATS=VST3 -DTAVRO_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j "$jobs" --target tavro_gui_handoff_tests tavro_gui_gl_tests tavro_editor_gl_tests \
  tavro_realtime_tests tavro_hosted_realtime_tests qdpackage_tests qdinstaller_ui_tests

# A report fails the run at once.
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ${TSAN_OPTIONS:-}"
"$build/tests/plugin/gui/tavro_gui_handoff_tests"
# The OpenGL tests start their own Xvfb. Mesa and the X libraries are not instrumented: the
# suppressions cover what happens inside them, and nothing of ours.
gl_options="$TSAN_OPTIONS suppressions=$root/scripts/tsan-gl-suppressions.txt"
TSAN_OPTIONS="$gl_options" "$build/tests/plugin/gui/tavro_gui_gl_tests" \
  --gtest_filter='OnScreen.*:OpenAndClose.*:Renderer.EverythingIsDrawnAgainAfterTheContextIsCreatedAgain'
TSAN_OPTIONS="$gl_options" "$build/tests/plugin/editor/tavro_editor_gl_tests" \
  --gtest_filter='EditorLifetime.SurvivesHidingShowingAndReparenting:EditorFrames.*'
DISPLAY=:headless "$build/tests/plugin/processor/tavro_realtime_tests"
# The built VST3 hosted as a host runs it: automation while blocks play, the wrapper's timer
# telling listeners of host changes on the plug-in's message thread.
DISPLAY=:headless "$build/tests/plugin/host/tavro_hosted_realtime_tests"
"$build/tests/installer/qdpackage_tests" --gtest_filter='*Worker*:*KWThread*:Install.*'
"$build/tests/installer/qdinstaller_ui_tests" --gtest_filter='WorkerPage.*:WizardTest.Finishing*:WizardTest.Walks*'
