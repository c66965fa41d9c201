#!/usr/bin/env bash
# Runs ./test.sh as a newcomer's fresh machine does: a fresh clone of a commit in a folder of
# its own, an empty home and empty cache and config folders, a cold compiler cache, cold font
# and shader caches, CI=true. The suite runs three times in a row pinned to two cores (the
# first run builds, the others rebuild nothing), then once on every core; each run's count of
# passed and failed tests and its time are printed, and the logs kept.
#
#   scripts/fresh-machine-test.sh [--keep-ccache] [--cores 0,1] [--runs 3] [--no-all-cores]
#                                 [--keep] [commit]
#
#   commit          what to clone (default: HEAD of this repository)
#   --keep-ccache   build through the shared compiler cache instead of an empty one: a quick
#                   run that still starts from a fresh clone and cold font and shader caches
#   --cores LIST    the cores the pinned runs use (taskset's list; default 0,1)
#   --runs N        the number of pinned runs (default 3)
#   --no-all-cores  leaves out the last run on every core
#   --keep          keeps the temporary folder (clone, build, logs) afterwards
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
keep_ccache=0 cores=0,1 runs=3 all_cores=1 keep=0 commit=HEAD
while (($#)); do
    case "$1" in
    --keep-ccache) keep_ccache=1 ;;
    --cores) cores=$2; shift ;;
    --runs) runs=$2; shift ;;
    --no-all-cores) all_cores=0 ;;
    --keep) keep=1 ;;
    -h | --help) sed -n '2,19p' "$0"; exit 0 ;;
    -*) echo "unknown option $1" >&2; exit 2 ;;
    *) commit=$1 ;;
    esac
    shift
done
commit=$(git -C "$repo" rev-parse --verify "$commit^{commit}")
# The shared cache as the caller's ccache finds it, read before HOME changes.
shared_ccache=$(ccache -k cache_dir 2>/dev/null || true)

top=$(mktemp -d "${TMPDIR:-/tmp}/kx2-fresh.XXXXXX")
if ((keep)); then
    echo "kept in $top"
else
    trap 'rm -rf "$top"' EXIT
fi
mkdir -p "$top"/{home,cache,config,data,runtime,ccache,fontcache,logs}
chmod 700 "$top/runtime"

echo "fresh clone of $commit into $top/kx2"
git clone --quiet --no-local "$repo" "$top/kx2"
git -C "$top/kx2" checkout --quiet --detach "$commit"

# Fontconfig reads the system's rules but keeps its cache in an empty folder: the first
# program to ask for a font scans every font, as on a machine that never ran one.
cat >"$top/fonts.conf" <<EOF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <dir>/usr/share/fonts</dir>
  <dir>/usr/local/share/fonts</dir>
  <dir prefix="xdg">fonts</dir>
  <include ignore_missing="yes">/etc/fonts/conf.d</include>
  <cachedir>$top/fontcache</cachedir>
</fontconfig>
EOF

ccache_dir="$top/ccache"
if ((keep_ccache)) && [[ -n "$shared_ccache" ]]; then
    ccache_dir=$shared_ccache
fi

# Only what a login shell of a new user holds, and the test's own settings.
fresh_env=(env -i
    PATH="$PATH" LANG="${LANG:-C.UTF-8}" TERM="${TERM:-dumb}" USER="${USER:-root}"
    HOME="$top/home"
    XDG_CACHE_HOME="$top/cache" XDG_CONFIG_HOME="$top/config" XDG_DATA_HOME="$top/data"
    XDG_RUNTIME_DIR="$top/runtime"
    CCACHE_DIR="$ccache_dir"
    FONTCONFIG_FILE="$top/fonts.conf"
    MESA_SHADER_CACHE_DIR="$top/cache/mesa_shader_cache"
    CI=true)

summary=()
# One run of ./test.sh in the clone, pinned to the cores given (all when empty): its count of
# passed and failed tests and its time.
run() {
    local name=$1 pin=$2 log
    log="$top/logs/$(echo "$1" | tr -c 'A-Za-z0-9\n' '_').log"
    local start end status=0
    start=$(date +%s)
    if [[ -n "$pin" ]]; then
        (cd "$top/kx2" && "${fresh_env[@]}" taskset -c "$pin" ./test.sh) >"$log" 2>&1 || status=$?
    else
        (cd "$top/kx2" && "${fresh_env[@]}" ./test.sh) >"$log" 2>&1 || status=$?
    fi
    end=$(date +%s)
    local counts
    counts=$(grep -aE '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -1 || true)
    local passed="?" failed="?" total="?"
    if [[ $counts =~ ([0-9]+)\ tests?\ failed\ out\ of\ ([0-9]+) ]]; then
        failed=${BASH_REMATCH[1]}
        total=${BASH_REMATCH[2]}
        passed=$((total - failed))
    fi
    local line
    line=$(printf '%-14s %s passed, %s failed of %s, %dm%02ds, exit %d' "$name" "$passed" "$failed" \
        "$total" $(((end - start) / 60)) $(((end - start) % 60)) "$status")
    echo "$line"
    if ((status)); then
        grep -aE '^\s+[0-9]+ - .* \((Failed|Timeout|SEGFAULT|Subprocess aborted|Exception)\)' "$log" |
            sed 's/^/    /' || true
        echo "    log: $log"
        keep=1
        trap - EXIT
    fi
    summary+=("$line")
}

echo "compiler cache: $ccache_dir; pinned runs on cores $cores"
for ((i = 1; i <= runs; ++i)); do
    run "cores $cores #$i" "$cores"
done
if ((all_cores)); then
    run "all $(nproc) cores" ""
fi
echo "--- summary ($commit) ---"
printf '%s\n' "${summary[@]}"
if ((keep)); then
    echo "logs in $top/logs"
fi
