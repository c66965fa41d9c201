#!/usr/bin/env bash
# Runs a test program on the X platform under an X server of its own: Xvfb on a free display,
# no window manager, so the keys and clicks a test sends with xdotool reach the program as a
# keyboard's and a mouse's do. Exits 77 (skipped) when Xvfb or xdotool is not installed.
#
#   scripts/xtest.sh <test program> [its arguments]
set -uo pipefail
for tool in Xvfb xdotool; do
    command -v "$tool" >/dev/null || { echo "xtest: $tool is not installed" >&2; exit 77; }
done
dir="$(mktemp -d)"
xvfb=""
trap 'kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null; rm -rf "$dir"' EXIT
# An X server starting or stopping beside ours can take its display away before the program
# connects: the display must answer, else the server is started again on another one.
for try in 1 2 3; do
    if [[ -n "$xvfb" ]]; then
        kill "$xvfb" 2>/dev/null
        wait "$xvfb" 2>/dev/null
    fi
    rm -f "$dir/display"
    Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp 3>"$dir/display" >/dev/null 2>&1 &
    xvfb=$!
    end=$((SECONDS + 30))
    until [[ -s "$dir/display" ]] || ! kill -0 "$xvfb" 2>/dev/null || ((SECONDS >= end)); do
        sleep 0.05
    done
    if [[ -s "$dir/display" ]]; then
        export DISPLAY=":$(tr -d '[:space:]' <"$dir/display")" QT_QPA_PLATFORM=xcb
        kill -0 "$xvfb" 2>/dev/null && xdotool getdisplaygeometry >/dev/null 2>&1 && break
    fi
    echo "xtest: Xvfb did not start or its display does not answer (try $try)" >&2
    ((try < 3)) || exit 1
done
"$@"
