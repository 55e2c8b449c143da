#!/bin/sh
# Each installed header compiles alone, as the first line of a program, with
# g++ and clang++ at -Wall -Wextra -Wpedantic -Werror: no header leans on
# another being included first, and none warns in a program that treats
# warnings as errors. The headers are taken from an install of the build's
# Development component, so exactly the installed set is checked; Qt's
# headers are system headers (-isystem), as in any program.
#
# Usage: installed_headers.sh BUILD_DIR WORK_DIR
# Needs cmake, pkg-config, g++ and clang++ (clang-14).

set -u
BUILD=${1:?usage: installed_headers.sh BUILD_DIR WORK_DIR}
WORK=${2:?usage: installed_headers.sh BUILD_DIR WORK_DIR}

fail() {
    echo "installed_headers: FAIL: $*" >&2
    exit 1
}

clang=$(command -v clang++-14 || command -v clang++) || fail "no clang++ (scripts/install-deps.sh installs clang-14)"
rm -rf "$WORK"
mkdir -p "$WORK"
cmake --install "$BUILD" --prefix "$WORK/prefix" --component Development >/dev/null || fail "install"
qt=$(pkg-config --cflags Qt6Widgets) || fail "pkg-config finds no Qt6Widgets"
qt=$(echo "$qt" | sed 's/-I/-isystem /g')

# check COMPILER: every header with one compiler; the failures in WORK/COMPILER.log.
check() {
    compiler=$1
    log="$WORK/$(basename "$compiler").log"
    : >"$log"
    (cd "$WORK/prefix/include" && find filelist -name '*.h' | sort) | while read -r header; do
        # shellcheck disable=SC2086 # the flags are words
        if ! echo "#include <$header>" | "$compiler" -std=c++20 -fPIC -Wall -Wextra -Wpedantic -Werror \
            -fsyntax-only -I"$WORK/prefix/include" $qt -x c++ - 2>"$WORK/out.$$.$(basename "$compiler")"; then
            { echo "== $header ($compiler)"; cat "$WORK/out.$$.$(basename "$compiler")"; } >>"$log"
        fi
    done
}

count=$(find "$WORK/prefix/include" -name '*.h' | wc -l)
[ "$count" -gt 0 ] || fail "no installed headers"
check g++ &
check "$clang"
wait
failed=0
for log in "$WORK"/*.log; do
    if [ -s "$log" ]; then
        cat "$log" >&2
        failed=1
    fi
done
[ "$failed" -eq 0 ] || fail "headers that do not compile alone (above)"
echo "installed_headers: $count headers compile alone with g++ and $(basename "$clang") at -Wall -Wextra -Wpedantic -Werror"
