#!/bin/sh
# Installs the Debian 12 packages that building, running and testing need.
# Skips the package manager when everything is already there.
set -e
# clang-14 and libclang-rt-14-dev (libFuzzer and the sanitizer runtimes) build
# the fuzz targets; python3 lets the end-to-end check close the window.
PACKAGES="cmake ninja-build g++ qt6-base-dev libqt6svg6 libgl-dev libbenchmark-dev \
  adwaita-icon-theme shared-mime-info fonts-dejavu-core xvfb xauth x11-utils imagemagick xdotool tesseract-ocr tesseract-ocr-eng \
  python3 clang-14 libclang-rt-14-dev"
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
