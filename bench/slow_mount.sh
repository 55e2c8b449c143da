#!/bin/sh
# A first listing of a folder of files on a slow mount (slowfs, the tests'
# slow pass-through file system), for each delay per call, against a serial
# readdir+statx+getxattr loop over the same mount: bench_refresh --mount
# prints both, the ratio, the longest event-loop gap and the time spent in
# gaps over 100 ms. A second mount of the same folder, not visited before,
# gets a loop of 32 threads, the first visit's comparison.
#
#   bench/slow_mount.sh [FILES] [DELAY_MS...]     default 2000 files, 0 5 20 ms
set -e
root="$(cd "$(dirname "$0")/.." && pwd)"
files=${1:-2000}
[ $# -ge 1 ] && shift
delays=${*:-0 5 20}
bench="$root/build/bench/bench_refresh"
[ -x "$bench" ] || { echo "build bench_refresh first (cmake --build build)" >&2; exit 2; }

work=$(mktemp -d)
trap 'for m in mnt fresh; do "$root/scripts/slowfs.sh" unmount "$work/$m" >/dev/null 2>&1 || true; done; rm -rf "$work"' EXIT
mkdir "$work/source" "$work/mnt" "$work/fresh"
i=0
while [ "$i" -lt "$files" ]; do
    : >"$work/source/file_$i.txt"
    i=$((i + 1))
done

for delay in $delays; do
    "$root/scripts/slowfs.sh" mount "$work/source" "$work/mnt" "$delay" >/dev/null
    "$root/scripts/slowfs.sh" mount "$work/source" "$work/fresh" "$delay" >/dev/null
    echo "== $files files, $delay ms a call"
    QT_QPA_PLATFORM=offscreen "$bench" --mount --dir "$work/mnt" --fresh-dir "$work/fresh"
    "$root/scripts/slowfs.sh" unmount "$work/mnt" >/dev/null
    "$root/scripts/slowfs.sh" unmount "$work/fresh" >/dev/null
done
