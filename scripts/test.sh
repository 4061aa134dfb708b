#!/usr/bin/env bash
# Sets everything up and runs all tests: unit tests and end-to-end tests under Wine, each
# in a private Wine prefix on a private X display that the run makes and removes.
# Both builds are always compiled. The 64-bit build (x86_64) is tested on every host,
# under 64-bit Wine; the 32-bit build that we ship (i686) is tested too wherever the
# host runs 32-bit code, under 32-bit Wine. Extra arguments go to ctest.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build_root=${BUILD_DIR:-$root/build}
"$root/scripts/setup.sh"
"$root/scripts/build.sh" i686 x86_64

tested=()
failed=()
skipped=
if why=$("$root/scripts/host-arch.sh" can-run-32bit); then
    archs=(x86_64 i686)
else
    archs=(x86_64)
    skipped="i686 (32-bit) not tested: $why"
fi
for arch in "${archs[@]}"; do
    echo "== testing the $arch build"
    if (cd "$build_root/$arch" && ctest --output-on-failure -j"${TEST_JOBS:-4}" "$@"); then
        tested+=("$arch passed")
    else
        failed+=("$arch")
        tested+=("$arch FAILED")
    fi
done

echo "== builds tested: ${tested[*]}"
[ -z "$skipped" ] || echo "== $skipped"
[ ${#failed[@]} -eq 0 ]
