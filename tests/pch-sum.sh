#!/bin/sh
# Compiler launcher for the precompiled header: runs the compile it is given
# (through ccache, as the arguments say), then writes beside the header it made
# a checksum of everything the header was made from: the compile command and
# the contents of every file the compiler read for it (its dependency file).
# The header itself differs from build to build even from the same inputs, so
# ccache hashes this checksum in its place (CCACHE_PCH_EXTSUM) and the objects
# compiled with the header stay cached across builds and clean clones.
set -e
"$@"

header=
out=
deps=
prev=
for arg in "$@"; do
    case $prev:$arg in
    -x:c++-header) header=yes ;;
    -o:*) out=$arg ;;
    -MF:*) deps=$arg ;;
    esac
    prev=$arg
done
# The owner's other sources are compiled as they are.
[ -n "$header" ] && [ -n "$out" ] || exit 0

{
    printf '%s\n' "$@"
    if [ -n "$deps" ] && [ -f "$deps" ]; then
        # "target: dep dep \" lines; only the contents count, not where the
        # files lie.
        sed -e 's/\\$//' -e '1s/^[^:]*://' "$deps" | tr ' ' '\n' | sed '/^$/d' |
            while IFS= read -r file; do
                sha256sum <"$file"
            done
    fi
} | sha256sum | cut -d' ' -f1 >"$out.sum.tmp"
mv "$out.sum.tmp" "$out.sum"
