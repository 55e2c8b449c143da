#!/bin/sh
# Installs what is missing, builds and starts the explorer.
set -e
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
./scripts/build.sh
exec ./build/app/brovia "$@"
