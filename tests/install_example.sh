#!/bin/sh
# The file-list library as another program sees it: install the project into
# a fresh prefix, build the example in examples/pickfiles against that prefix
# alone (so a header missing from the install fails the build) and run it
# offscreen on a directory of a few files. Once with the project's own build,
# once with the libraries alone built the other way (shared for a static
# build, static for a shared one); shared libraries must carry a SONAME and
# hide what is not public API, and pkg-config must be enough to build against
# them as well.
#
# Usage: install_example.sh SOURCE_DIR BUILD_DIR WORK_DIR KIND
#   SOURCE_DIR  the project's sources
#   BUILD_DIR   the project's build, already built
#   WORK_DIR    where the other build, the prefixes and the example builds
#               live; build trees are kept between runs so a second run only
#               rebuilds what changed, prefixes are installed afresh each run
#   KIND        static or shared: how the project's build made its libraries
#
# Uses ccache when it is installed. Needs cmake, ninja, pkg-config, readelf, nm.

set -eu

usage="usage: install_example.sh SOURCE_DIR BUILD_DIR WORK_DIR static|shared"
SOURCE=${1:?$usage}
BUILD=${2:?$usage}
WORK=${3:?$usage}
KIND=${4:?$usage}
case "$KIND" in static | shared) ;; *) echo "$usage" >&2; exit 2 ;; esac

fail() {
    echo "install_example: FAIL: $*" >&2
    exit 1
}

# Fast builds: no optimisation, no debug information.
set -- -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-O0
if command -v ccache >/dev/null 2>&1; then
    set -- "$@" -DCMAKE_CXX_COMPILER_LAUNCHER=ccache
fi

mkdir -p "$WORK"
fixture="$WORK/fixture"
rm -rf "$fixture"
mkdir -p "$fixture/sub.txt"
for name in b.txt A.TXT notes.md "space name.txt" .hidden.txt; do
    : > "$fixture/$name"
done
# The example lists files only, by name, letter case aside.
expected="A.TXT
b.txt
space name.txt"

export QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8

# libdir PREFIX: the folder the libraries were installed to (lib, or the
# multiarch folder of a /usr prefix).
libdir() {
    dirname "$(find "$1" -name 'libfilelist.*' | head -n 1)"
}

# check_example PREFIX NAME CMAKE_ARGS...: builds the example against PREFIX
# (a configure of its own, so nothing is cached from another prefix) and runs it.
check_example() {
    prefix=$1
    name=$2
    shift 2
    example="$WORK/example-$name"
    cmake -S "$SOURCE/examples/pickfiles" -B "$example" "$@" -DCMAKE_PREFIX_PATH="$prefix" \
        -DFileList_DIR="$(libdir "$prefix")/cmake/FileList" >/dev/null \
        || fail "$name: the example does not configure against $prefix"
    cmake --build "$example" || fail "$name: the example does not build against $prefix"
    listed=$("$example/pickfiles" --list "$fixture" "*.txt") || fail "$name: the example did not run"
    [ "$listed" = "$expected" ] || fail "$name: the example listed
$listed
instead of
$expected"
}

# check_static PREFIX: what a static install holds and leaves out.
check_static() {
    [ -f "$(libdir "$1")/libfilelist.a" ] || fail "static: no libfilelist.a"
}

# check_shared PREFIX STRICT: the shared libraries' names and SONAMEs; with
# STRICT (a build without tests), that internals are hidden too.
check_shared() {
    lib="$(libdir "$1")"
    for name in filelist filelist-platform; do
        file="$lib/lib$name.so"
        [ -L "$file" ] || fail "shared: no lib$name.so link"
        soname=$(readelf -d "$file" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
        [ "$soname" = "lib$name.so.0" ] || fail "shared: lib$name.so has the SONAME '$soname'"
        [ -f "$lib/$soname" ] || fail "shared: no $soname"
    done
    symbols=$(nm -D --defined-only -C "$lib/libfilelist.so")
    echo "$symbols" | grep -q 'TFileList::SetDirectory' || fail "shared: TFileList is not exported"
    [ "$2" = strict ] || return 0
    echo "$symbols" | grep -q 'RowSortKeys' && fail "shared: the keyed sort's internals are exported"
    nm -D --defined-only -C "$lib/libfilelist-platform.so" | grep -q 'DosAttributeMemo' \
        && fail "shared: the platform's internals are exported"
    return 0
}

# check_headers PREFIX: the public headers are there, the private ones not.
check_headers() {
    [ -f "$1/include/filelist/FileList.h" ] || fail "no filelist/FileList.h"
    [ ! -e "$1/include/filelist/RowSortKeys.h" ] || fail "a private header is installed"
    ls "$1/include/filelist/"*_p.h "$1/include/filelist/platform/"*_p.h >/dev/null 2>&1 \
        && fail "a private header is installed"
    return 0
}

# --- The project's own build -------------------------------------------------
own="$WORK/$KIND-prefix"
rm -rf "$own"
cmake --install "$BUILD" --prefix "$own" >/dev/null || fail "$KIND: install"
check_headers "$own"
"check_$KIND" "$own" lenient
check_example "$own" "$KIND" "$@"

# --- The other kind, the libraries alone ---------------------------------------
if [ "$KIND" = static ]; then other=shared shared_libs=ON; else other=static shared_libs=OFF; fi
other_build="$WORK/$other-build"
other_prefix="$WORK/$other-prefix"
cmake -S "$SOURCE" -B "$other_build" "$@" -DBUILD_SHARED_LIBS=$shared_libs -DBROVIA_BUILD_EXPLORER=OFF \
    -DBROVIA_BUILD_TESTS=OFF -DBROVIA_BUILD_BENCH=OFF -DBROVIA_BUILD_DESIGNER_PLUGIN=OFF >/dev/null \
    || fail "$other: configure"
cmake --build "$other_build" || fail "$other: build"
rm -rf "$other_prefix"
cmake --install "$other_build" --prefix "$other_prefix" >/dev/null || fail "$other: install"
check_headers "$other_prefix"
"check_$other" "$other_prefix" strict
check_example "$other_prefix" "$other" "$@"

shared="$WORK/shared-prefix"
lib="$(libdir "$shared")"
readelf -d "$WORK/example-shared/pickfiles" | grep -q 'NEEDED.*libfilelist.so.0' \
    || fail "shared: the example does not use libfilelist.so.0"

# pkg-config alone is enough to build a program.
export PKG_CONFIG_PATH="$lib/pkgconfig"
flags=$(pkg-config --cflags --libs filelist) || fail "pkg-config: no filelist"
# shellcheck disable=SC2086 # the flags are words
c++ -std=c++20 -fPIC -O0 -o "$WORK/pickfiles-pc" "$SOURCE/examples/pickfiles/main.cpp" $flags \
    || fail "pkg-config: the example does not build with its flags"
listed=$(LD_LIBRARY_PATH="$lib" "$WORK/pickfiles-pc" --list "$fixture" "*.txt") \
    || fail "pkg-config: the example did not run"
[ "$listed" = "$expected" ] || fail "pkg-config: the example listed $listed"

echo "install_example: static and shared installs build and run the example"
