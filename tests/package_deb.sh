#!/bin/sh
# The Debian packages: make them with CPack from the project's build, check
# them with lintian (no error, no warning), install them (apt-get's
# simulation, which resolves every dependency against the system without
# changing it, then dpkg-deb -x into a fresh root), check their files,
# control data and computed dependencies, validate the AppStream metadata and
# the desktop entry, build examples/pickfiles against the unpacked files
# (shared and static) and start the program from the unpacked tree.
#
# Usage: package_deb.sh SOURCE_DIR BUILD_DIR WORK_DIR VERSION LIBRARY_PACKAGES
#   SOURCE_DIR       the project's sources
#   BUILD_DIR        the project's build, already built
#   WORK_DIR         made afresh: the packages and the unpacked tree (the
#                    example's build trees are kept, for ccache and ninja)
#   VERSION          the packages' version (0.4-1)
#   LIBRARY_PACKAGES the shared libraries' packages, core, model and widgets,
#                    in one word separated by blanks (libfilelist-core0.4 ...)
#
# Needs cpack, dpkg-deb, dpkg-shlibdeps (dpkg-dev), lintian, apt-get,
# appstreamcli, cmake and ninja.

set -u

usage="usage: package_deb.sh SOURCE_DIR BUILD_DIR WORK_DIR VERSION LIBRARY_PACKAGES"
SOURCE=${1:?$usage}
BUILD=${2:?$usage}
WORK=${3:?$usage}
VERSION=${4:?$usage}
LIBRARIES=${5:?$usage}

fail() {
    echo "package_deb: FAIL: $*" >&2
    exit 1
}

for tool in cpack dpkg-deb dpkg-shlibdeps lintian apt-get appstreamcli; do
    command -v "$tool" >/dev/null 2>&1 || fail "$tool is not installed (scripts/install-deps.sh)"
done

debs="$WORK/debs"
root="$WORK/root"
rm -rf "$debs" "$root"
mkdir -p "$debs" "$root"
cpack -G DEB --config "$BUILD/CPackConfig.cmake" -B "$debs" >"$WORK/cpack.log" 2>&1 \
    || { cat "$WORK/cpack.log" >&2; fail "cpack"; }

arch=$(dpkg --print-architecture)
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
program="$debs/brovia_${VERSION}_$arch.deb"
libraries=
for name in $LIBRARIES; do
    libraries="$libraries $debs/${name}_${VERSION}_$arch.deb"
done
dev="$debs/libfilelist-dev_${VERSION}_$arch.deb"
designer="$debs/libfilelist-designer_${VERSION}_$arch.deb"
qml="$debs/qml6-module-filelist_${VERSION}_$arch.deb"
packages="$program$libraries $dev"
[ -d "$BUILD/designer/plugins" ] && packages="$packages $designer"
[ -f "$BUILD/qml/FileList/qmldir" ] && packages="$packages $qml"
for deb in $packages; do
    [ -f "$deb" ] || fail "no $(basename "$deb"); made: $(ls "$debs")"
done

# lintian: no error and no warning on any package. Bounded: a few minutes
# at most on a slow machine.
# shellcheck disable=SC2086 # the package files are words
timeout 600 lintian --fail-on error,warning --display-level ">=warning" $packages >"$WORK/lintian.log" 2>&1
status=$?
[ "$status" -eq 0 ] || { cat "$WORK/lintian.log" >&2; fail "lintian (status $status)"; }

# Installable: apt resolves every dependency (simulation only).
# shellcheck disable=SC2086
apt-get install --simulate --no-install-recommends $packages >"$WORK/apt.log" 2>&1 \
    || { cat "$WORK/apt.log" >&2; fail "apt-get cannot install the packages"; }
for deb in $packages; do
    dpkg-deb -x "$deb" "$root" || fail "dpkg-deb -x $(basename "$deb")"
done

# The explorer's package: the program links the library statically.
for file in usr/bin/brovia usr/share/man/man1/brovia.1.gz usr/share/applications/org.example.brovia.desktop \
    usr/share/metainfo/org.example.brovia.metainfo.xml usr/share/icons/hicolor/scalable/apps/brovia.svg \
    usr/share/icons/hicolor/32x32/apps/brovia.png; do
    [ -f "$root/$file" ] || fail "brovia: no /$file"
