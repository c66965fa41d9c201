#!/usr/bin/env bash
# Builds kx2 and the simulated servers, starts the servers on 127.0.0.1 with the demo
# configuration of demo/, and starts kx2 against them. Log in as user "demo" with the
# password "demo1234". Without a display the program runs under Xvfb, where the demo login
# is typed in by xdotool.
#
#   ./run.sh       the dealing desk (DB-Mode)
#   ./run.sh i     an internet client (i-Mode, demo/zub_i.ini)
#   ./run.sh ae    an account executive (AE-Mode, demo/zub_ae.ini)
#   ./run.sh qux   the dealing desk of the Qux variant (DB-Mode, demo/zub_qux.ini)
#
# With KX2_DEMO_UPDATE=newer, Help > "Check Update" finds the demo's newer version and the
# updater fetches, checks and runs its stand-in set-up (it writes update-installed.txt).
#
# While it runs, lines appended to build/demo-run/push.txt are pushed by the servers (see
# demo/push.txt).
set -euo pipefail
cd "$(dirname "$0")"
MODE="${1:-}"
case "$MODE" in
    "" | i | ae | qux) ;;
    *)
        echo "usage: $0 [i|ae|qux]" >&2
        exit 2
        ;;
esac
source scripts/common.sh

kx2_install_packages
if [[ ! -f "$BUILD_DIR/build.ninja" ]]; then
    cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$BUILD_DIR" --target kx2 testpeer_program Quarlo -j "$(nproc)"

BIN="$(cd "$BUILD_DIR/bin" && pwd)"
RUN_DIR="$(cd "$BUILD_DIR" && pwd)/demo-run"
# The device-binding library's store outlives a run, as it would on a user's machine, so a
# device bound in one run logs in without a code in the next (demo/README.md, user "bound").
HALVIK_STORE="$(cd "$BUILD_DIR" && pwd)/demo-halvik"
if [[ -d "$RUN_DIR/home/.local/share/Halvik" ]]; then
    rm -rf "$HALVIK_STORE" && cp -r "$RUN_DIR/home/.local/share/Halvik" "$HALVIK_STORE"
fi
rm -rf "$RUN_DIR"
mkdir -p "$RUN_DIR/registry" "$RUN_DIR/system" "$RUN_DIR/home"
if [[ -d "$HALVIK_STORE" ]]; then
    mkdir -p "$RUN_DIR/home/.local/share" && cp -r "$HALVIK_STORE" "$RUN_DIR/home/.local/share/Halvik"
