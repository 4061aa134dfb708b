# Sourced by the scripts that start Wine: the loader and server of one prefix
# architecture, and the settings every prefix of ours gets before its programs start.

# wine_tools_for win32|win64: sets WINELOADER and WINESERVER to that architecture's own
# programs; false, with the reason on stderr, when they are not installed.
wine_tools_for() {
    case "$1" in
        win32) WINELOADER=/usr/lib/wine/wine WINESERVER=/usr/lib/wine/wineserver32 ;;
        win64) WINELOADER=/usr/lib/wine/wine64 WINESERVER=/usr/lib/wine/wineserver64 ;;
        *) echo "unknown Wine architecture $1" >&2; return 1 ;;
    esac
    export WINELOADER WINESERVER
    [ -x "$WINELOADER" ] && [ -x "$WINESERVER" ] && return 0
    echo "the Wine loader for $1 is not installed ($WINELOADER, $WINESERVER)" >&2
    return 1
}

# wine_prefix_fonts: Wine's own fonts into the prefix in WINEPREFIX before its first
# program starts (Wine 8 does not load them from /usr/share/wine/fonts), so that
# "MS Sans Serif" is the raster font with Windows' metrics instead of a wider stand-in.
# The font list is read when the prefix's server starts: a server that ran before the
# copy would keep the old list.
wine_prefix_fonts() {
    local fonts="$WINEPREFIX/drive_c/windows/Fonts"
    mkdir -p "$fonts"
    [ -d /usr/share/wine/fonts ] && cp -n /usr/share/wine/fonts/* "$fonts/" 2>/dev/null
    return 0
}

# wine_prefix_settings: for the prefix in WINEPREFIX, made by WINELOADER. Without a window
# manager Wine stalls 2 s on each hidden top-level window unless it manages the windows
# itself.
wine_prefix_settings() {
    "$WINELOADER" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f </dev/null >/dev/null 2>&1
}

# wine_build_for_host ROOT: sets `arch` and `winearch` to the build that runs best here:
# the 32-bit one that we ship where this host runs 32-bit code, else the 64-bit one.
wine_build_for_host() {
    if "$1/scripts/host-arch.sh" can-run-32bit >/dev/null; then
        arch=i686 winearch=win32
    else
        arch=x86_64 winearch=win64
    fi
}

# wine_own_prefix PATH: makes PATH the Wine prefix of the programs started from here on
# (of the architecture in `winearch`), created with Wine's fonts when it does not exist.
wine_own_prefix() {
    wine_tools_for "$winearch" || return 1
    export WINEPREFIX=$1 WINEARCH=$winearch WINEDLLOVERRIDES="mscoree,mshtml=" WINEDEBUG=${WINEDEBUG:--all}
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        mkdir -p "$WINEPREFIX"
        wine_prefix_fonts
        "$WINELOADER" wineboot -i
    fi
}
