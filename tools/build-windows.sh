#!/usr/bin/env bash
# Cross-builds the 64-bit Windows module and the test host with Debian 12's
# mingw-w64 and JUCE 7.0.5 (JUCE 8 refuses mingw). libpng and libjpeg-turbo
# are built static from Debian 12's source packages into a prefix kept in the
# build directory, so a second run only rebuilds the project.
# Leaves <build>/NORDAVEL.vst3 (Contents/x86_64-win/NORDAVEL.vst3, stripped),
# <build>/NORDAVEL-<version>-win64-vst3.zip and <build>/nordavel-host.exe.
# Usage: tools/build-windows.sh [build dir]   (default: build-windows)
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(mkdir -p "${1:-$root/build-windows}" && cd "${1:-$root/build-windows}" && pwd)"
jobs="${NORDAVEL_JOBS:-$(nproc)}"
mingw=x86_64-w64-mingw32
toolchain="$root/tools/windows/mingw-w64-x86_64.cmake"

packages=(
    cmake ninja-build dpkg-dev zip debian-archive-keyring
    g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 libz-mingw-w64-dev
    juce-modules-source googletest
)
"$root/tools/install-deps.sh" "${packages[@]}"

# --- libpng and libjpeg-turbo, static, from Debian 12's source packages -----
deps="$build/deps"
prefix="$deps/prefix"
stamp="$prefix/.built-from"
wanted_deps="libpng1.6/bookworm libjpeg-turbo/bookworm $(sha1sum "$toolchain" | cut -c1-12)"

if [ "$(cat "$stamp" 2>/dev/null)" != "$wanted_deps" ]; then
    rm -rf "$prefix" "$deps/src" "$deps/build"
    "$root/tools/fetch-source-packages.sh" "$deps/src" bookworm libpng1.6 libjpeg-turbo

    common=(-G Ninja -DCMAKE_BUILD_TYPE=Release "-DCMAKE_TOOLCHAIN_FILE=$toolchain"
            "-DCMAKE_INSTALL_PREFIX=$prefix" -DCMAKE_POSITION_INDEPENDENT_CODE=ON)
    zlib=("-DZLIB_LIBRARY=/usr/$mingw/lib/libz.a" "-DZLIB_INCLUDE_DIR=/usr/$mingw/include")

    cmake -S "$deps/src/libpng1.6" -B "$deps/build/png" "${common[@]}" "${zlib[@]}" \
        -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF > /dev/null
    cmake --build "$deps/build/png" --parallel "$jobs" --target install > /dev/null

    cmake -S "$deps/src/libjpeg-turbo" -B "$deps/build/jpeg" "${common[@]}" \
        -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_SIMD=OFF > /dev/null
    cmake --build "$deps/build/jpeg" --parallel "$jobs" --target install > /dev/null

    # JUCE's loader defines JPEG_INTERNALS, which pulls in jpegint.h.
    cp "$deps/src/libjpeg-turbo/jpegint.h" "$prefix/include/"
    # The Windows jconfig.h leaves out its boolean when rpcndr.h came first;
    # JUCE includes jpeglib.h inside a namespace of its own, where the
    # type must then be declared all the same.
    sed -i 's|^#ifndef __RPCNDR_H__.*|#if 1|' "$prefix/include/jconfig.h"
    echo "$wanted_deps" > "$stamp"
fi

# --- the module and the test host --------------------------------------------
launcher=()
if command -v ccache > /dev/null && [ -n "${CCACHE_DIR:-}" ]; then
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

cmake -S "$root" -B "$build/cmake" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    "-DCMAKE_TOOLCHAIN_FILE=$toolchain" \
    "-DJUCE_DIR=/usr/lib/x86_64-linux-gnu/cmake/JUCE-7.0.5" \
    "-DNORDAVEL_WINDOWS_DEPS=$prefix" \
    -DNORDAVEL_BUILD_BENCHMARKS=OFF -DNORDAVEL_BUILD_TOOLS=ON -DNORDAVEL_BUILD_TESTS=ON \
    "${launcher[@]}" ${NORDAVEL_EXTRA_CMAKE_ARGS:-} > /dev/null
cmake --build "$build/cmake" --parallel "$jobs" --target Nordavel_VST3 nordavel-host

# Named with the module's product version, as its version resource gives it.
version="$(sed -n 's/.*"ProductVersion", *"\([0-9.]*\)".*/\1/p' "$root/tools/windows/version.rc")"
bundle="$build/NORDAVEL.vst3"
rm -rf "$bundle" "$build"/NORDAVEL-*-win64-vst3.zip
cp -r "$build/cmake/Nordavel_artefacts/Release/VST3/NORDAVEL.vst3" "$bundle"
cp "$build/cmake/tools/nordavel-host/nordavel-host_artefacts/Release/nordavel-host.exe" "$build/nordavel-host.exe"
zip="$build/NORDAVEL-$version-win64-vst3.zip"
(cd "$build" && zip -qr -X "$zip" NORDAVEL.vst3)

echo "bundle: $bundle"
echo "zip: $zip"
echo "host: $build/nordavel-host.exe"
