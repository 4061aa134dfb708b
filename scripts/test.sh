#!/usr/bin/env bash
# Sets everything up and runs all tests: unit tests and end-to-end tests under Wine,
# in a private Wine prefix on a private X display that the run makes and removes.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
cd "${BUILD_DIR:-$root/build}"
ctest --output-on-failure -j"${TEST_JOBS:-4}" "$@"
