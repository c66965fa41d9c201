#!/usr/bin/env bash
# Builds everything and runs every test program, installing missing Debian packages first.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/common.sh

kx2_install_packages
kx2_build

export QT_QPA_PLATFORM=offscreen
repo=$(pwd)
cd "$BUILD_DIR"
# The demo entries spend about half their time waiting on their simulated servers: a small
# machine runs at least four at once to keep its cores busy.
jobs=$(nproc)
if ((jobs < 4)); then jobs=4; fi
status=0
ctest --output-on-failure -j "$jobs" --timeout 600 || status=$?
if ((status)); then
    echo "--- why the failed tests failed ---"
    bash "$repo/scripts/failure-digest.sh" Testing/Temporary/LastTest.log
fi
exit "$status"
