#!/bin/sh
# The Debian packages: make them with CPack from the project's build, unpack
# both with dpkg-deb into a fresh folder, check that the files are there, that
# the dependencies were computed, that the AppStream metadata and the desktop
# entry are valid, and that the program starts from the unpacked tree.
#
# Usage: package_deb.sh BUILD_DIR WORK_DIR VERSION
#   BUILD_DIR  the project's build, already built
#   WORK_DIR   made afresh: the packages and the unpacked tree
#   VERSION    the project's version, part of the package names
#
# Needs cpack, dpkg-deb, dpkg-shlibdeps (dpkg-dev) and appstreamcli.

set -u

BUILD=${1:?usage: package_deb.sh BUILD_DIR WORK_DIR VERSION}
WORK=${2:?usage: package_deb.sh BUILD_DIR WORK_DIR VERSION}
VERSION=${3:?usage: package_deb.sh BUILD_DIR WORK_DIR VERSION}

fail() {
    echo "package_deb: FAIL: $*" >&2
    exit 1
}

for tool in cpack dpkg-deb dpkg-shlibdeps appstreamcli; do
    command -v "$tool" >/dev/null 2>&1 || fail "$tool is not installed (scripts/install-deps.sh)"
done

rm -rf "$WORK"
mkdir -p "$WORK/root"
cpack -G DEB --config "$BUILD/CPackConfig.cmake" -B "$WORK" >"$WORK/cpack.log" 2>&1 \
    || { cat "$WORK/cpack.log" >&2; fail "cpack"; }

arch=$(dpkg --print-architecture)
program="$WORK/brovia_${VERSION}_$arch.deb"
dev="$WORK/brovia-dev_${VERSION}_$arch.deb"
for deb in "$program" "$dev"; do
    [ -f "$deb" ] || fail "no $(basename "$deb")"
    dpkg-deb -x "$deb" "$WORK/root" || fail "dpkg-deb -x $(basename "$deb")"
done
root="$WORK/root"

# The explorer's package.
for file in usr/bin/brovia usr/share/applications/org.example.brovia.desktop \
    usr/share/metainfo/org.example.brovia.metainfo.xml usr/share/icons/hicolor/scalable/apps/brovia.svg \
    usr/share/icons/hicolor/32x32/apps/brovia.png usr/share/doc/brovia/copyright; do
    [ -f "$root/$file" ] || fail "brovia: no /$file"
done
depends=$(dpkg-deb -f "$program" Depends)
echo "$depends" | grep -q 'libqt6widgets6' || fail "brovia: dependencies not computed: $depends"
echo "$depends" | grep -q 'libqt6svg6' || fail "brovia: no dependency on the SVG icon plugin: $depends"

metainfo="$root/usr/share/metainfo/org.example.brovia.metainfo.xml"
appstreamcli validate --no-net "$metainfo" || fail "AppStream metadata not valid"
grep -q "<release version=\"$VERSION\"" "$metainfo" || fail "AppStream metadata has no release $VERSION"
grep -q '<launchable type="desktop-id">org.example.brovia.desktop</launchable>' "$metainfo" \
    || fail "AppStream metadata names another desktop entry"
if command -v desktop-file-validate >/dev/null 2>&1; then
    desktop-file-validate "$root/usr/share/applications/org.example.brovia.desktop" || fail "desktop entry not valid"
fi
# The desktop entry opens folders: it passes them on and says it handles them.
desktop="$root/usr/share/applications/org.example.brovia.desktop"
grep -q '^Exec=brovia %F$' "$desktop" || fail "the desktop entry does not pass folders to the program"
grep -q '^MimeType=.*inode/directory;' "$desktop" || fail "the desktop entry does not declare folders"

# The library's package.
for file in usr/include/filelist/FileList.h usr/include/filelist/platform/ListViewBase.h \
    usr/lib/cmake/FileList/FileListConfig.cmake usr/lib/cmake/FileList/FileListConfigVersion.cmake \
    usr/lib/pkgconfig/filelist.pc usr/share/doc/brovia-dev/copyright; do
    [ -e "$root/$file" ] || fail "brovia-dev: no /$file"
done
ls "$root"/usr/lib/libfilelist.* >/dev/null 2>&1 || fail "brovia-dev: no library"
# The CMake and pkg-config files find everything relative to where they lie.
grep -rl "$BUILD" "$root/usr/lib/cmake" "$root/usr/lib/pkgconfig" && fail "brovia-dev: a build path in the CMake or pkg-config files"
PKG_CONFIG_PATH="$root/usr/lib/pkgconfig" pkg-config --exists filelist || fail "brovia-dev: filelist.pc unusable"

# The program starts from the unpacked tree and keeps running: still there
# after a few seconds means it did not fail to load or crash on start.
LD_LIBRARY_PATH="$root/usr/lib" QT_QPA_PLATFORM=offscreen timeout 3 "$root/usr/bin/brovia"
status=$?
[ "$status" -eq 124 ] || fail "the unpacked program ended with status $status instead of running"

echo "package_deb: brovia and brovia-dev $VERSION unpack, validate and start"
