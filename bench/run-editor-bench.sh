#!/usr/bin/env bash
# Runs the editor benchmark under Wine in a private environment of its own (prefix, Xvfb,
# wineserver), which it removes at the end. Builds first.
#   bench/run-editor-bench.sh [--rows 100,1000,5000] [--runs 3] [--editor PATH]
# It prints min / median / max of each step and the cost of a row, next to the yardstick.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
BUILD_DIR=$build "$root/scripts/build.sh" >/dev/null
state=$build/bench-wine
env=$root/tests/wine/wine-env.sh
trap '"$env" teardown "$state"' EXIT
"$env" setup "$state"
editor=$build/editor/vlmedit.exe
"$env" run "$state" wine "$build/bench/editor_bench.exe" --editor "$editor" "$@"
