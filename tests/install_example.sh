#!/bin/sh
# The file-list library as another program sees it, installed with
# `cmake --install` into a prefix of its own, as README and docs/filelist.md
# say:
#   - the install layout: headers (no private ones), static and shared
#     libraries in the multiarch folder, SONAMEs;
#   - examples/pickfiles (the docs' two CMake lines and nothing else: no C++
#     standard of its own) built against that prefix alone, with the shared
#     libraries by g++ and with the static ones by clang++, and run;
#   - the same program built from `pkg-config --cflags --libs filelist`,
#     with the run path the docs give for a prefix outside the system's;
#   - examples/listnames, the model alone (CMake component Model, and
#     pkg-config filelist-model): it runs, and neither it nor any library
#     it loads needs Qt Widgets or the widgets' library;
#   - every C++ snippet of README.md and docs/filelist.md compiled (the whole
#     programs linked too), and the docs' example command listing files on a
#     stock Debian 12;
#   - the Qt Designer plugin loading from the prefix with QT_PLUGIN_PATH alone;
#   - the QML module loading from the prefix with QML_IMPORT_PATH alone, and
#     examples/qmlbrowser built on Qt Quick and run on it.
#
# Usage: install_example.sh SOURCE_DIR BUILD_DIR WORK_DIR
#   SOURCE_DIR  the project's sources
#   BUILD_DIR   the project's build (static and shared libraries), built
#   WORK_DIR    the prefix and the example builds; build trees are kept
#               between runs so a second run only rebuilds what changed, the
#               prefix is installed afresh each run
#
# Uses ccache when it is installed. Needs cmake, ninja, pkg-config, readelf,
# g++ and clang++ (clang-14).

set -eu

usage="usage: install_example.sh SOURCE_DIR BUILD_DIR WORK_DIR"
SOURCE=${1:?$usage}
BUILD=${2:?$usage}
WORK=${3:?$usage}

fail() {
    echo "install_example: FAIL: $*" >&2
    exit 1
}

clang=$(command -v clang++-14 || command -v clang++) || fail "no clang++ (scripts/install-deps.sh installs clang-14)"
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
unset LD_LIBRARY_PATH QT_PLUGIN_PATH

prefix="$WORK/prefix"
rm -rf "$prefix"
cmake --install "$BUILD" --prefix "$prefix" >/dev/null || fail "install"
multiarch=$(gcc -print-multiarch)
lib="$prefix/lib/$multiarch"

