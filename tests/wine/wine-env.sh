#!/usr/bin/env bash
# Private Wine environment of one test run: its own 32-bit prefix, its own Xvfb on a
# free display and a persistent wineserver. Stops exactly what it started.
#   wine-env.sh setup STATE_DIR      make the prefix, start Xvfb and wineserver
#   wine-env.sh teardown STATE_DIR   stop them and remove the prefix
#   wine-env.sh run STATE_DIR CMD... run CMD inside the environment
set -u
cmd=${1:?usage: wine-env.sh setup|teardown|run STATE_DIR [CMD...]}
state=${2:?state folder missing}
shift 2

common_env() {
    export WINEPREFIX="$state/prefix" WINEARCH=win32 WINEDEBUG=-all
    # Never try to fetch or install Wine's .NET and HTML engines.
    export WINEDLLOVERRIDES="mscoree,mshtml="
    # The Western European code page, whatever the machine's locale.
    export LC_ALL=C.UTF-8 LANG=C.UTF-8
}

teardown() {
    common_env
    if [ -d "$WINEPREFIX" ]; then
        wineserver -k 2>/dev/null
        wineserver -w 2>/dev/null
    fi
    if [ -s "$state/xvfb.pid" ]; then
        pid=$(cat "$state/xvfb.pid")
        # Only the Xvfb this environment started, and only while it still is one.
        if [ "$(cat /proc/$pid/comm 2>/dev/null)" = Xvfb ]; then
            kill "$pid" 2>/dev/null
            for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
        fi
    fi
    rm -rf "$state/prefix" "$state/xvfb.pid" "$state/display" "$state/env.sh"
}

setup() {
    teardown            # what an interrupted earlier run may have left
    mkdir -p "$state"
    common_env
    # -displayfd picks a free display and writes its number.
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$state/display" </dev/null >/dev/null 2>&1 &
    echo $! >"$state/xvfb.pid"
    for _ in $(seq 100); do [ -s "$state/display" ] && break; sleep 0.05; done
    [ -s "$state/display" ] || { echo "Xvfb did not start" >&2; return 1; }
    export DISPLAY=":$(head -n1 "$state/display")"
    mkdir -p "$WINEPREFIX"
    # Daemons keep no descriptor of ours open: ctest waits for its pipes to close.
    wineserver -p </dev/null >/dev/null 2>&1
    wineboot -i </dev/null >/dev/null 2>&1 || { echo "wineboot failed" >&2; return 1; }
    # Without a window manager Wine stalls 2 s on each hidden top-level window unless
    # it manages the windows itself.
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f </dev/null >/dev/null 2>&1
    cat >"$state/env.sh" <<ENV
export WINEPREFIX='$WINEPREFIX' WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES='$WINEDLLOVERRIDES'
export LC_ALL=C.UTF-8 LANG=C.UTF-8 DISPLAY='$DISPLAY'
ENV
}

case "$cmd" in
    setup) setup ;;
    teardown) teardown ;;
    run)
        [ -f "$state/env.sh" ] || { echo "no Wine test environment in $state (run setup first)" >&2; exit 1; }
        . "$state/env.sh"
        exec "$@"
        ;;
    *) echo "unknown command $cmd" >&2; exit 2 ;;
esac
