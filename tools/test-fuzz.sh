#!/usr/bin/env bash
# Builds the libFuzzer targets (saved state, audio callback) with clang under
# AddressSanitizer and UBSan, replays the whole regression corpus through both,
# then fuzzes each for a short run with a fixed seed. Any finding fails the run;
# its input is left in the build directory as crash-*, leak-*, timeout-* or oom-*.
# Usage: tools/test-fuzz.sh [build-dir]   (default: build-fuzz)
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build-fuzz}"
jobs="$(nproc)"
corpus="$root/tests/fuzz/corpus"

# Fixed runs, so every test run fuzzes the same inputs; the time cap only
# guards a slow machine.
state_runs=40000
process_runs=12000
max_seconds=90

"$root/tools/install-deps.sh" clang-14 libclang-rt-14-dev

launcher=()
if command -v ccache > /dev/null; then
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

cmake -S "$root/tests/fuzz" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 "${launcher[@]}"
cmake --build "$build" --parallel "$jobs"

export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
common=(-timeout=10 -rss_limit_mb=2048 -print_final_stats=1)

# Every corpus file through both targets: a target takes any bytes.
mapfile -t inputs < <(find "$corpus" -type f | sort)
for target in state process; do
    echo "== replaying ${#inputs[@]} inputs through nordavel_fuzz_$target"
    (cd "$build" && "./nordavel_fuzz_$target" "${common[@]}" "${inputs[@]}" > "replay-$target.log" 2>&1) \
        || { tail -n 60 "$build/replay-$target.log"; exit 1; }
done

# Short runs, both at once; new inputs go to a scratch copy, never into the repository.
pids=()
for target in state process; do
    scratch="$build/scratch-corpus-$target"
    rm -rf "$scratch" "$build"/crash-* "$build"/leak-* "$build"/timeout-* "$build"/oom-*
    mkdir -p "$scratch"
    runs_var="${target}_runs"
    extra=()
    [ "$target" = state ] && extra=(-dict="$root/tests/fuzz/state.dict")
    (cd "$build" && "./nordavel_fuzz_$target" "${common[@]}" "${extra[@]}" -seed=1 -max_len=4096 \
        -runs="${!runs_var}" -max_total_time="$max_seconds" -artifact_prefix="$build/" \
        "$scratch" "$corpus/$target" > "fuzz-$target.log" 2>&1) &
    pids+=($!)
done

status=0
for i in "${!pids[@]}"; do
    target=$([ "$i" -eq 0 ] && echo state || echo process)
    if wait "${pids[$i]}"; then
        grep -E '^stat::number_of_executed_units' "$build/fuzz-$target.log" | sed "s/^/$target: /" || true
    else
        echo "== nordavel_fuzz_$target found something:"
        tail -n 60 "$build/fuzz-$target.log"
        status=1
    fi
done

exit $status