done
depends=$(dpkg-deb -f "$program" Depends)
echo "$depends" | grep -q 'libqt6widgets6' || fail "brovia: dependencies not computed: $depends"
echo "$depends" | grep -q 'libqt6svg6' || fail "brovia: no dependency on the SVG icon plugin: $depends"
echo "$depends" | grep -q 'libfilelist' && fail "brovia: depends on the library's packages: $depends"

# Every package: its copyright (machine-readable) and changelog.
for deb in $packages; do
    name=$(dpkg-deb -f "$deb" Package)
    doc="$root/usr/share/doc/$name"
    head -n 1 "$doc/copyright" | grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
        || fail "$name: no machine-readable copyright"
    zcat "$doc/changelog.Debian.gz" | head -n 1 | grep -q "^brovia ($VERSION)" \
        || fail "$name: the changelog's first entry is not version $VERSION"
done

# The shared libraries' packages, one per library: named after its SONAME,
# shlibs, trigger, Multi-Arch: same, nothing for development; each part
# depends on the one below it at the same version.
below=
for deb in $libraries; do
    name=$(dpkg-deb -f "$deb" Package)
    library=$(dpkg-deb -c "$deb" | sed -n 's|.*/\(libfilelist-[a-z]*\)\.so\..*|\1|p' | head -n 1)
    [ -n "$library" ] || fail "$name: holds no shared library"
    soname=$(readelf -d "$root/usr/lib/$multiarch/$library.so" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
    version=${soname#"$library.so."}
    [ "$name" = "$library$version" ] || fail "$name: not named after its SONAME $soname"
    [ "$(dpkg-deb -f "$deb" Multi-Arch)" = same ] || fail "$name: not Multi-Arch: same"
    control="$WORK/control-$name"
    rm -rf "$control"
    dpkg-deb -e "$deb" "$control" || fail "dpkg-deb -e $(basename "$deb")"
    grep -q "^$library $version $name (>= $VERSION)" "$control/shlibs" || fail "$name: shlibs: $(cat "$control/shlibs")"
    grep -qx 'activate-noawait ldconfig' "$control/triggers" || fail "$name: no ldconfig trigger"
    [ -e "$control/postinst" ] && fail "$name: a maintainer script calls ldconfig"
    dpkg-deb -c "$deb" | grep -q '\.a$\|include/\|\.so$' && fail "$name: holds development files"
    dpkg-deb -c "$deb" | grep -q 'lintian/overrides' && fail "$name: overrides lintian"
    if [ -n "$below" ]; then
        dpkg-deb -f "$deb" Depends | grep -q "$below (= $VERSION)" || fail "$name does not depend on $below"
    fi
    dpkg-deb -f "$dev" Depends | grep -q "$name (= $VERSION)" || fail "libfilelist-dev does not depend on $name"
    below=$name
done
widgets_package=$below
core_package=${LIBRARIES%% *}
# The captions' translations come with the core's library, not for
# development only.
dpkg-deb -c "$debs/${core_package}_${VERSION}_$arch.deb" | grep -q 'share/filelist/translations/filelist_it\.qm$' \
    || fail "$core_package: no translations"
dpkg-deb -c "$dev" | grep -q '\.qm$' && fail "libfilelist-dev holds the translations"

# The development package.
for file in usr/include/filelist/FileList.h usr/include/filelist/widgets/ListViewBase.h \
    usr/lib/$multiarch/libfilelist-core.a usr/lib/$multiarch/libfilelist-model.a \
    usr/lib/$multiarch/libfilelist-widgets.a \
    usr/lib/$multiarch/cmake/FileList/FileListConfig.cmake \
    usr/lib/$multiarch/cmake/FileList/FileListConfigVersion.cmake \
    usr/lib/$multiarch/pkgconfig/filelist.pc; do
    [ -e "$root/$file" ] || fail "libfilelist-dev: no /$file"
done
for name in core model widgets; do
    [ -L "$root/usr/lib/$multiarch/libfilelist-$name.so" ] || fail "libfilelist-dev: no libfilelist-$name.so link"
    [ -f "$root/usr/lib/$multiarch/pkgconfig/filelist-$name.pc" ] || fail "libfilelist-dev: no filelist-$name.pc"
    # Stripped of debug information, as Debian ships static libraries.
    readelf -S -W "$root/usr/lib/$multiarch/libfilelist-$name.a" | grep -q '\.debug_info' \
        && fail "libfilelist-dev: libfilelist-$name.a carries debug information"
done
# The CMake and pkg-config files find everything relative to where they lie.
grep -rl "$BUILD" "$root/usr/lib/$multiarch/cmake" "$root/usr/lib/$multiarch/pkgconfig" \
    && fail "libfilelist-dev: a build path in the CMake or pkg-config files"
PKG_CONFIG_PATH="$root/usr/lib/$multiarch/pkgconfig" pkg-config --exists filelist || fail "filelist.pc unusable"

# The Designer plugin's package depends on the libraries'.
if [ -f "$designer" ]; then
    dpkg-deb -f "$designer" Depends | grep -q "$widgets_package (= $VERSION)" \
        || fail "libfilelist-designer does not depend on $widgets_package"
fi

# The QML module's package: in Qt's QML folder, on the model's library
# package (and nothing of the widgets).
model_package=$(echo "$LIBRARIES" | tr ' ' '\n' | grep '^libfilelist-model')
if [ -f "$qml" ]; then
    dpkg-deb -f "$qml" Depends | grep -q "$model_package (= $VERSION)" \
        || fail "qml6-module-filelist does not depend on $model_package"
    dpkg-deb -f "$qml" Depends | grep -q 'widgets' \
        && fail "qml6-module-filelist depends on widgets: $(dpkg-deb -f "$qml" Depends)"
    for file in qmldir libfilelistqmlplugin.so; do
        [ -f "$root/usr/lib/$multiarch/qt6/qml/FileList/$file" ] || fail "qml6-module-filelist: no $file"
    done
fi

metainfo="$root/usr/share/metainfo/org.example.brovia.metainfo.xml"
appstreamcli validate --no-net "$metainfo" || fail "AppStream metadata not valid"
grep -q "<release version=\"${VERSION%-*}\"" "$metainfo" || fail "AppStream metadata has no release ${VERSION%-*}"
grep -q '<launchable type="desktop-id">org.example.brovia.desktop</launchable>' "$metainfo" \
    || fail "AppStream metadata names another desktop entry"
if command -v desktop-file-validate >/dev/null 2>&1; then
    desktop-file-validate "$root/usr/share/applications/org.example.brovia.desktop" || fail "desktop entry not valid"
fi
# The desktop entry opens folders: it passes them on and says it handles them.
desktop="$root/usr/share/applications/org.example.brovia.desktop"
grep -q '^Exec=brovia %F$' "$desktop" || fail "the desktop entry does not pass folders to the program"
grep -q '^MimeType=.*inode/directory;' "$desktop" || fail "the desktop entry does not declare folders"

# The example against the unpacked files: shared, then static.
export QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8
unset LD_LIBRARY_PATH
set -- -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-O0 -DCMAKE_PREFIX_PATH="$root/usr"
command -v ccache >/dev/null 2>&1 && set -- "$@" -DCMAKE_CXX_COMPILER_LAUNCHER=ccache
for kind in shared static; do
    example="$WORK/example-$kind"
    static=OFF
    [ "$kind" = static ] && static=ON
    cmake -S "$SOURCE/examples/pickfiles" -B "$example" "$@" -DFileList_USE_STATIC_LIBS=$static >/dev/null \
        || fail "$kind: the example does not configure against the packages"
    cmake --build "$example" || fail "$kind: the example does not build against the packages"
    listed=$("$example/pickfiles" --list /usr/share/common-licenses/ "GPL-3*") || fail "$kind: the example did not run"
    [ "$listed" = "GPL-3" ] || fail "$kind: the example listed '$listed' instead of GPL-3"
done
readelf -d "$WORK/example-shared/pickfiles" | grep -q "NEEDED.*\[libfilelist-widgets\.so\." \
    || fail "shared: the example does not use libfilelist-widgets"
readelf -d "$WORK/example-static/pickfiles" | grep -q 'NEEDED.*libfilelist' && fail "static: the example needs a shared libfilelist"

# The program starts from the unpacked tree and keeps running: still there
# after a few seconds means it did not fail to load or crash on start.
timeout 3 "$root/usr/bin/brovia"
status=$?
[ "$status" -eq 124 ] || fail "the unpacked program ended with status $status instead of running"

echo "package_deb: $(echo $packages | wc -w) packages $VERSION pass lintian, install, build the example and start"
