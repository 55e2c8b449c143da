#!/bin/sh
# Installs the Debian 12 packages that building, running and testing need.
# Skips the package manager when everything is already there.
set -e
# clang-14 and libclang-rt-14-dev (libFuzzer and the sanitizer runtimes) build
# the fuzz targets and take part in the installed-header check; python3 lets
# the end-to-end check close the window and checks the shared libraries'
# exports;
# gtk-update-icon-cache writes the icon caches of the icon test's own theme.
PACKAGES="cmake ninja-build g++ qt6-base-dev libqt6svg6 libgl-dev libbenchmark-dev \
  adwaita-icon-theme gtk-update-icon-cache shared-mime-info fonts-dejavu-core xvfb xauth x11-utils imagemagick xdotool tesseract-ocr tesseract-ocr-eng \
  python3 clang-14 libclang-rt-14-dev"
# The Qt Designer plugin and its test (Qt's UiTools needs the OpenGL module's
# CMake files); the install test (pkg-config) and the Debian packages (CPack's
# file, dpkg-shlibdeps, appstreamcli, desktop-file-validate, lintian).
PACKAGES="$PACKAGES qt6-tools-dev libqt6opengl6-dev pkg-config file dpkg-dev appstream desktop-file-utils lintian"
# slowfs, the slow pass-through file system the slow-mount tests mount
# (libfuse3-dev to build it, fuse3 for fusermount3).
PACKAGES="$PACKAGES libfuse3-dev fuse3"
# The QML module FileList and its test (Qt Qml; QtQuick for the test's
# delegates, which needs QtQml.WorkerScript), and Qt Labs FolderListModel
# beside which bench_models measures the model.
PACKAGES="$PACKAGES qt6-declarative-dev qml6-module-qtquick qml6-module-qtqml-workerscript \
  qml6-module-qt-labs-folderlistmodel"
# The desktop's opener, which opens a file in its default application, and
# what it tells a file's type by (the end-to-end check opens a file).
PACKAGES="$PACKAGES xdg-utils file"
missing=""
for p in $PACKAGES; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null 2>&1; then
    echo "Missing packages:$missing" >&2
    echo "Install them as root: apt-get install$missing" >&2
    exit 1
  fi
  SUDO=sudo
fi
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends $missing
