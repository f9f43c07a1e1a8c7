#!/usr/bin/env bash
# Makes the window's reference pictures anew, on purpose: after a change of
# the window's look that is meant. Builds the editor tests and runs the
# picture test once in each display language with NORDAVEL_UPDATE_PICTURES=1,
# which writes the pictures into tests/editor/pictures/juce<major version>/
# instead of comparing them. Review the pictures (git diff shows which
# changed) before committing them.
# Usage: tools/update-window-pictures.sh [build-dir] [JUCE source tree]
#   e.g. tools/update-window-pictures.sh build-juce8 /path/to/juce8 for the JUCE 8 set.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
juce_dir="${2:-}"

configure=(-S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release)
if [ -n "$juce_dir" ]; then
    configure+=("-DNORDAVEL_JUCE_DIR=$juce_dir")
fi

cmake "${configure[@]}"
cmake --build "$build" --target nordavel_editor_tests
(cd "$build" && NORDAVEL_UPDATE_PICTURES=1 ctest -R '^editor\.WindowPicture\.(Japanese|English)$' --output-on-failure)
git -C "$root" status --short -- tests/editor/pictures
