#!/bin/sh
# Runs two builds of bench_refresh on the same folder, taking turns, so that
# their figures come from one run on the same machine load.
#
#   bench/compare_refresh.sh OLD_BENCH NEW_BENCH [FILES] [ROUNDS]
#
# For example, the listing of an older commit beside the current one:
#   git worktree add /tmp/older COMMIT
#   cmake -S /tmp/older -B /tmp/older/build -G Ninja -DCMAKE_BUILD_TYPE=Release \
#       -DBROVIA_BUILD_TESTS=OFF && cmake --build /tmp/older/build --target bench_refresh
#   bench/compare_refresh.sh /tmp/older/build/bench/bench_refresh build/bench/bench_refresh
#
# A folder of a million files takes minutes to make: BENCH_DIR names one made
# before (by an earlier run with BENCH_KEEP=1, which prints where it is), used
# as it is and left in place.
set -e
old=$1
new=$2
files=${3:-100000}
rounds=${4:-3}
[ -x "$old" ] && [ -x "$new" ] || { echo "usage: $0 OLD_BENCH NEW_BENCH [FILES] [ROUNDS]" >&2; exit 2; }
if [ -n "$BENCH_DIR" ]; then
    dir=$BENCH_DIR
else
    dir=$(mktemp -d)
    if [ -n "$BENCH_KEEP" ]; then
        echo "files made in $dir (kept)"
    else
        trap 'rm -rf "$dir"' EXIT
    fi
    trap 'exit 1' INT TERM
    # The same names as bench_refresh makes on its own.
    python3 - "$dir" "$files" <<'PY'
import os, sys
d, n = sys.argv[1], int(sys.argv[2])
ext = [".txt", ".cpp", ".h", ".png", ".jpg", ".pdf", ".tar.gz", ".md", ".json", ""]
for i in range(n):
    with open(os.path.join(d, "file_%d%s" % (i * 7919 % 1000003, ext[i % 10])), "wb") as f:
        if i % 3 == 0:
            f.write(b"hello")
PY
fi
sleep 3 # DOS attribute words of files changed in the last seconds are read on every listing
export QT_QPA_PLATFORM=offscreen
for round in $(seq "$rounds"); do
    for which in old new; do
        eval bench=\$$which
        echo "== round $round, $which, load $(cut -d' ' -f1-3 /proc/loadavg)"
        "$bench" --dir "$dir" | grep -E '^(rows|memory|longest|  of which|99th|time in|worker|re-read|serial|ls -l|first listing|CPU|ratio)'
    done
done