fi
cp -r demo/* "$RUN_DIR/"
# The custom information file is looked up in the user's own folder, not the start folder.
mkdir -p "$RUN_DIR/home/Documents/kx2" && cp demo/custominfo.ini "$RUN_DIR/home/Documents/kx2/"
if [[ "$MODE" == qux ]]; then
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
    } > "$RUN_DIR/zub.ini"
elif [[ -n "$MODE" ]]; then
    # The mode's own [CLIENT APP] section in place of the dealing desk's.
    {
        cat "demo/zub_$MODE.ini"
        echo
        awk '/^\[/ { skip = ($0 == "[CLIENT APP]") } !skip' demo/zub.ini
    } > "$RUN_DIR/zub.ini"
    # The mode's own default desktop, where it has one.
    if [[ -f "demo/DockLayout_$MODE.dmlt" ]]; then
        cp "demo/DockLayout_$MODE.dmlt" "$RUN_DIR/DockLayout_Default.dmlt"
    fi
    # The mode's own user files over the desk's (an internet client's batch templates name
    # its own account, not the desk's).
    if [[ -d "demo/home_$MODE" ]]; then
        cp -r "demo/home_$MODE/." "$RUN_DIR/home/"
    fi
fi
# The stand-in set-up's signature, made at build time, beside the demo's "newer" index; with
# KX2_DEMO_UPDATE=newer "Check Update" asks that index, which offers the signed set-up.
if [[ -d "$BUILD_DIR/demo-update" ]]; then
    cp "$BUILD_DIR/demo-update/"* "$RUN_DIR/updateserver/newer/"
fi
if [[ "${KX2_DEMO_UPDATE:-}" == newer ]]; then
    sed -i 's#^UpdateServer=http://127.0.0.1:18109/update/$#UpdateServer=http://127.0.0.1:18109/update/newer/#' \
        "$RUN_DIR/zub.ini"
fi
cd "$RUN_DIR"

# Everything stays inside the run folder: registry, "Windows folder", user documents.
export KX2_REGISTRY_DIR="$RUN_DIR/registry"
export KX2_SYSTEM_DIR="$RUN_DIR/system"
export KX2_INI_HOST=127.0.0.1:9
export KX2_DB_ALIAS_FILE="$RUN_DIR/dbalias.ini"
export HOME="$RUN_DIR/home"
export no_proxy='*' NO_PROXY='*'
# The web engine refuses its sandbox to root (as in containers); run it without one there.
if [[ $(id -u) -eq 0 ]]; then
    export QTWEBENGINE_DISABLE_SANDBOX=1
    export QTWEBENGINE_CHROMIUM_FLAGS="${QTWEBENGINE_CHROMIUM_FLAGS:-} --no-sandbox"
fi

# The desk's exchange clock follows the simulated market's, which starts where market.txt says
# and runs at its speed (a fill's time and the desk's clock agree at any speed).
MARKET_START="$(awk '$1 == "start" { print $2 }' market.txt 2>/dev/null | tail -n 1)"
MARKET_SPEED="$(awk '$1 == "speed" { print $2 }' market.txt 2>/dev/null | tail -n 1)"
if [[ -n "$MARKET_START" ]]; then
    export KX2_MARKET_CLOCK="$MARKET_START@$(date +%s%3N)${MARKET_SPEED:+x$MARKET_SPEED}"
fi
"$BIN/testpeer" "$RUN_DIR" > testpeer.log 2>&1 &
PEER_PID=$!
trap 'kill "$PEER_PID" 2>/dev/null || true' EXIT
for _ in $(seq 1 100); do
    if [[ $(grep -c "on 127.0.0.1" testpeer.log 2>/dev/null || true) -ge 3 ]]; then
        break
    fi
    if ! kill -0 "$PEER_PID" 2>/dev/null; then
        cat testpeer.log >&2
        exit 1
    fi
    sleep 0.1
done
cat testpeer.log

if [[ -n "${DISPLAY:-}" ]]; then
    "$BIN/kx2"
else
    # No display: a virtual one, and the demo user typed into the login dialog.
    xvfb-run -a -s "-screen 0 1920x1080x24" bash -c '
        "$1/kx2" &
        KX2_PID=$!
        WINDOW=$(timeout 60 xdotool search --sync --onlyvisible --name "Tessaline|Logon" | head -1)
        xdotool windowfocus --sync "$WINDOW" 2>/dev/null || true
        xdotool type --delay 40 demo
        xdotool key Return
        xdotool type --delay 40 demo1234
        xdotool key Return
        if [[ "$2" == i ]]; then
            # The internet client shows the risk disclosure, then the consent form, each a
            # page of its own with Agree focused: agree to both as the demo user would. Without
            # a window manager a window cannot be activated, only given the keyboard.
            # The names are compared here: xdotool'"'"'s own --name search misses the risk
            # disclosure, whose window name is the bare program name to it.
            page_window() {
                local w
                for w in $(xdotool search --onlyvisible --class kx2 2>/dev/null || true); do
                    [[ "$w" != "$WINDOW" && "$(xdotool getwindowname "$w" 2>/dev/null || true)" =~ $1 ]] &&
                        { echo "$w"; return 0; }
                done
            }
            for page in "^ValdrinSys Tessaline\$" "^Consent Form"; do
                PAGE=""
                for _ in $(seq 1 120); do
                    PAGE=$(page_window "$page")
                    [[ -n "$PAGE" ]] && break
                    sleep 0.5
                done
                # The page may take the keyboard from its button while it loads: the key is
                # given again while the page stays.
                for _ in $(seq 1 20); do
                    [[ -z "$PAGE" ]] && break
                    xdotool windowfocus --sync "$PAGE" 2>/dev/null || true
                    sleep 1
                    xdotool key space
                    sleep 1.5
                    PAGE=$(page_window "$page")
                done
            done
        fi
        wait "$KX2_PID"
    ' _ "$BIN" "$MODE"
fi
