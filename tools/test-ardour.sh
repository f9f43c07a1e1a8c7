#!/usr/bin/env bash
# Checks a built NORDAVEL.vst3 in a real host: Ardour 7, driven headless by its
# Lua session tool ardour7-lua with the Dummy audio backend.
#   1. Ardour's VST3 scanner indexes the bundle and Ardour lists it; it is
#      inserted on a stereo track.
#   2. TRIM set to -6 dB through Ardour's parameter lowers a rendered test tone
#      by 6 dB (+-0.05 dB); PHASE inverts it sample by sample.
#   3. The saved session holds the plug-in's chunk intact; reopened in a new
#      Ardour process, it brings TRIM and PHASE back, they act on the tone, and
#      the plug-in saves the same chunk again.
# Ardour sees only this bundle, through a private HOME and XDG directories; the
# plug-in gets a private Xvfb. Nothing is left running afterwards.
# Usage: tools/test-ardour.sh <path to NORDAVEL.vst3>
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
if [ $# -ne 1 ] || [ ! -d "$1" ]; then
    echo "usage: $0 <path to NORDAVEL.vst3 bundle>" >&2
    exit 2
fi
bundle="$(cd "$1" && pwd)"
if [ ! -f "$bundle/Contents/x86_64-linux/NORDAVEL.so" ]; then
    echo "test-ardour: $bundle holds no Contents/x86_64-linux/NORDAVEL.so" >&2
    exit 2
fi

started=$(date +%s.%N)
elapsed() { echo "$(date +%s.%N) $started" | awk '{ printf "%.1f", $1 - $2 }'; }

# Ardour and Xvfb, installed on a clean machine without asking.
missing=()
command -v ardour7-lua > /dev/null || missing+=(ardour)
command -v Xvfb > /dev/null || missing+=(xvfb)
if [ ${#missing[@]} -gt 0 ]; then
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    echo "test-ardour: installing ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    $sudo apt-get update -qq < /dev/null
    $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" < /dev/null
fi
scanner="$(dpkg -L ardour | grep '/ardour-vst3-scanner$' | head -n 1)"
if [ ! -x "$scanner" ]; then
    echo "test-ardour: FAILED: Ardour's VST3 scanner is not installed" >&2
    exit 1
fi
lib_dir="$(dirname "$scanner")"

work="$(mktemp -d "${TMPDIR:-/tmp}/nordavel-ardour.XXXXXX")"
xvfb_pid=""
child_pid=""
cleanup() {
    local rc=$?
    local pid
    for pid in $child_pid $xvfb_pid; do
        kill "$pid" 2> /dev/null || true
        wait "$pid" 2> /dev/null || true
    done
    if [ $rc -eq 0 ]; then
        rm -rf "$work"
    else
        echo "test-ardour: the session and logs are kept in $work" >&2
    fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# A private home: Ardour's configuration, plug-in cache and scripts live here,
# and its VST3 search path holds a copy of this bundle alone.
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache" XDG_DATA_HOME="$work/data"
mkdir -p "$HOME" "$XDG_CONFIG_HOME/ardour7/scripts" "$XDG_CACHE_HOME" "$XDG_DATA_HOME" "$work/vst3"
cp -R "$bundle" "$work/vst3/NORDAVEL.vst3"
# Ardour takes its cache entry as current only when the module's mtime is an
# earlier second than the entry's; a module built in the second of the scan
# would be skipped. The copy is dated back a minute.
touch -d "@$(( $(date +%s) - 60 ))" "$work/vst3/NORDAVEL.vst3/Contents/x86_64-linux/NORDAVEL.so"
cp "$here/ardour/test-tone.lua" "$XDG_CONFIG_HOME/ardour7/scripts/"

# The plug-in's framework opens an X display when it loads: give it a private
# server on a free display number, never a display nobody gave.
. "$here/private-xvfb.sh"
if ! start_private_xvfb "$work" 800x600x24; then
    echo "test-ardour: FAILED: no X server" >&2
    exit 1
fi

# Runs a command under a time limit in the background, so that a signal to this
# script reaches the trap at once and the trap can end the command.
run_limited() { # seconds, log, command...
    local limit="$1" log="$2"
    shift 2
    timeout -k 5 "$limit" "$@" < /dev/null > "$log" 2>&1 &
    child_pid=$!
    local rc=0
    wait "$child_pid" || rc=$?
    child_pid=""
    return $rc
}

fail_with_log() {
    echo "test-ardour: FAILED: $1" >&2
    sed 's/^/    /' "$2" >&2
    exit 1
}

session="$work/session"
echo "== Ardour $(ardour7-lua --version 2>/dev/null | head -n 1 | awk '{ print $NF }') with $bundle"

# Headless, Ardour only reads its plug-in cache and never scans; its scanner
# (the one the GUI runs) writes the cache entry.
if ! run_limited 60 "$work/scan.log" env LD_LIBRARY_PATH="$lib_dir" "$scanner" -f "$work/vst3/NORDAVEL.vst3" \
        || ! grep -q 'Found Plugin: NORDAVEL$' "$work/scan.log"; then
    fail_with_log "Ardour's VST3 scanner did not index NORDAVEL" "$work/scan.log"
fi
sed -n 's/.*<VST3Info .*\( version="[^"]*"\).*\( sdk-version="[^"]*"\).*/     (scanned:\1\2)/p' \
    "$XDG_CACHE_HOME"/ardour7/vst/*.v3i

run_lua() { # step name, arguments...
    local step="$1" log="$work/$1.log"
    shift
    local t0
    t0=$(date +%s.%N)
    if ! run_limited 120 "$log" ardour7-lua "$here/ardour/session.lua" "$@"; then
        local reason
        reason="$(sed -n "s/^FAIL: //p" "$log" | head -n 1)"
        fail_with_log "${reason:-ardour7-lua did not finish the step $step (it exited with an error or crashed)}" "$log"
    fi
    grep -q '^done ' "$log" || fail_with_log "ardour7-lua ended the step $step early" "$log"
    grep '^ok ' "$log"
    echo "$(date +%s.%N) $t0" | awk -v what="$step" '{ printf "     (%s: %.1f s)\n", what, $1 - $2 }'
}

run_lua create create "$work/vst3" "$session"
run_lua reopen reopen "$work/vst3" "$session" nordavel
echo "== Ardour checks passed in $(elapsed) s"
