#!/usr/bin/env bash
# Builds the Windows module with tools/build-windows.sh and tests it under
# wine: the module's exports, imports and version resource; the module tests
# through nordavel-host.exe (identity, renders, state, a whole learn in the
# window, the help in English and in Japanese), among them a render that must
# be bit-identical to this machine's Linux build; and the engine and loudness
# unit tests cross-built as Windows programs (the libebur128 oracle tests
# stay Linux-only: Debian has no Windows build of libebur128).
# Usage: tools/test-windows.sh [windows build dir] [linux build dir]
#        (defaults: build-windows, build)
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(mkdir -p "${1:-$root/build-windows}" && cd "${1:-$root/build-windows}" && pwd)"
linux_build="${2:-$root/build}"
jobs="${NORDAVEL_JOBS:-$(nproc)}"
wine="${NORDAVEL_WINE:-/usr/lib/wine/wine64}"

packages=(wine64 xvfb xauth locales)
"$root/tools/install-deps.sh" "${packages[@]}"

"$root/tools/build-windows.sh" "$build"
cmake --build "$build/cmake" --parallel "$jobs" --target nordavel_engine_tests nordavel_loudness_tests

# The Linux build that the Windows renders are compared with, and whose
# module tests drive nordavel-host.exe.
if [ ! -f "$linux_build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$linux_build" -G Ninja -DCMAKE_BUILD_TYPE=Release
fi
cmake --build "$linux_build" --parallel "$jobs" --target nordavel_module_tests nordavel-host Nordavel_VST3

failures=0
check() {   # description, then the command
    local what="$1"; shift
    if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; failures=$((failures + 1)); fi
}

# --- the module file ----------------------------------------------------------
module="$build/NORDAVEL.vst3/Contents/x86_64-win/NORDAVEL.vst3"
dump="$(x86_64-w64-mingw32-objdump -p "$module")"
exports="$(echo "$dump" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' | awk '/\[ *[0-9]+\]/ {print $NF}' | sort | tr '\n' ' ')"
imports="$(echo "$dump" | sed -n 's/^\s*DLL Name: //p' | tr 'A-Z' 'a-z' | sort | tr '\n' ' ')"
system_dlls=" advapi32.dll comdlg32.dll dxgi.dll gdi32.dll imm32.dll kernel32.dll msvcrt.dll ole32.dll oleaut32.dll "
system_dlls+="shell32.dll shlwapi.dll user32.dll version.dll wininet.dll winmm.dll ws2_32.dll wsock32.dll "
only_system_dlls() {
    for dll in $imports; do
        case "$system_dlls" in *" $dll "*) ;; *) echo "imports $dll"; return 1 ;; esac
    done
}
check "exports exactly GetPluginFactory, InitDll, ExitDll ($exports)" test "$exports" = "ExitDll GetPluginFactory InitDll "
check "imports only system DLLs ($imports)" only_system_dlls
check "stripped" sh -c "x86_64-w64-mingw32-nm '$module' 2>&1 | grep -q 'no symbols'"
check "zip holds the bundle" sh -c "unzip -l '$build'/NORDAVEL-*-win64-vst3.zip | grep -q ' NORDAVEL.vst3/Contents/x86_64-win/NORDAVEL.vst3\$'"

# --- wine ------------------------------------------------------------------------
export WINEPREFIX="$build/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
stop_wine() { WINEPREFIX="$build/wineprefix" "$(dirname "$wine")/wineserver" -k 2> /dev/null || true; }
if [ -z "${DISPLAY:-}" ]; then
    . "$root/tools/private-xvfb.sh"
    xvfb_pid=""
    trap 'stop_wine; kill $xvfb_pid 2> /dev/null || true' EXIT
    start_private_xvfb "$build"
else
    trap stop_wine EXIT
fi

# The prefix is made on the X server the tests use: wine records the screen
# it finds then (without one, 1024 x 768), and the pointer stays inside it.
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    "$wine" wineboot --init > /dev/null 2>&1
fi

# A Japanese locale of our own: wine takes the display language from it.
if [ ! -d "$build/locale/ja_JP.UTF-8" ]; then
    mkdir -p "$build/locale"
    localedef -i ja_JP -f UTF-8 "$build/locale/ja_JP.UTF-8"
fi

describe="$("$wine" "$build/nordavel-host.exe" describe "Z:${build//\//\\}\\NORDAVEL.vst3" | tr -d '\r')"
version_lines="$(echo "$describe" | grep '^module\.' | tr '\n' ' ')"
check "version resource ($version_lines)" test "$version_lines" = \
    "module.file_version: 0.1.0 module.product_version: 0.1.0 module.fixed_file_version: 0.1.0.0 module.fixed_product_version: 0.0.0.0 "

# --- unit tests ---------------------------------------------------------------
check "engine tests" "$wine" "$build/cmake/tests/nordavel_engine_tests.exe" --gtest_brief=1
check "loudness tests" "$wine" "$build/cmake/tests/nordavel_loudness_tests.exe" --gtest_brief=1

# --- module tests through nordavel-host.exe --------------------------------------
module_tests() {   # environment settings, --, test options
    local settings=()
    while [ "$1" != "--" ]; do settings+=("$1"); shift; done
    shift
    env -u LC_ALL -u LC_MESSAGES -u LANGUAGE \
        NORDAVEL_TEST_HOST_LAUNCHER="$wine" \
        NORDAVEL_TEST_HOST="$build/nordavel-host.exe" \
        NORDAVEL_TEST_BUNDLE="$build/NORDAVEL.vst3" \
        "${settings[@]}" "$linux_build/tests/nordavel_module_tests" --gtest_brief=1 "$@"
}
check "module tests, English" module_tests LANG=C.UTF-8 NORDAVEL_TEST_EXPECTED_LANGUAGE=en --
check "module help, Japanese" module_tests LANG=ja_JP.UTF-8 LOCPATH="$build/locale" NORDAVEL_TEST_EXPECTED_LANGUAGE=ja -- \
    --gtest_filter='ModuleHelp.*'

if [ "$failures" -ne 0 ]; then
    echo "$failures Windows check(s) failed"
    exit 1
fi
echo "Windows: all checks passed"
