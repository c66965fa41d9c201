#!/usr/bin/env bash
# Builds the main program's tests under the address and undefined-behaviour sanitizers in a
# build folder of its own (build-asan/, or KX2_ASAN_BUILD_DIR) and runs the desk sequence of
# every mode in it: every view opened, the default layout loaded again and again, the desktop
# saved and loaded, the screen locked and unlocked, File > Exit, and every registered view
# arranged and reloaded again and again, also after a relogin; then the same program runs the
# desk sequence of each mode on a real X display, every key and click through the X server
# (scripts/x-desk-sequence.sh). Any use of freed memory, overflow or undefined behaviour ends
# the run with the sanitizer's report and a non-zero status.
#
#   scripts/sanitized-test.sh                 the sequences of the three modes, offscreen and on X
#   scripts/sanitized-test.sh xdesk           the X sequences only
#   scripts/sanitized-test.sh 'Modes/DeskSequenceTest.*/iMode'     a gtest filter of one's own
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh
kx2_install_packages

build="${KX2_ASAN_BUILD_DIR:-build-asan}"
filter="${1:-Modes/DeskSequenceTest.*:Modes/DeskReloadTest.*}"
if [[ ! -f "$build/build.ninja" ]]; then
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKX2_SANITIZE=ON
fi
cmake --build "$build" --target kx2 kx2main_tests testpeer_program -j "${KX2_JOBS:-$(nproc)}"

home="$PWD/$build/testhome/sanitized"
rm -rf "$home"
mkdir -p "$home/registry" "$home/system" "$home/documents"
# Leaks at exit are Qt's and the web engine's caches; what this run looks for is memory used
# wrongly while the desk runs.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1:halt_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
if [[ $(id -u) -eq 0 ]]; then
    export QTWEBENGINE_DISABLE_SANDBOX=1
    export QTWEBENGINE_CHROMIUM_FLAGS="${QTWEBENGINE_CHROMIUM_FLAGS:-} --no-sandbox"
fi
if [[ "${1:-}" != xdesk ]]; then
    (
        export QT_QPA_PLATFORM=offscreen KX2_TESTING=1 KX2_INI_HOST=127.0.0.1:9
        export KX2_REGISTRY_DIR="$home/registry" KX2_SYSTEM_DIR="$home/system" KX2_DOCUMENTS_DIR="$home/documents"
        "$build/bin/kx2main_tests" "--gtest_filter=$filter"
    )
fi
if [[ -z "${1:-}" || "${1:-}" == xdesk ]]; then
    # The sanitized program is slower: each wait gets more time.
    for mode in db i ae; do
        KX2_BUILD_DIR="$build" XDESK_TIMEOUT="${XDESK_TIMEOUT:-180}" scripts/x-desk-sequence.sh "$mode"
    done
fi
