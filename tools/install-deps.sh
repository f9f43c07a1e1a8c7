#!/usr/bin/env bash
# Installs what building and testing NORDAVEL needs on Debian 12, and the
# packages named as arguments.
# Usage: tools/install-deps.sh [package...]
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config
    juce-modules-source
    libgtest-dev libgmock-dev libbenchmark-dev
    libebur128-dev
    xvfb xauth
    "$@"
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    export DEBIAN_FRONTEND=noninteractive
    $sudo apt-get update -qq < /dev/null
    $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" < /dev/null
fi
