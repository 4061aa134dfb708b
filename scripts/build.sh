#!/usr/bin/env bash
# Cross-builds both programs and the tests (Release), for each Windows architecture
# named (default: both), each into a folder of its own:
#   scripts/build.sh [i686] [x86_64]   ->  build/i686, build/x86_64 (or under $BUILD_DIR)
# i686 is the 32-bit build that we ship; x86_64 is the same code for 64-bit Windows.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build_root=${BUILD_DIR:-$root/build}
archs=("$@")
[ ${#archs[@]} -gt 0 ] || archs=(i686 x86_64)
for arch in "${archs[@]}"; do
    toolchain="$root/cmake/mingw-$arch.cmake"
    [ -f "$toolchain" ] || { echo "unknown architecture $arch (no $toolchain)" >&2; exit 2; }
    build="$build_root/$arch"
    if [ ! -f "$build/CMakeCache.txt" ]; then
        cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release
    fi
    echo "== building $arch in $build"
    cmake --build "$build" -j"$(nproc)"
done
