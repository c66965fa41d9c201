#!/usr/bin/env bash
# Measures the build as a two-core machine without a compiler cache sees it: a fresh clone
# in a temporary folder, configured and built cold, then rebuilt after touching one unit of
# Source/ and after touching one header of runtime/. Reports the ten slowest compile steps
# and the link times of the models library, the main window's library and their test
# programs, from Ninja's log.
#
#   scripts/build-times.sh [REV]        REV: the commit to measure (default HEAD)
#
# KX2_BT_CPUS picks the cores (default 0,1), KX2_BT_UNIT and KX2_BT_HEADER the files touched,
# KX2_BT_TARGETS the targets built (default all), KX2_BT_KEEP=1 keeps the temporary folder.
# A cold build of the whole tree takes many minutes: the folder is named on stderr at the
# start, and a run that stops (an error, Ctrl-C) reports the steps it finished.
set -euo pipefail
cd "$(dirname "$0")/.."

REV="${1:-HEAD}"
CPUS="${KX2_BT_CPUS:-0,1}"
UNIT="${KX2_BT_UNIT:-Source/Models/PortfolioList.cpp}"
HEADER="${KX2_BT_HEADER:-runtime/rtIniFile.h}"
TARGETS=()
if [[ -n "${KX2_BT_TARGETS:-}" ]]; then
    read -ra TARGETS <<< "--target $KX2_BT_TARGETS"
fi
COMMIT="$(git rev-parse --short "$REV")"

WORK="$(mktemp -d "${TMPDIR:-/tmp}/kx2-build-times.XXXXXX")"
if [[ "${KX2_BT_KEEP:-0}" != 1 ]]; then
    trap 'rm -rf "$WORK"' EXIT
fi
echo "Measuring in $WORK (Ninja's log: $WORK/build/.ninja_log)" >&2
git clone -q --no-checkout . "$WORK/src"
git -C "$WORK/src" checkout -q "$COMMIT"

export CCACHE_DISABLE=1
PIN=(taskset -c "$CPUS")
JOBS="$("${PIN[@]}" nproc)"
B="$WORK/build"
cd "$WORK/src"

now() { date +%s.%N; }
since() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.1f", b - a }'; }
# CPU: user + system seconds of every finished child of this shell so far. Called as a plain
# command, never in $(...) or a pipe, whose subshell has no children of its own.
cpu() {
    times > "$WORK/times"
    CPU=$(awk 'NR == 2 { n = split($0, t, /[ms]+/); s = 0
        for (i = 1; i < n; i += 2) s += t[i] * 60 + t[i + 1]; printf "%.1f", s }' "$WORK/times")
}
cpu_since() { awk -v a="$1" -v b="$CPU" 'BEGIN { printf "%.1f", b - a }'; }
load() { cut -d' ' -f1-3 /proc/loadavg; }

# Milliseconds of each step that ran since line $1 of Ninja's log (first run: line 2).
ninja_steps() {
    tail -n +"$1" "$B/.ninja_log" | awk -F'\t' '!/^#/ { print $2 - $1 "\t" $4 }'
}
step_time() { # $1: first log line, $2: output path pattern
    ninja_steps "$1" | awk -F'\t' -v p="$2" '$2 ~ p { printf "%.1f s", $1 / 1000; found = 1 }
        END { if (!found) printf "-" }'
}
log_lines() { wc -l < "$B/.ninja_log"; }
partial() {
    [[ -f "$B/.ninja_log" ]] || return 0
    ninja_steps 2 | awk -F'\t' '{ s += $1; n++ } END {
        printf "Stopped: %d steps finished, %.1f s of summed step time\n", n, s / 1000 }' >&2
}
trap 'partial; trap - INT; kill -INT $$' INT
trap partial ERR

load_start=$(load)
cpu; t0=$(now) c0=$CPU
"${PIN[@]}" cmake -S . -B "$B" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo > "$WORK/configure.log"
cpu; configure=$(since "$t0") configure_cpu=$(cpu_since "$c0")
t1=$(now) c1=$CPU
"${PIN[@]}" cmake --build "$B" -j "$JOBS" ${TARGETS[@]+"${TARGETS[@]}"} > "$WORK/build.log"
cpu; build=$(since "$t1") build_cpu=$(cpu_since "$c1")
total=$(since "$t0") total_cpu=$(cpu_since "$c0")
cold_models=$(step_time 2 'libkx2models\.so$')
cold_main=$(step_time 2 'libkx2main\.so$')
cold_models_tests=$(step_time 2 'bin/kx2models_tests$')
cold_main_tests=$(step_time 2 'bin/kx2main_tests$')
slowest=$(ninja_steps 2 | grep -E '\.(o|gch)$' | sort -rn | head -10 |
    awk -F'\t' '{ sub(/.*CMakeFiles\//, "", $2); printf "| %.1f s | `%s` |\n", $1 / 1000, $2 }')
steps=$(ninja_steps 2 | wc -l)

# A changed unit of the models: its compile, the library link and the relinks of the floors
# above it and of their test programs.
mark=$(($(log_lines) + 1))
touch "$UNIT"
cpu; t2=$(now) c2=$CPU
"${PIN[@]}" cmake --build "$B" -j "$JOBS" ${TARGETS[@]+"${TARGETS[@]}"} > "$WORK/rebuild-unit.log"
cpu; unit=$(since "$t2") unit_cpu=$(cpu_since "$c2")
unit_models=$(step_time "$mark" 'libkx2models\.so$')
unit_main=$(step_time "$mark" 'libkx2main\.so$')
unit_models_tests=$(step_time "$mark" 'bin/kx2models_tests$')
unit_main_tests=$(step_time "$mark" 'bin/kx2main_tests$')
unit_relinked=$(ninja_steps "$mark" | grep -cE '\.so$|bin/[^/.]+$' || true)
unit_steps=$(ninja_steps "$mark" | wc -l)

mark=$(($(log_lines) + 1))
touch "$HEADER"
cpu; t3=$(now) c3=$CPU
"${PIN[@]}" cmake --build "$B" -j "$JOBS" ${TARGETS[@]+"${TARGETS[@]}"} > "$WORK/rebuild-header.log"
cpu; header=$(since "$t3") header_cpu=$(cpu_since "$c3")
header_steps=$(ninja_steps "$mark" | wc -l)

cat <<EOF
Build times of $COMMIT${KX2_BT_TARGETS:+ (targets: $KX2_BT_TARGETS)}, cores $CPUS ($JOBS jobs), ccache off, RelWithDebInfo, $(g++ -dumpfullversion) / $(ninja --version)
Load average (1, 5, 15 min) at the start: $load_start, at the end: $(load)

| step | time | processor time |
| --- | --- | --- |
| configure | $configure s | $configure_cpu s |
| cold build ($steps steps) | $build s | $build_cpu s |
| configure + cold build | $total s | $total_cpu s |
| rebuild after touching \`$UNIT\` ($unit_steps steps) | $unit s | $unit_cpu s |
| rebuild after touching \`$HEADER\` ($header_steps steps) | $header s | $header_cpu s |

| link | cold build | after the touched unit |
| --- | --- | --- |
| libkx2models.so | $cold_models | $unit_models |
| libkx2main.so | $cold_main | $unit_main |
| kx2models_tests | $cold_models_tests | $unit_models_tests |
| kx2main_tests | $cold_main_tests | $unit_main_tests |

Libraries and programs linked again after the touched unit: $unit_relinked

Ten slowest compile steps of the cold build:

| time | object |
| --- | --- |
$slowest
EOF
