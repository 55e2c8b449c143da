#!/bin/sh
# Builds the fuzz targets of tests/fuzz/ with clang (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) in build-fuzz/ and runs each for SECONDS on top
# of its checked-in seed corpus, two at a time. New inputs go to a scratch
# folder, so the checked-in corpus stays as it is; an input that breaks a
# target is kept in build-fuzz/crashes/ and fails the run.
#
#   ./scripts/fuzz.sh                      every target, 30 s each (as CI)
#   ./scripts/fuzz.sh 3600 path_codec      one target for an hour
#   ./scripts/fuzz.sh 600 path_codec short_name
#
# Without clang the targets are not built and the script says so.
set -e
cd "$(dirname "$0")/.."
seconds=${1:-30}
[ $# -gt 0 ] && shift
./scripts/install-deps.sh

cxx=$(command -v clang++-14 || command -v clang++ || true)
if [ -z "$cxx" ]; then
    echo "fuzz: no clang++ here, so the fuzz targets are not built"
    exit 0
fi
launcher=""
command -v ccache >/dev/null 2>&1 && launcher="-DCMAKE_CXX_COMPILER_LAUNCHER=ccache"
cmake -S tests/fuzz -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER="$cxx" $launcher >/dev/null
cmake --build build-fuzz

targets="$*"
if [ -z "$targets" ]; then
    for source in tests/fuzz/fuzz_*.cpp; do
        name=$(basename "$source" .cpp)
        targets="$targets ${name#fuzz_}"
    done
fi

mkdir -p build-fuzz/crashes
scratch=$(mktemp -d "${TMPDIR:-/tmp}/brovia-fuzz.XXXXXX")
trap 'rm -rf "$scratch"' EXIT INT TERM

# Runs one target; its log is shown only when it fails.
run_target() {
    target=$1
    program=build-fuzz/fuzz_$target
    [ -x "$program" ] || { echo "fuzz: no target named $target" >"$scratch/$target.result"; return; }
    mkdir -p "$scratch/$target"
    if "$program" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 -print_final_stats=1 \
        -artifact_prefix="build-fuzz/crashes/$target-" "$scratch/$target" "tests/fuzz/corpus/$target" \
        >"$scratch/$target.log" 2>&1; then
        runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$scratch/$target.log")
        echo "fuzz: $target passed: ${runs:-?} inputs in $seconds s" >"$scratch/$target.result"
    else
        {
            echo "fuzz: $target FAILED:"
            tail -n 60 "$scratch/$target.log"
            ls build-fuzz/crashes/"$target"-* 2>/dev/null | sed 's/^/fuzz: kept input /'
        } >"$scratch/$target.result"
        touch "$scratch/$target.failed"
    fi
}

# Two at a time: one per core.
set -- $targets
while [ $# -gt 0 ]; do
    run_target "$1" &
    first=$!
    second=""
    if [ $# -gt 1 ]; then
        run_target "$2" &
        second=$!
    fi
    wait "$first"
    [ -n "$second" ] && wait "$second"
    cat "$scratch/$1.result"
    [ $# -gt 1 ] && cat "$scratch/$2.result"
    shift
    [ $# -gt 0 ] && shift
done

passed=0
failed=0
for target in $targets; do
    if [ -e "$scratch/$target.failed" ] || ! grep -q passed "$scratch/$target.result"; then
        failed=$((failed + 1))
    else
        passed=$((passed + 1))
    fi
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
