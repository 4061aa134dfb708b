#!/usr/bin/env bash
# Sets everything up and runs the menu editor under Wine on the current display: the
# 32-bit build that we ship where this host runs 32-bit code, else the 64-bit build.
# Uses a Wine prefix of its own (of the build's architecture), so the user's own prefix
# stays untouched.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
. "$root/tests/wine/wine-tools.sh"
wine_build_for_host "$root"
"$root/scripts/build.sh" "$arch"
if [ -z "${DISPLAY:-}" ]; then
    echo "No display: set DISPLAY to an X display to run the editor." >&2
    exit 1
fi
wine_own_prefix "${VELLUMARK_WINEPREFIX:-$HOME/.local/share/vellumark/wine-$winearch}"
cd "${BUILD_DIR:-$root/build}/$arch/editor"
exec "$WINELOADER" vlmedit.exe "$@"
