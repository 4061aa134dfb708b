#!/usr/bin/env bash
# What this host can run, found by trying rather than guessed from names.
#   host-arch.sh can-run-32bit   exit 0 when the kernel runs 32-bit x86 programs;
#                                otherwise exit 1 and say why on standard output
#   host-arch.sh builds          the Windows builds to test here: x86_64, and i686 too
#                                where 32-bit Linux code runs (the 32-bit Wine loader is one)
set -u

# A static 32-bit x86 program of 96 bytes that only exits with code 32: no library and
# no package is needed to try it, so the answer is known before wine32 is installed.
probe_32bit() {
    local file
    file=$(mktemp "${TMPDIR:-/tmp}/probe32.XXXXXX") || return 1
    printf '\177\105\114\106\001\001\001\000\000\000\000\000\000\000\000\000\002\000\003\000\001\000\000\000\124\200\004\010\064\000\000\000\000\000\000\000\000\000\000\000\064\000\040\000\001\000\000\000\000\000\000\000\001\000\000\000\000\000\000\000\000\200\004\010\000\200\004\010\140\000\000\000\140\000\000\000\005\000\000\000\000\020\000\000\270\001\000\000\000\273\040\000\000\000\315\200' >"$file"
    chmod +x "$file"
    local output rc
    output=$("$file" 2>&1)
    rc=$?
    rm -f "$file"
    if [ "$rc" -eq 32 ]; then
        return 0
    fi
    echo "this host does not run 32-bit x86 programs (a 32-bit test program gave exit code $rc${output:+: $output})"
    return 1
}

case "${1:-}" in
    can-run-32bit) probe_32bit ;;
    builds)
        if probe_32bit >/dev/null; then echo "x86_64 i686"; else echo "x86_64"; fi
        ;;
    *) echo "usage: host-arch.sh can-run-32bit|builds" >&2; exit 2 ;;
esac
