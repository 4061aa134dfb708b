#!/usr/bin/env bash
# Installs what the builds and the tests need, on Debian, as root (or through sudo).
# Does nothing when everything is there already.
#   always: cmake, the x86_64 and i686 mingw-w64 compilers (both builds are compiled
#           everywhere), 64-bit Wine, Xvfb, the GoogleTest sources, Node.js, Wine's fonts
#   only where the host runs 32-bit code: the i386 architecture and 32-bit Wine
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)

need_packages=()
have() { command -v "$1" >/dev/null 2>&1; }
check() { have "$1" || need_packages+=("$2"); }
check_file() { [ -e "$1" ] || need_packages+=("$2"); }

check cmake cmake
check make make
check i686-w64-mingw32-g++-posix g++-mingw-w64-i686-posix
check i686-w64-mingw32-gcc-posix gcc-mingw-w64-i686-posix
check x86_64-w64-mingw32-g++-posix g++-mingw-w64-x86-64-posix
check x86_64-w64-mingw32-gcc-posix gcc-mingw-w64-x86-64-posix
check i686-w64-mingw32-widl mingw-w64-tools
check Xvfb xvfb
check xauth xauth
check node nodejs
check_file /usr/lib/wine/wine64 wine64
check_file /usr/lib/wine/wineserver64 wine64
check_file /usr/share/wine/fonts/ms_sans_serif.ttf fonts-wine
check_file /usr/src/googletest/CMakeLists.txt googletest
runs_32bit=false
if "$root/scripts/host-arch.sh" can-run-32bit >/dev/null; then
    runs_32bit=true
    check_file /usr/lib/wine/wine wine32:i386
    check_file /usr/lib/wine/wineserver32 wine32:i386
fi

[ ${#need_packages[@]} -eq 0 ] && exit 0

sudo=
[ "$(id -u)" -eq 0 ] || sudo=sudo
# Each package once, in the order found.
mapfile -t need_packages < <(printf '%s\n' "${need_packages[@]}" | awk '!seen[$0]++')
echo "Installing: ${need_packages[*]}"
if $runs_32bit && ! dpkg --print-foreign-architectures | grep -qx i386; then
    $sudo dpkg --add-architecture i386
fi
$sudo apt-get update -q
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${need_packages[@]}"
