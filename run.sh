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
kx2_demo_folder "$MODE" "$RUN_DIR"
if [[ -d "$HALVIK_STORE" ]]; then
    mkdir -p "$RUN_DIR/home/.local/share" && cp -r "$HALVIK_STORE" "$RUN_DIR/home/.local/share/Halvik"
fi
if [[ "${KX2_DEMO_UPDATE:-}" == newer ]]; then
    sed -i 's#^UpdateServer=http://127.0.0.1:18109/update/$#UpdateServer=http://127.0.0.1:18109/update/newer/#' \
        "$RUN_DIR/zub.ini"
fi
cd "$RUN_DIR"

kx2_demo_env "$RUN_DIR"
# The desk's exchange clock follows the simulated market's, which starts where market.txt says
# and runs at its speed (a fill's time and the desk's clock agree at any speed).
kx2_demo_clock "$RUN_DIR"
PEER_PID=""
trap '[[ -z "$PEER_PID" ]] || kill "$PEER_PID" 2>/dev/null || true' EXIT
kx2_demo_servers "$BIN" "$RUN_DIR"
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
