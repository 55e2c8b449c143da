#!/bin/sh
# Mounts a folder through slowfs, the slow pass-through file system of the
# tests, to see by hand (or measure) what a slow or dead network mount does to
# the explorer. Builds it first when it is not built.
#
#   ./scripts/slowfs.sh mount SOURCE MOUNTPOINT [DELAY_MS] [OPTION...]
#   ./scripts/slowfs.sh delay MOUNTPOINT DELAY_MS   every call waits DELAY_MS
#   ./scripts/slowfs.sh hang MOUNTPOINT             every call waits until resumed
#   ./scripts/slowfs.sh resume MOUNTPOINT
#   ./scripts/slowfs.sh status MOUNTPOINT           "delay=MS hung=0|1 waiting=N"
#   ./scripts/slowfs.sh unmount MOUNTPOINT          lazily, hung or not
#
# OPTIONs go to the mount as -o options: "unknown_types" gives directory
# entries no type, "subtype=sshfs" makes the mount a network share to the
# volume list. See tests/slowfs/slowfs.cpp.
set -e
root="$(cd "$(dirname "$0")/.." && pwd)"
program="$root/build/tests/slowfs/slowfs"

usage() {
    sed -n '5,11s/^# //p' "$0" >&2
    exit 2
}

# Written without O_CREAT: creating takes the root's lock, which a held
# directory read of the root keeps.
control() {
    printf '%s\n' "$2" | dd of="$1/.slowfs-control" conv=nocreat,notrunc status=none
}

[ $# -ge 2 ] || usage
command=$1
shift
case "$command" in
    mount)
        [ $# -ge 2 ] || usage
        source=$1 mountpoint=$2 delay=${3:-0}
        [ $# -ge 3 ] && shift 3 || shift 2
        if [ ! -x "$program" ]; then
            cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
            cmake --build "$root/build" --target slowfs
        fi
        options=""
        for option in "$@"; do options="$options -o $option"; done
        # shellcheck disable=SC2086 # one word per option
        "$program" "$source" "$mountpoint" -o "delay=$delay" $options >/dev/null
        ;;
    delay)
        [ $# -eq 2 ] || usage
        control "$1" "delay $2"
        ;;
    hang|resume)
        [ $# -eq 1 ] || usage
        control "$1" "$command"
        ;;
    status)
        [ $# -eq 1 ] || usage
        cat "$1/.slowfs-control"
        ;;
    unmount)
        [ $# -eq 1 ] || usage
        # Held calls go on once resumed, so the daemon can end; then the
        # mount is taken away at once, whoever still uses it.
        control "$1" resume 2>/dev/null || true
        fusermount3 -u -z "$1" 2>/dev/null || umount -l "$1"
        ;;
    *)
        usage
        ;;
esac
