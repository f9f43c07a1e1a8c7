#!/usr/bin/env bash
# Fetches Debian 13's JUCE 8 source package and unpacks it with Debian's
# patches. The apt configuration is private to this script, so the system's
# sources stay as they are.
# Usage: tools/fetch-juce8.sh <dir>; prints the unpacked tree's path.
set -euo pipefail

dest="$(mkdir -p "$1" && cd "$1" && pwd)"
tree="$dest/juce"
if [ -f "$tree/CMakeLists.txt" ] && grep -q 'VERSION 8\.' "$tree/CMakeLists.txt"; then
    echo "$tree"
    exit 0
fi

apt_dir="$dest/apt"
mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian trixie main" \
    > "$apt_dir/sources.list"
apt_opts=(
    -o "Dir::Etc::sourcelist=$apt_dir/sources.list"
    -o "Dir::Etc::sourceparts=/dev/null"
    -o "Dir::State::Lists=$apt_dir/lists"
    -o "Dir::Cache=$apt_dir/cache"
    -o "APT::Sandbox::User=root"
)
apt-get "${apt_opts[@]}" -qq update < /dev/null >&2
work="$dest/src"
rm -rf "$work" && mkdir -p "$work"
(cd "$work" && apt-get "${apt_opts[@]}" -qq --download-only source juce/trixie < /dev/null >&2)
dsc="$(ls "$work"/juce_*.dsc | head -n 1)"
rm -rf "$tree"
dpkg-source --no-check --no-copy -x "$dsc" "$tree" >&2
echo "$tree"
