#!/usr/bin/env bash
# Installs what the build needs, builds the module and the test host, installs
# NORDAVEL.vst3 into ~/.vst3 and shows it at work (tools/demo.sh).
# Usage: tools/build-and-demo.sh [build-dir]
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"

"$root/tools/install-deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" --parallel "$(nproc)" --target Nordavel_VST3 nordavel-host
"$root/tools/demo.sh" "$build"
