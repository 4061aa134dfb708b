#!/usr/bin/env bash
# Private Wine environment of one test run: its own prefix (win32 or win64), its own Xvfb
# on a free display and a persistent wineserver. Stops exactly what it started.
#   wine-env.sh setup STATE_DIR [win32|win64]  make the prefix, start Xvfb and wineserver
#   wine-env.sh teardown STATE_DIR             stop them and remove the prefix
#   wine-env.sh run STATE_DIR CMD...           run CMD inside the environment; a CMD of
#                                              "wine" or "wineserver" is the prefix's own
# The loader and the server of the prefix's architecture are called directly: Debian's
# "wine" wrapper picks the 32-bit loader whenever it is installed, runnable or not.
set -u
cmd=${1:?usage: wine-env.sh setup|teardown|run STATE_DIR [ARCH | CMD...]}
state=${2:?state folder missing}
shift 2
here=$(cd "$(dirname "$0")" && pwd)
. "$here/wine-tools.sh"

common_env() {
    export WINEPREFIX="$state/prefix" WINEARCH=$1 WINEDEBUG=-all
    wine_tools_for "$1" || return 1
    # Never try to fetch or install Wine's .NET and HTML engines.
    export WINEDLLOVERRIDES="mscoree,mshtml="
    # The Western European code page, whatever the machine's locale.
    export LC_ALL=C.UTF-8 LANG=C.UTF-8
}

teardown() {
    local arch=win32
    [ -s "$state/arch" ] && arch=$(cat "$state/arch")
    common_env "$arch" || return 1
    if [ -d "$WINEPREFIX" ]; then
        "$WINESERVER" -k 2>/dev/null
        "$WINESERVER" -w 2>/dev/null
    fi
    if [ -s "$state/xvfb.pid" ]; then
        pid=$(cat "$state/xvfb.pid")
        # Only the Xvfb this environment started, and only while it still is one.
        if [ "$(cat /proc/$pid/comm 2>/dev/null)" = Xvfb ]; then
            kill "$pid" 2>/dev/null
            for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
        fi
    fi
    rm -rf "$state/prefix" "$state/xvfb.pid" "$state/display" "$state/env.sh" "$state/arch" "$state/bin"
}

setup() {
    local arch=${1:-win32}
    teardown            # what an interrupted earlier run may have left
    mkdir -p "$state"
    common_env "$arch" || return 1
    echo "$arch" >"$state/arch"
    # "wine" and "wineserver" on the search path are this prefix's, for the tests' helpers.
    mkdir -p "$state/bin"
    ln -sf "$WINELOADER" "$state/bin/wine"
    ln -sf "$WINESERVER" "$state/bin/wineserver"
    # -displayfd picks a free display and writes its number.
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$state/display" </dev/null >/dev/null 2>&1 &
    echo $! >"$state/xvfb.pid"
    for _ in $(seq 100); do [ -s "$state/display" ] && break; sleep 0.05; done
    [ -s "$state/display" ] || { echo "Xvfb did not start" >&2; return 1; }
    export DISPLAY=":$(head -n1 "$state/display")"
    mkdir -p "$WINEPREFIX"
    wine_prefix_fonts
    # Daemons keep no descriptor of ours open: ctest waits for its pipes to close.
    "$WINESERVER" -p </dev/null >/dev/null 2>&1
    "$WINELOADER" wineboot -i </dev/null >/dev/null 2>&1 || { echo "wineboot failed ($WINELOADER)" >&2; return 1; }
    wine_prefix_settings || return 1
    cat >"$state/env.sh" <<ENV
export WINEPREFIX='$WINEPREFIX' WINEARCH=$arch WINEDEBUG=-all WINEDLLOVERRIDES='$WINEDLLOVERRIDES'
export WINELOADER='$WINELOADER' WINESERVER='$WINESERVER' PATH='$state/bin':"\$PATH"
export LC_ALL=C.UTF-8 LANG=C.UTF-8 DISPLAY='$DISPLAY'
ENV
}

case "$cmd" in
    setup) setup "$@" ;;
    teardown) teardown ;;
    run)
        [ -f "$state/env.sh" ] || { echo "no Wine test environment in $state (run setup first)" >&2; exit 1; }
        . "$state/env.sh"
        [ "${1:-}" = wine ] || exec "$@"
        # Under heavy load Wine's loader now and then loses a new process before it has run
        # any of its code; start.exe then reports "ShellExecuteEx failed: Internal error."
        # Such a program never ran, so it is started again, up to three times in all.
        errors=$(mktemp)
        for attempt in 1 2 3; do
            # stdout goes straight on; stderr also through tee into $errors.
            { "$@" 2>&1 1>&3 3>&- | tee "$errors" >&2; } 3>&1
            rc=${PIPESTATUS[0]}
            grep -q "ShellExecuteEx failed: Internal error" "$errors" || break
            echo "wine-env.sh: the program was lost before it started (attempt $attempt)" >&2
        done
        rm -f "$errors"
        exit $rc
        ;;
    *) echo "unknown command $cmd" >&2; exit 2 ;;
esac