# --- Layout --------------------------------------------------------------------
[ -f "$prefix/include/filelist/FileList.h" ] || fail "no filelist/FileList.h"
ls "$prefix/include/filelist/"*_p.h "$prefix/include/filelist/"*/*_p.h >/dev/null 2>&1 \
    && fail "a private header is installed"
for file in cmake/FileList/FileListConfig.cmake cmake/FileList/FileListConfigVersion.cmake \
    pkgconfig/filelist.pc pkgconfig/filelist-core.pc pkgconfig/filelist-model.pc pkgconfig/filelist-widgets.pc \
    libfilelist-core.a libfilelist-model.a libfilelist-widgets.a; do
    [ -f "$lib/$file" ] || fail "no $file in the multiarch folder lib/$multiarch"
done
[ ! -e "$prefix/lib/libfilelist-core.a" ] || fail "libraries outside the multiarch folder"
for name in filelist-core filelist-model filelist-widgets; do
    file="$lib/lib$name.so"
    [ -L "$file" ] || fail "no lib$name.so link"
    soname=$(readelf -d "$file" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
    case "$soname" in lib$name.so.[0-9]*) ;; *) fail "lib$name.so has the SONAME '$soname'" ;; esac
    [ -f "$lib/$soname" ] || fail "no $soname"
done
soname=$(readelf -d "$lib/libfilelist-widgets.so" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')

# --- The example, by CMake -------------------------------------------------------
# build_example NAME ARGS...: builds examples/pickfiles against the prefix
# alone (a configure of its own, so nothing is cached from elsewhere).
build_example() {
    name=$1
    shift
    example="$WORK/example-$name"
    cmake -S "$SOURCE/examples/pickfiles" -B "$example" "$@" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null \
        || fail "$name: the example does not configure against $prefix"
    cmake --build "$example" || fail "$name: the example does not build against $prefix"
}

# run_example PROGRAM NAME: lists the fixture and compares.
run_example() {
    listed=$("$1" --list "$fixture" "*.txt") || fail "$2: the example did not run"
    [ "$listed" = "$expected" ] || fail "$2: the example listed
$listed
instead of
$expected"
}

build_example shared "$@"
readelf -d "$WORK/example-shared/pickfiles" | grep -q "NEEDED.*\[$soname\]" \
    || fail "shared: the example does not use $soname"
run_example "$WORK/example-shared/pickfiles" shared

build_example static "$@" -DCMAKE_CXX_COMPILER="$clang" -DFileList_USE_STATIC_LIBS=ON
readelf -d "$WORK/example-static/pickfiles" | grep -q 'NEEDED.*libfilelist' \
    && fail "static: the example needs a shared libfilelist"
run_example "$WORK/example-static/pickfiles" "static ($(basename "$clang"))"

# The docs' command lists something on any Debian 12 (common-licenses comes
# with base-files).
listed=$("$WORK/example-shared/pickfiles" --list /usr/share/common-licenses/ "GPL*;LGPL*") \
    || fail "the docs' example command did not run"
echo "$listed" | grep -qx 'GPL-3' || fail "the docs' example command listed '$listed'"

# --- pkg-config, as docs/filelist.md says -------------------------------------------
export PKG_CONFIG_PATH="$lib/pkgconfig"
flags=$(pkg-config --cflags --libs filelist) || fail "pkg-config: no filelist"
# shellcheck disable=SC2086 # the flags are words
c++ -std=c++20 -fPIC -O0 -o "$WORK/pickfiles-pc" "$SOURCE/examples/pickfiles/main.cpp" $flags \
    || fail "pkg-config: the example does not build with its flags"
# A prefix outside the system's folders: the program finds the shared
# libraries by the run path the docs give (no LD_LIBRARY_PATH).
# shellcheck disable=SC2086 # the flags are words
c++ -std=c++20 -fPIC -O0 -o "$WORK/pickfiles-pc-rpath" "$SOURCE/examples/pickfiles/main.cpp" $flags \
    -Wl,-rpath,"$(pkg-config --variable=libdir filelist)" \
    || fail "pkg-config: the example does not build with the run path"
run_example "$WORK/pickfiles-pc-rpath" "pkg-config with the run path"

# --- The model alone: no Qt Widgets -----------------------------------------------
# no_widgets PROGRAM NAME: neither the program nor a library it loads needs
# Qt Widgets or the widgets' part.
no_widgets() {
    needed=$(ldd "$1") || fail "$2: ldd"
    echo "$needed" | grep -q 'libfilelist-model\.so' || fail "$2: does not load libfilelist-model"
    echo "$needed" | grep -q 'not found' && fail "$2: a library is not found:
$needed"
    echo "$needed" | grep -q 'libQt6Widgets\|libfilelist-widgets' && fail "$2: loads Qt Widgets:
$needed"
    listed=$(QT_QPA_PLATFORM=offscreen "$1" "$fixture") || fail "$2: did not run"
    echo "$listed" | grep -qx 'b.txt' && echo "$listed" | grep -qx 'sub.txt' \
        || fail "$2: listed '$listed'"
}
listnames="$WORK/listnames"
cmake -S "$SOURCE/examples/listnames" -B "$listnames" "$@" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null \
    || fail "listnames: does not configure with the Model component alone"
cmake --build "$listnames" || fail "listnames: does not build against $prefix"
no_widgets "$listnames/listnames" "listnames (CMake)"
model_flags=$(pkg-config --cflags --libs filelist-model) || fail "pkg-config: no filelist-model"
echo "$model_flags" | grep -q 'Widgets\|filelist-widgets' && fail "pkg-config: filelist-model brings widgets: $model_flags"
# shellcheck disable=SC2086 # the flags are words
c++ -std=c++20 -fPIC -O0 -o "$WORK/listnames-pc" "$SOURCE/examples/listnames/main.cpp" $model_flags \
    -Wl,-rpath,"$(pkg-config --variable=libdir filelist-model)" \
    || fail "pkg-config: listnames does not build with filelist-model"
no_widgets "$WORK/listnames-pc" "listnames (pkg-config)"

# --- The docs' C++ snippets ---------------------------------------------------------
# A whole program (one with main) is compiled and linked; a fragment is
# compiled as the body of a function, its #include lines above it.
snippets="$WORK/snippets"
rm -rf "$snippets"
mkdir -p "$snippets"
for doc in README.md docs/filelist.md; do
    awk -v out="$snippets/$(echo "$doc" | tr '/.' '__')" '
        /^```cpp$/ { n++; file = out "_" n ".txt"; inside = 1; next }
        /^```/ { inside = 0 }
        inside { print > file }' "$SOURCE/$doc"
done
count=0
for snippet in "$snippets"/*.txt; do
    [ -f "$snippet" ] || fail "no C++ snippets found in the docs"
    source="${snippet%.txt}.cpp"
    if grep -q 'int main' "$snippet"; then
        cp "$snippet" "$source"
        # shellcheck disable=SC2086 # the flags are words
        c++ -std=c++20 -fPIC -Wall -O0 -o "${snippet%.txt}" "$source" $flags \
            || fail "the program in $(basename "$snippet") does not build"
    else
        { grep '^#include' "$snippet"; echo "void snippet() {"; grep -v '^#include' "$snippet"; echo "}"; } >"$source"
        # shellcheck disable=SC2086 # the flags are words
        c++ -std=c++20 -fPIC -Wall -O0 -c -o "${snippet%.txt}.o" "$source" $flags \
            || fail "the fragment in $(basename "$snippet") does not compile"
    fi
    count=$((count + 1))
done

# --- The Designer plugin, from the prefix with QT_PLUGIN_PATH alone -----------------
designer_test="$BUILD/designer/tst_designer"
if [ -x "$designer_test" ]; then
    QT_PLUGIN_PATH="$lib/qt6/plugins" "$designer_test" \
        || fail "the installed Designer plugin does not load with QT_PLUGIN_PATH alone"
fi

# --- The QML module, from the prefix with QML_IMPORT_PATH alone ----------------------
qml_dir="$lib/qt6/qml"
if [ -f "$BUILD/qml/FileList/qmldir" ]; then
    [ -f "$qml_dir/FileList/qmldir" ] || fail "the QML module is not installed in $qml_dir"
    QML_IMPORT_PATH="$qml_dir" "$BUILD/tests/tst_directorymodel" qmlModule >"$WORK/qml.log" 2>&1 \
        || { cat "$WORK/qml.log" >&2; fail "the installed QML module does not load with QML_IMPORT_PATH alone"; }
    # examples/qmlbrowser: Qt Quick alone at build time, the module at run time.
    cmake -S "$SOURCE/examples/qmlbrowser" -B "$WORK/qmlbrowser" "$@" >/dev/null \
        || fail "qmlbrowser does not configure"
    cmake --build "$WORK/qmlbrowser" || fail "qmlbrowser does not build"
    listed=$(QML_IMPORT_PATH="$qml_dir" "$WORK/qmlbrowser/qmlbrowser" --list "$fixture") \
        || fail "qmlbrowser did not run"
    [ "$listed" = "sub.txt/
A.TXT
b.txt
notes.md
space name.txt" ] || fail "qmlbrowser listed '$listed'"
fi

echo "install_example: the example builds and runs (shared, static, pkg-config), $count docs snippets compile, the Designer plugin loads, the QML module loads"
