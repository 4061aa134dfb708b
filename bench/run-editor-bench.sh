#!/usr/bin/env bash
# Runs the editor benchmark under Wine in a private environment of its own (prefix, Xvfb,
# wineserver), which it removes at the end: the 32-bit build that we ship where this host
# runs 32-bit code, else the 64-bit build, in a prefix of that architecture. Builds first.
#   bench/run-editor-bench.sh [--rows 100,1000,5000] [--runs 3] [--editor PATH]
# It prints min / median / max of each step and the cost of a row, next to the yardstick.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/tests/wine/wine-tools.sh"
wine_build_for_host "$root"
"$root/scripts/build.sh" "$arch" >/dev/null
build=${BUILD_DIR:-$root/build}/$arch
state=$build/bench-wine
env=$root/tests/wine/wine-env.sh
trap '"$env" teardown "$state"' EXIT
"$env" setup "$state" "$winearch"
editor=$build/editor/vlmedit.exe
"$env" run "$state" wine "$build/bench/editor_bench.exe" --editor "$editor" "$@"
