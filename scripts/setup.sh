#!/usr/bin/env bash
# Installs what the build and the tests need, on Debian, as root (or through sudo).
# Does nothing when everything is there already.
set -eu

need_packages=()
have() { command -v "$1" >/dev/null 2>&1; }
check() { have "$1" || need_packages+=("$2"); }

check cmake cmake
check make make
check i686-w64-mingw32-g++-posix g++-mingw-w64-i686-posix
check i686-w64-mingw32-gcc-posix gcc-mingw-w64-i686-posix
check i686-w64-mingw32-widl mingw-w64-tools
check wine wine
check Xvfb xvfb
check node nodejs
[ -f /usr/src/googletest/CMakeLists.txt ] || need_packages+=(googletest)
# The 32-bit Wine loader comes with wine32 from the i386 architecture.
[ -d /usr/lib/i386-linux-gnu/wine ] || need_packages+=(wine32:i386)

[ ${#need_packages[@]} -eq 0 ] && exit 0

sudo=
[ "$(id -u)" -eq 0 ] || sudo=sudo
echo "Installing: ${need_packages[*]}"
if ! dpkg --print-foreign-architectures | grep -qx i386; then
    $sudo dpkg --add-architecture i386
fi
$sudo apt-get update -q
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends \
    "${need_packages[@]}" xauth fonts-wine
