#!/usr/bin/env bash
# Builds NORDAVEL with its tests and runs them: the unit, module and editor
# tests in Release, then the threaded tests again under ThreadSanitizer.
# Usage: tools/run-tests.sh [build-dir]
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
tsan_build="${build}-tsan"
jobs="$(nproc)"

"$root/tools/install-deps.sh"

# The editor tests and the test host need an X server.
if [ -z "${DISPLAY:-}" ]; then
    display=":$(( 90 + RANDOM % 400 ))"
    Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp > /dev/null 2>&1 &
    xvfb_pid=$!
    trap 'kill $xvfb_pid 2> /dev/null || true' EXIT
    export DISPLAY="$display"
    sleep 1
fi

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" --parallel "$jobs"
(cd "$build" && ctest --output-on-failure --parallel "$jobs" --timeout 600)

# Threads under ThreadSanitizer: the engine's tests, among them the stress test.
cmake -S "$root" -B "$tsan_build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DNORDAVEL_SANITIZER=thread -DNORDAVEL_BUILD_BENCHMARKS=OFF
cmake --build "$tsan_build" --parallel "$jobs" --target nordavel_engine_tests
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
    "$tsan_build/tests/nordavel_engine_tests" --gtest_filter='*Thread*:*Concurren*:*Stress*:*Learn*'
