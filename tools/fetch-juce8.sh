#!/usr/bin/env bash
# Fetches Debian 13's JUCE 8 source package and unpacks it with Debian's
# patches, through tools/fetch-source-packages.sh (the system's sources stay as
# they are). Does nothing when the tree is already there.
# Usage: tools/fetch-juce8.sh <dir>; prints the unpacked tree's path.
set -euo pipefail

dest="$(mkdir -p "$1" && cd "$1" && pwd)"
tree="$dest/juce"
if ! { [ -f "$tree/CMakeLists.txt" ] && grep -q 'VERSION 8\.' "$tree/CMakeLists.txt"; }; then
    "$(dirname "$0")/fetch-source-packages.sh" "$dest" trixie juce
fi
echo "$tree"
