#!/usr/bin/env bash
# Builds the fuzz targets with clang and the address and undefined-behaviour sanitizers in a
# build folder of their own, then runs every target for the given number of seconds
# (default 60). Not part of ./test.sh.
#
#   fuzz/run.sh [seconds]        FUZZ_JOBS=n runs n targets at a time (default 1)
#   FUZZ_TARGETS="fuzz_ini fuzz_format" fuzz/run.sh 30    only those
#
# Inputs that make a target crash, hang or report land in the build folder's artifacts/;
# each becomes a normal test beside the code it broke.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-60}"
jobs="${FUZZ_JOBS:-1}"
build="${KX2_FUZZ_BUILD_DIR:-build-fuzz}"

source scripts/common.sh
kx2_install_packages
fuzz_packages=(clang libclang-rt-14-dev libc-bin locales)
missing=()
for pkg in "${fuzz_packages[@]}"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' ||
        missing+=("$pkg")
done
if ((${#missing[@]})); then
    sudo=""
    [[ $(id -u) -ne 0 ]] && sudo="sudo"
    echo "Installing missing packages: ${missing[*]}"
    $sudo apt-get update
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi

if [[ ! -f "$build/build.ninja" ]]; then
    CC=clang CXX=clang++ cmake -S fuzz -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$build" --target fuzz_all -j "$(nproc)"

# Number parsing is fuzzed under a comma-decimal locale; build it where the system has none.
locales="$PWD/$build/locales"
if [[ ! -d "$locales/de_DE.UTF-8" ]]; then
    mkdir -p "$locales"
    localedef -i de_DE -f UTF-8 "$locales/de_DE.UTF-8" 2>/dev/null || true
fi
export LOCPATH="$locales"
export QT_QPA_PLATFORM=offscreen KX2_TESTING=1
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$PWD/fuzz/lsan.supp}"

if [[ -n "${FUZZ_TARGETS:-}" ]]; then
    read -r -a targets <<<"$FUZZ_TARGETS"
else
    targets=()
    for src in fuzz/targets/fuzz_*.cpp; do
        targets+=("$(basename "$src" .cpp)")
    done
fi

mkdir -p "$build/corpus" "$build/artifacts" "$build/logs"
run_one() {
    local t="$1" seconds="$2" build="$3"
    local seeds="fuzz/seeds/${t#fuzz_}" corpus="$build/corpus/$t" dict=()
    mkdir -p "$corpus"
    [[ -f "fuzz/dict/${t#fuzz_}.dict" ]] && dict=(-dict="fuzz/dict/${t#fuzz_}.dict")
    local dirs=("$corpus")
    [[ -d "$seeds" ]] && dirs+=("$seeds")
    local asan="$ASAN_OPTIONS"
    # Leak stacks through libcrypto need the slow unwinder to reach the suppressed frame.
    case "$t" in fuzz_secureclient | fuzz_tunnelframes) asan="$asan:fast_unwind_on_malloc=0" ;; esac
    if ASAN_OPTIONS="$asan" "$build/bin/$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 \
        -max_len=8192 -print_final_stats=1 -artifact_prefix="$build/artifacts/$t-" \
        "${dict[@]}" "${dirs[@]}" >"$build/logs/$t.log" 2>&1; then
        echo "$t: ok, $(grep -o 'stat::number_of_executed_units: *[0-9]*' "$build/logs/$t.log" |
            grep -o '[0-9]*$') inputs"
    else
        echo "$t: FAILED, see $build/logs/$t.log and $build/artifacts/"
        return 1
    fi
}
export -f run_one

status=0
printf '%s\n' "${targets[@]}" |
    xargs -P "$jobs" -I{} bash -c 'run_one "$@"' _ {} "$seconds" "$build" || status=1
exit $status
