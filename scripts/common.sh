# Shared steps of test.sh and run.sh: package installation and the build.
BUILD_DIR="${KX2_BUILD_DIR:-build}"

kx2_install_packages() {
    local missing=()
    local pkg
    while read -r pkg; do
        [[ -z "$pkg" || "$pkg" == \#* ]] && continue
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$pkg")
        fi
    done < packages.txt
    if ((${#missing[@]})); then
        local sudo=""
        [[ $(id -u) -ne 0 ]] && sudo="sudo"
        echo "Installing missing packages: ${missing[*]}"
        $sudo apt-get update
        DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
    fi
}

kx2_build() {
    if [[ ! -f "$BUILD_DIR/build.ninja" ]]; then
        cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
    fi
    cmake --build "$BUILD_DIR" -j "$(nproc)"
}

# The demo's run folder for a mode ("" the dealing desk, i, ae, qux) at $2, made afresh from
# demo/: the servers' configuration, the mode's zub.ini and default desktop, the user's files.
kx2_demo_folder() {
    local mode="$1" dir="$2"
    rm -rf "$dir"
    mkdir -p "$dir/registry" "$dir/system" "$dir/home"
    cp -r demo/* "$dir/"
    # The custom information file is looked up in the user's own folder, not the start folder.
    mkdir -p "$dir/home/Documents/kx2" && cp demo/custominfo.ini "$dir/home/Documents/kx2/"
    if [[ "$mode" == qux ]]; then
        # The Qux variant is the dealing desk with its own settings: its [CLIENT APP] keys, then
        # the desk's that it does not set, then the other sections of both.
        {
            awk '/^\[/ { on = ($0 == "[CLIENT APP]") } on' demo/zub_qux.ini
            awk 'FNR == 1 { file++ } /^\[/ { on = ($0 == "[CLIENT APP]"); next }
                 !on || !/=/ { next }
                 { key = tolower(substr($0, 1, index($0, "=") - 1)) }
                 file == 1 { set[key] = 1; next }
                 !(key in set)' demo/zub_qux.ini demo/zub.ini
            echo
            awk '/^\[/ { on = ($0 != "[CLIENT APP]") } on' demo/zub_qux.ini
            echo
            awk '/^\[/ { skip = ($0 == "[CLIENT APP]") } !skip' demo/zub.ini
        } > "$dir/zub.ini"
    elif [[ -n "$mode" ]]; then
        # The mode's own [CLIENT APP] section in place of the dealing desk's.
        {
            cat "demo/zub_$mode.ini"
            echo
            awk '/^\[/ { skip = ($0 == "[CLIENT APP]") } !skip' demo/zub.ini
        } > "$dir/zub.ini"
        # The mode's own default desktop, where it has one.
        if [[ -f "demo/DockLayout_$mode.dmlt" ]]; then
            cp "demo/DockLayout_$mode.dmlt" "$dir/DockLayout_Default.dmlt"
        fi
        # The mode's own user files over the desk's (an internet client's batch templates name
        # its own account, not the desk's).
        if [[ -d "demo/home_$mode" ]]; then
            cp -r "demo/home_$mode/." "$dir/home/"
        fi
    fi
    # The stand-in set-up's signature, made at build time, beside the demo's "newer" index; with
    # KX2_DEMO_UPDATE=newer "Check Update" asks that index, which offers the signed set-up.
    if [[ -d "$BUILD_DIR/demo-update" ]]; then
        cp "$BUILD_DIR/demo-update/"* "$dir/updateserver/newer/"
    fi
}

# The environment of a program started in the run folder $1: everything stays inside it
# (registry, "Windows folder", user documents).
kx2_demo_env() {
    local dir="$1"
    export KX2_REGISTRY_DIR="$dir/registry"
    export KX2_SYSTEM_DIR="$dir/system"
    export KX2_INI_HOST=127.0.0.1:9
    export KX2_DB_ALIAS_FILE="$dir/dbalias.ini"
    export HOME="$dir/home"
    export no_proxy='*' NO_PROXY='*'
    # The web engine refuses its sandbox to root (as in containers); run it without one there.
    if [[ $(id -u) -eq 0 ]]; then
        export QTWEBENGINE_DISABLE_SANDBOX=1
        export QTWEBENGINE_CHROMIUM_FLAGS="${QTWEBENGINE_CHROMIUM_FLAGS:-} --no-sandbox"
    fi
}

# KX2_MARKET_CLOCK from the run folder's market.txt: its start, from now, at its speed.
kx2_demo_clock() {
    local start speed
    start="$(awk '$1 == "start" { print $2 }' "$1/market.txt" 2>/dev/null | tail -n 1)"
    speed="$(awk '$1 == "speed" { print $2 }' "$1/market.txt" 2>/dev/null | tail -n 1)"
    if [[ -n "$start" ]]; then
        export KX2_MARKET_CLOCK="$start@$(date +%s%3N)${speed:+x$speed}"
    fi
}

# Starts the simulated servers (testpeer of the bin folder $1) on the run folder $2, its output
# in $2/testpeer.log, and waits until they listen; PEER_PID is the server process. Fails with
# the servers' output when they end first.
kx2_demo_servers() {
    local bin="$1" dir="$2"
    (cd "$dir" && exec "$bin/testpeer" "$dir") > "$dir/testpeer.log" 2>&1 &
    PEER_PID=$!
    for _ in $(seq 1 100); do
        if [[ $(grep -c "on 127.0.0.1" "$dir/testpeer.log" 2>/dev/null || true) -ge 3 ]]; then
            return 0
        fi
        if ! kill -0 "$PEER_PID" 2>/dev/null; then
            cat "$dir/testpeer.log" >&2
            return 1
        fi
        sleep 0.1
    done
}

# The X window of the first visible window of kx2 whose name matches the extended regular
# expression $1, waiting up to $2 seconds; empty when none shows. The names are compared here,
# because xdotool's own --name search misses a window whose name is the bare program name (the
# risk disclosure's).
kx2_find_window() {
    local end=$((SECONDS + $2)) win
    while :; do
        for win in $(xdotool search --onlyvisible --class kx2 2>/dev/null || true); do
            if [[ "$(xdotool getwindowname "$win" 2>/dev/null || true)" =~ $1 ]]; then
                echo "$win"
                return 0
            fi
        done
        ((SECONDS < end)) || return 0
        sleep 0.1
    done
}
