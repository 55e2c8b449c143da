#!/bin/sh
# The file-list library as another program sees it: install the project into
# a fresh prefix, build the example in examples/pickfiles against that prefix
# alone (so a header missing from the install fails the build) and run it
# offscreen on a directory of a few files. Once with the static libraries of
# the project's own build, once with shared libraries built for the purpose;
# the shared ones must carry a SONAME and hide what is not public API, and
# pkg-config must be enough to build against them as well.
#
# Usage: install_example.sh SOURCE_DIR BUILD_DIR WORK_DIR
#   SOURCE_DIR  the project's sources
#   BUILD_DIR   the project's (static) build, already built
#   WORK_DIR    where the shared build, the prefixes and the example builds
#               live; build trees are kept between runs so a second run only
#               rebuilds what changed, prefixes are installed afresh each run
#
# Uses ccache when it is installed. Needs cmake, ninja, pkg-config, readelf, nm.

set -eu

SOURCE=${1:?usage: install_example.sh SOURCE_DIR BUILD_DIR WORK_DIR}
BUILD=${2:?usage: install_example.sh SOURCE_DIR BUILD_DIR WORK_DIR}
WORK=${3:?usage: install_example.sh SOURCE_DIR BUILD_DIR WORK_DIR}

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

# --- Static: the project's own build ---------------------------------------
static="$WORK/static-prefix"
rm -rf "$static"
cmake --install "$BUILD" --prefix "$static" >/dev/null || fail "static: install"
[ -f "$(libdir "$static")/libfilelist.a" ] || fail "static: no libfilelist.a"
[ -f "$static/include/filelist/FileList.h" ] || fail "static: no filelist/FileList.h"
[ ! -e "$static/include/filelist/RowSortKeys.h" ] || fail "static: a private header is installed"
ls "$static/include/filelist/platform/"*_p.h >/dev/null 2>&1 && fail "static: a private header is installed"
check_example "$static" static "$@"

# --- Shared: the libraries alone -------------------------------------------
shared_build="$WORK/shared-build"
shared="$WORK/shared-prefix"
cmake -S "$SOURCE" -B "$shared_build" "$@" -DBUILD_SHARED_LIBS=ON -DBROVIA_BUILD_EXPLORER=OFF \
    -DBROVIA_BUILD_TESTS=OFF -DBROVIA_BUILD_BENCH=OFF -DBROVIA_BUILD_DESIGNER_PLUGIN=OFF >/dev/null \
    || fail "shared: configure"
cmake --build "$shared_build" || fail "shared: build"
rm -rf "$shared"
cmake --install "$shared_build" --prefix "$shared" >/dev/null || fail "shared: install"

lib="$(libdir "$shared")"
for name in filelist filelist-platform; do
    file="$lib/lib$name.so"
    [ -L "$file" ] || fail "shared: no lib$name.so link"
    soname=$(readelf -d "$file" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
    [ "$soname" = "lib$name.so.0" ] || fail "shared: lib$name.so has the SONAME '$soname'"
    [ -f "$lib/$soname" ] || fail "shared: no $soname"
done
# The public API is there, the internals are not.
symbols=$(nm -D --defined-only -C "$lib/libfilelist.so")
echo "$symbols" | grep -q 'TFileList::SetDirectory' || fail "shared: TFileList is not exported"
echo "$symbols" | grep -q 'RowSortKeys' && fail "shared: the keyed sort's internals are exported"
nm -D --defined-only -C "$lib/libfilelist-platform.so" | grep -q 'DosAttributeMemo' \
    && fail "shared: the platform's internals are exported"
check_example "$shared" shared "$@"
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
