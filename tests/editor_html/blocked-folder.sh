#!/usr/bin/env bash
# A program folder in which no preview page can be created: every name the page can
# take ("vlmp1000.htm" to "vlmp9999.htm") is held by a folder, which a file cannot
# replace. (Wine ignores the read-only attribute of folders, and as root the tests
# would pass Unix permissions too, so this is how creation is made to fail.)
#   blocked-folder.sh setup DIR      make DIR with the 9000 folders in it
#   blocked-folder.sh teardown DIR   remove DIR
set -eu
cmd=${1:?usage: blocked-folder.sh setup|teardown DIR}
dir=${2:?folder missing}
case "$cmd" in
    setup)
        rm -rf "$dir"
        mkdir -p "$dir"
        (cd "$dir" && mkdir vlmp{1000..9999}.htm)
        ;;
    teardown) rm -rf "$dir" ;;
    *) echo "unknown command $cmd" >&2; exit 2 ;;
esac
