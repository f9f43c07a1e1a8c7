#!/usr/bin/env bash
# Builds NORDAVEL with its tests and runs them: the unit, module and editor
# tests in Release, the module in Ardour, then the threaded tests again under
# ThreadSanitizer, the unit and editor tests under AddressSanitizer and
# UndefinedBehaviorSanitizer, everything again on JUCE 8, the fuzz targets, and
# the Windows module under wine.
# Usage: tools/run-tests.sh [build-dir]
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
tsan_build="${build}-tsan"
asan_build="${build}-asan"
jobs="$(nproc)"

"$root/tools/install-deps.sh"

# Every test program and leg that needs an X server starts its own.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" --parallel "$jobs"
(cd "$build" && ctest --output-on-failure --parallel "$jobs" --timeout 600)

# A real host: Ardour 7, headless, on the module.
"$root/tools/test-ardour.sh" "$build/Nordavel_artefacts/Release/VST3/NORDAVEL.vst3"

# Threads under ThreadSanitizer: the engine's tests, among them the stress test.
cmake -S "$root" -B "$tsan_build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DNORDAVEL_SANITIZER=thread -DNORDAVEL_BUILD_BENCHMARKS=OFF
cmake --build "$tsan_build" --parallel "$jobs" --target nordavel_engine_tests
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
    "$tsan_build/tests/nordavel_engine_tests" --gtest_filter='*Thread*:*Concurren*:*Stress*:*Learn*'

# Memory and undefined behaviour: every in-process test program.
cmake -S "$root" -B "$asan_build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    "-DNORDAVEL_SANITIZER=address,undefined" -DNORDAVEL_BUILD_BENCHMARKS=OFF
cmake --build "$asan_build" --parallel "$jobs" --target nordavel_engine_tests nordavel_loudness_tests \
    nordavel_kit_tests nordavel_editorparts_tests nordavel_editor_tests
(cd "$asan_build" && \
    ASAN_OPTIONS="detect_leaks=1:halt_on_error=1" UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1" \
    ctest --output-on-failure --parallel "$jobs" --timeout 900 -L '^(engine|loudness|kit|editorparts|editor)$')

# Everything again on Debian 13's JUCE 8, in Release, and its module in Ardour.
"$root/tools/test-juce8.sh" "${build}-juce8"
"$root/tools/test-ardour.sh" "${build}-juce8/Nordavel_artefacts/Release/VST3/NORDAVEL.vst3"

# Damaged saved states and hostile audio: the fuzz targets replay their corpus
# and fuzz briefly with a fixed seed.
"$root/tools/test-fuzz.sh" "${build}-fuzz"

# The Windows module: cross-built with Debian's mingw-w64 and tested under wine.
"$root/tools/test-windows.sh" "${build}-windows" "$build"
