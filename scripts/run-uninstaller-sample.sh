#!/usr/bin/env bash
# Shows the uninstaller at work: installs a small sample product into a Wine prefix of its
# own and starts its Uninstall.exe on the current display. The 32-bit build that we ship
# where this host runs 32-bit code, else the 64-bit build.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
. "$root/tests/wine/wine-tools.sh"
wine_build_for_host "$root"
"$root/scripts/build.sh" "$arch"
if [ -z "${DISPLAY:-}" ]; then
    echo "No display: set DISPLAY to an X display to see the uninstaller." >&2
    exit 1
fi
wine_own_prefix "${VELLUMARK_SAMPLE_WINEPREFIX:-$HOME/.local/share/vellumark/uninstaller-sample-$winearch}"
build=${BUILD_DIR:-$root/build}/$arch
cd "$build/tests/unins_undo"
sample='C:\Vellumark Sample'
uninstaller=$("$WINELOADER" undo_sample_install.exe "$sample" "$("$WINELOADER" winepath -w "$build/uninstaller/Uninstall.exe")" | tr -d '\r')
echo "Sample product installed in $sample; starting $uninstaller"
"$WINELOADER" "$uninstaller"
folder=$("$WINELOADER" winepath -u "$sample" | tr -d '\r')
# The uninstaller's batch file removes it and its folder at idle priority after its end.
for _ in $(seq 100); do
    [ -e "$folder/Sample Product" ] || break
    sleep 0.2
done
echo "What is left of the sample in $folder (the INI file, the other shortcut, the file"
echo "that is not the product's, the stand-ins' records and the shared files kept):"
(cd "$folder" && find . -type f | sort)
