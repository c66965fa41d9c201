#!/usr/bin/env bash
# Builds everything and runs every test program, installing missing Debian packages first.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/common.sh

kx2_install_packages
kx2_build

export QT_QPA_PLATFORM=offscreen
cd "$BUILD_DIR"
ctest --output-on-failure -j "$(nproc)" --timeout 600
