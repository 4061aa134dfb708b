#!/usr/bin/env bash
# Sets everything up and runs the menu editor under Wine on the current display.
# Uses a Wine prefix of its own (32-bit), so the user's own prefix stays untouched.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
if [ -z "${DISPLAY:-}" ]; then
    echo "No display: set DISPLAY to an X display to run the editor." >&2
    exit 1
fi
export WINEPREFIX=${VELLUMARK_WINEPREFIX:-$HOME/.local/share/vellumark/wine}
export WINEARCH=win32 WINEDLLOVERRIDES="mscoree,mshtml=" WINEDEBUG=${WINEDEBUG:--all}
mkdir -p "$WINEPREFIX"
[ -f "$WINEPREFIX/system.reg" ] || wineboot -i
cd "${BUILD_DIR:-$root/build}/editor"
exec wine vlmedit.exe "$@"
