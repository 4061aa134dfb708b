#!/usr/bin/env bash
# Sets everything up and runs the menu editor under Wine on the current display: the
# 32-bit build that we ship where this host runs 32-bit code, else the 64-bit build.
# Uses a Wine prefix of its own (of the build's architecture), so the user's own prefix
# stays untouched.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
if "$root/scripts/host-arch.sh" can-run-32bit >/dev/null; then
    arch=i686 winearch=win32
else
    arch=x86_64 winearch=win64
fi
"$root/scripts/build.sh" "$arch"
if [ -z "${DISPLAY:-}" ]; then
    echo "No display: set DISPLAY to an X display to run the editor." >&2
    exit 1
fi
. "$root/tests/wine/wine-tools.sh"
wine_tools_for "$winearch"
export WINEPREFIX=${VELLUMARK_WINEPREFIX:-$HOME/.local/share/vellumark/wine-$winearch}
export WINEARCH=$winearch WINEDLLOVERRIDES="mscoree,mshtml=" WINEDEBUG=${WINEDEBUG:--all}
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    mkdir -p "$WINEPREFIX"
    wine_prefix_fonts
    "$WINELOADER" wineboot -i
fi
cd "${BUILD_DIR:-$root/build}/$arch/editor"
exec "$WINELOADER" vlmedit.exe "$@"
