#!/usr/bin/env bash
# Installs the built NORDAVEL.vst3 into ~/.vst3 and plays the demo tone through
# the installed copy with nordavel-host, printing the levels; then runs a whole
# LEARN in the plug-in's window when an X display can be had (DISPLAY, or a
# private Xvfb), and prints its outcome only when it succeeds.
# Usage: tools/demo.sh [build-dir]    (default: build)
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
bundle="$build/Nordavel_artefacts/Release/VST3/NORDAVEL.vst3"
host="$build/tools/nordavel-host/nordavel-host_artefacts/Release/nordavel-host"

if [ ! -d "$bundle" ] || [ ! -x "$host" ]; then
    echo "demo: build the module and the host first:" >&2
    echo "  cmake --build $build --target Nordavel_VST3 nordavel-host" >&2
    exit 1
fi

# Install: a copy of the bundle, replacing an earlier one.
vst3_dir="$HOME/.vst3"
installed="$vst3_dir/NORDAVEL.vst3"
mkdir -p "$vst3_dir"
rm -rf "$installed"
cp -R "$bundle" "$installed"
echo "== NORDAVEL installed at $installed"
"$host" describe "$installed" | grep -E '^(plugin\.(name|vendor|version|category)|class_id\.)'

out_dir="$build/demo"
mkdir -p "$out_dir"

echo
echo "== Demo tone: 1 kHz sine at -18 dBFS (0 VU), 3 s, 48 kHz stereo, TRIM +6 dB"
"$host" render "$installed" --set trim=6 \
    --input-out "$out_dir/demo-tone.wav" --out "$out_dir/demo-tone-trim6.wav" \
    | grep -E '^(set\.|level\.|peak\.|file\.)'

echo
echo "== Same tone with PHASE on (polarity inverted; levels unchanged)"
"$host" render "$installed" --set phase=1 --out "$out_dir/demo-tone-phase.wav" \
    | grep -E '^(set\.|level\.)'

# LEARN needs an X server for the plug-in's window.
xvfb_pid=""
cleanup() { if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2> /dev/null || true; fi; }
trap cleanup EXIT

if [ -z "${DISPLAY:-}" ] && command -v Xvfb > /dev/null; then
    . "$(dirname "$0")/private-xvfb.sh"
    start_private_xvfb "$out_dir"
fi

echo
echo "== LEARN: a 1 kHz sine at -24 dBFS (-6 VU) while the transport plays; LEARN pressed twice,"
echo "   then the tone again through the learned trim"
if [ -z "${DISPLAY:-}" ]; then
    echo "LEARN skipped: no X display and no Xvfb"
elif learn_output="$("$host" learn "$installed" --level -24 --seconds 3 --replay \
        --expect learnStatusLine1=LOCKED --expect "learnStatusLine2=-6.0 VU" 2> /dev/null)"; then
    echo "$learn_output" | grep -E '^(learn\.|label\.|level\.input|replay\.)' | grep -v 'mismatched_pixels'
else
    reason="$(echo "$learn_output" | sed -n 's/^error: //p' | head -n 1)"
    echo "LEARN skipped: ${reason:-nordavel-host learn did not succeed}"
fi
