#!/usr/bin/env bash
# Downloads Debian source packages of one suite through an apt configuration of
# its own (its own sources list, lists and cache under <dir>), so the system's
# sources stay as they are, and unpacks each with Debian's patches into
# <dir>/<source package name>. Everything it prints goes to stderr.
# Usage: tools/fetch-source-packages.sh <dir> <suite> <package>...
set -euo pipefail

dir="$(mkdir -p "$1" && cd "$1" && pwd)"
suite="$2"
shift 2

apt_dir="$dir/apt"
download="$dir/download"
mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian $suite main" \
    > "$apt_dir/sources.list"
apt_opts=(
    -o "Dir::Etc::sourcelist=$apt_dir/sources.list"
    -o "Dir::Etc::sourceparts=/dev/null"
    -o "Dir::State::Lists=$apt_dir/lists"
    -o "Dir::Cache=$apt_dir/cache"
    -o "APT::Sandbox::User=root"
)
apt-get "${apt_opts[@]}" -qq update < /dev/null >&2

rm -rf "$download" && mkdir -p "$download"
for package in "$@"; do
    (cd "$download" && apt-get "${apt_opts[@]}" -qq --download-only source "$package/$suite" < /dev/null >&2)
done
for dsc in "$download"/*.dsc; do
    name="$(basename "$dsc" .dsc)"
    rm -rf "$dir/${name%%_*}"
    dpkg-source --no-check --no-copy -x "$dsc" "$dir/${name%%_*}" > /dev/null
done
