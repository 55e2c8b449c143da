#!/bin/sh
# The explorer beside two Linux file managers in one virtual X server, taking
# turns: the time from starting each program on a folder to its window being
# mapped, and its resident memory once the folder is listed (a few seconds
# after the window came up). Each is started RUNS times; the medians and the
# explorer's ratios are printed last.
#
# Usage: bench/peers_xvfb.sh [BROVIA] [FOLDER] [RUNS]
#   defaults: build/app/brovia, /usr/bin, 5
#
# Needs xvfb-run, xdotool and dbus-run-session (PCManFM-Qt ends at once
# without a session bus), and the peers (apt-get install pcmanfm-qt thunar);
# a peer that is not installed is left out.

set -eu

BROVIA=${1:-build/app/brovia}
FOLDER=${2:-/usr/bin}
RUNS=${3:-5}
case "$BROVIA" in /*) ;; *) BROVIA="$PWD/$BROVIA" ;; esac

if [ "${INSIDE_XVFB:-}" != 1 ]; then
    export INSIDE_XVFB=1
    exec xvfb-run -a -s "-screen 0 1280x800x24 -nolisten tcp" \
        dbus-run-session -- sh "$0" "$BROVIA" "$FOLDER" "$RUNS"
fi

QT_QPA_PLATFORM=xcb
export QT_QPA_PLATFORM
now_ms() { echo $(($(date +%s%N) / 1000000)); }

# One start: prints "MILLISECONDS_TO_MAPPED KIB_RESIDENT".
measure() {
    start=$(now_ms)
    "$@" >/dev/null 2>&1 &
    pid=$!
    mapped=""
    tries=3000
    while [ -z "$mapped" ] && [ "$tries" -gt 0 ]; do
        mapped=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n 1) || true
        [ -n "$mapped" ] && break
        sleep 0.005
        tries=$((tries - 1))
    done
    took=$(($(now_ms) - start))
    sleep 4
    rss=$(awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status" 2>/dev/null || echo 0)
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    [ -n "$mapped" ] || took=-1
    echo "$took $rss"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

results=$(mktemp)
trap 'rm -f "$results"' EXIT
run=1
while [ "$run" -le "$RUNS" ]; do
    for program in brovia pcmanfm-qt thunar; do
        case "$program" in
            brovia) set -- "$BROVIA" "$FOLDER" ;;
            *) command -v "$program" >/dev/null 2>&1 || continue; set -- "$program" "$FOLDER" ;;
        esac
        echo "$program $(measure "$@")" >>"$results"
    done
    run=$((run + 1))
done

for program in brovia pcmanfm-qt thunar; do
    grep -q "^$program " "$results" || continue
    t=$(awk -v p="$program" '$1 == p { print $2 }' "$results" | median)
    m=$(awk -v p="$program" '$1 == p { print $3 }' "$results" | median)
    echo "$program: mapped after $t ms (median of $RUNS), $m KiB resident with $FOLDER listed"
    eval "time_$(echo "$program" | tr -d '-')=$t mem_$(echo "$program" | tr -d '-')=$m"
done
awk -v b="$time_brovia" -v p="${time_pcmanfmqt:-0}" 'BEGIN { if (p > 0) printf "ratio start to a mapped window, explorer / PCManFM-Qt: %.2f\n", b / p }'
awk -v b="$mem_brovia" -v t="${mem_thunar:-0}" 'BEGIN { if (t > 0) printf "ratio memory with the folder listed, explorer / Thunar: %.2f\n", b / t }'
