#!/usr/bin/env bash
# Builds NORDAVEL with its tests on Debian 13's JUCE 8 (fetched from its source
# package by tools/fetch-juce8.sh) in Release, and runs every test there. The
# sanitizer runs and the benchmarks stay on the default JUCE 7 build.
# Usage: tools/test-juce8.sh [build-dir]
# The JUCE 8 tree goes to NORDAVEL_JUCE8_FETCH_DIR (default: <build-dir>-src)
# and is fetched only when it is not there yet. NORDAVEL_JOBS sets the
# parallel jobs (default: the number of processors).
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build-juce8}"
fetch_dir="${NORDAVEL_JUCE8_FETCH_DIR:-${build}-src}"
jobs="${NORDAVEL_JOBS:-$(nproc)}"

# Beside the usual packages: fetching and unpacking the source package, and
# the system libraries that Debian's patches link JUCE 8 against in place of
# its bundled copies.
"$root/tools/install-deps.sh" dpkg-dev xz-utils debian-archive-keyring \
    zlib1g-dev libpng-dev libjpeg62-turbo-dev libfreetype-dev libfontconfig-dev

juce_dir="$("$root/tools/fetch-juce8.sh" "$fetch_dir")"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    "-DNORDAVEL_JUCE_DIR=$juce_dir" -DNORDAVEL_BUILD_BENCHMARKS=OFF
cmake --build "$build" --parallel "$jobs"

# The GUI and module tests start X servers of their own.
(cd "$build" && ctest --output-on-failure --parallel "$jobs" --timeout 600)
