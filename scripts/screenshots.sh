#!/usr/bin/env bash
# Renders the desk of each mode to docs/screenshots/ (desk.png, imode.png, aemode.png, and
# desk-zh.png, the dealing desk in Traditional Chinese) under a virtual display of 1920x1080:
# starts the demo, logs in as demo/demo1234 (the internet client agrees to the disclosure and
# consent pages), lets the desk fill, opens Order > "Order Book" so the day's orders show,
# takes the shot and stops the demo. The dealing desk's run then opens one view of each area
# from its menu, each alone on the screen, and shoots its window: back office (cash
# settlement), margin monitor, dealing (manual trade), custom ticket, strategy entry and
# option calculator (backoffice.png, marginmon.png, dealing.png, customticket.png,
# strategy.png, optioncalc.png).
#
#   scripts/screenshots.sh            every desk and area
#   scripts/screenshots.sh i          one ("" for the dealing desk and its areas, i, ae, zh)
#
# FILL_SECONDS (default 25) is how long the desk gets to fill after the login.
set -euo pipefail
cd "$(dirname "$0")/.."
REPO="$(pwd)"
source scripts/common.sh
OUT="$REPO/docs/screenshots"
FILL_SECONDS="${FILL_SECONDS:-25}"
mkdir -p "$OUT"

for tool in Xvfb xdotool import flock setsid; do
    command -v "$tool" >/dev/null || { echo "$0: $tool is missing" >&2; exit 1; }
done

XVFB_PID=""
DEMO_PID=""
LOG="$(mktemp -t kx2-screenshots.XXXXXX)"

stop_demo() {
    if [[ -n "$DEMO_PID" ]]; then
        # The demo runs in a session of its own: its group holds flock, run.sh, the servers
        # and kx2, and nothing else.
        kill -TERM -- "-$DEMO_PID" 2>/dev/null || true
        for _ in $(seq 1 50); do
            kill -0 -- "-$DEMO_PID" 2>/dev/null || break
            sleep 0.2
        done
        kill -KILL -- "-$DEMO_PID" 2>/dev/null || true
        DEMO_PID=""
    fi
}

cleanup() {
    stop_demo
    if [[ -n "$XVFB_PID" ]]; then
        kill "$XVFB_PID" 2>/dev/null || true
        wait "$XVFB_PID" 2>/dev/null || true
    fi
    rm -f "$LOG"
}
trap cleanup EXIT

# A display of our own, on the first free number.
DISPLAY_FILE="$(mktemp -t kx2-display.XXXXXX)"
Xvfb -displayfd 4 -screen 0 1920x1080x24 -nolisten tcp 4>"$DISPLAY_FILE" >/dev/null 2>&1 &
XVFB_PID=$!
for _ in $(seq 1 100); do
    [[ -s "$DISPLAY_FILE" ]] && break
    sleep 0.1
done
export DISPLAY=":$(tr -d '[:space:]' < "$DISPLAY_FILE")"
rm -f "$DISPLAY_FILE"
[[ "$DISPLAY" != ":" ]] || { echo "$0: Xvfb did not start" >&2; exit 1; }

# What the screen and the demo's log showed when a step found no window.
evidence() {
    local shot="${TMPDIR:-/tmp}/kx2-screenshots-failed.png"
    import -window root "$shot" 2>/dev/null && echo "$0: the screen is in $shot" >&2
    tail -20 "$LOG" >&2
}

# The id of the first visible window of kx2 whose name matches $1, waiting up to $2 seconds.
find_window() { kx2_find_window "$@"; }

# Agrees to the page whose window is named $1, waiting up to $2 seconds for it to show: the
# page puts its Agree button in focus.
agree_to() {
    local win
    win="$(find_window "$1" "$2")"
    if [[ -z "$win" ]]; then
        echo "$0: no page \"$1\" to agree to" >&2
        evidence
        return 0
    fi
    xdotool windowfocus --sync "$win" 2>/dev/null || true
    sleep 1
    xdotool key space
    sleep 1
}

# Order > "Order Book": the fill pop-ups of the open, which stay on top, are answered first;
# the menu title is clicked, the fourth of the bar in every mode and language. "Order Book"
# comes after the tickets (fifteen, fourteen for the account executive, who has no REPO or
# simplified futures ticket), Bulk Cancel, Event View and Request View. The book then asks
# for its caption.
open_order_book() {
    local mode="$1" lang="$2" main caption keys=(Down Down Down Down Down Down Down Down Down
                                                  Down Down Down Down Down Down Down Down Down)
    [[ "$mode" == ae ]] || keys+=(Down)
    main="$(find_window "^DEMO-" 60)"
    [[ -n "$main" ]] || { echo "$0: no main window" >&2; evidence; return 1; }
    dismiss_fills
    xdotool windowfocus --sync "$main" 2>/dev/null || true
    sleep 0.5
    xdotool key Escape
    if [[ "$lang" == zh ]]; then
        xdotool mousemove --window "$main" 141 10 click 1
    else
        xdotool mousemove --window "$main" 163 8 click 1
    fi
    sleep 1
    xdotool key "${keys[@]}"
    sleep 0.5
    xdotool key Return
    caption="$(find_window "Please input the caption|請輸入標題" 15)"
    if [[ -n "$caption" ]]; then
        xdotool windowfocus --sync "$caption" 2>/dev/null || true
        sleep 0.5
        xdotool key ctrl+a
        xdotool type --delay 40 "Day Book"
        xdotool key Return
    else
        echo "$0: the order book asked no caption" >&2
    fi
}

# Presses the button at the right of the title bar of window $1, the view's own close button.
close_view() {
    local WIDTH=0 HEIGHT=0 X=0 Y=0 SCREEN=0 WINDOW=0
    eval "$(xdotool getwindowgeometry --shell "$1" 2>/dev/null)"
    ((WIDTH > 0)) && xdotool mousemove --window "$1" $((WIDTH - 12)) 10 click 1
    sleep 1
}

# The fill pop-ups of the morning, each answered with its OK button, so no view opens under
# them. They come as the order server replays the day, which a slow start delays: the screen is
# looked at until it has shown none for three seconds. A warning the program raises meanwhile
# is modal: the pop-ups take no key until it is answered, so it is answered first. A desk whose
# pop-ups never stop for a minute is shot as it stands, before the demo's own time runs out.
dismiss_fills() {
    local win quiet=0 found end=$((SECONDS + 60)) name
    while ((quiet < 3)); do
        if ((SECONDS >= end)); then
            echo "$0: the desk's pop-ups did not stop within a minute" >&2
            evidence
            return 0
        fi
        found=0
        for name in "^(Warning|警告)" "^(Order Message|買賣盤訊息)"; do
            for win in $(xdotool search --onlyvisible --name "$name" 2>/dev/null || true); do
                xdotool windowfocus --sync "$win" 2>/dev/null || true
                xdotool key Return
                found=1
                sleep 0.2
            done
        done
        if ((found)); then quiet=0; else quiet=$((quiet + 1)); fi
        sleep 1
    done
}

# Opens the item of the dealing desk's English menu whose title starts $2 pixels from the bar's
# left, reached by the keys $3 ("Down" counts from the top, "Up" from the bottom, separators
# skipped), waits for the window named $4, lets it fill for ten seconds, runs the keys of $5
# in it (a function name, or empty), shoots it to $1 and closes it.
shoot_area() {
    local shot="$1" x="$2" keys="$3" name="$4" fill="${5:-}" main win
    echo "== area: $shot"
    main="$(find_window "^DEMO-" 10)"
    [[ -n "$main" ]] || { echo "$0: no main window" >&2; evidence; return 0; }
    xdotool windowfocus --sync "$main" 2>/dev/null || true
    xdotool mousemove --window "$main" "$x" 8 click 1
    sleep 1
    # shellcheck disable=SC2086
    xdotool key $keys Return
    win="$(find_window "^$name( —|$)" 20)"
    if [[ -z "$win" ]]; then
        echo "$0: no window \"$name\"" >&2
        evidence
        xdotool key Escape
        return 0
    fi
    # The margin monitor takes the order server's accounts a few seconds after its first rows.
    sleep 10
    [[ -z "$fill" ]] || "$fill" "$win"
    import -window "$win" "$OUT/$shot"
    close_view "$win"
}

# Types the demo's first account into the view's Account box, at its top left.
type_account() {
    xdotool windowfocus --sync "$1" 2>/dev/null || true
    xdotool mousemove --window "$1" 120 34 click 1
    xdotool key ctrl+a
    xdotool type --delay 40 A1
    xdotool key Tab
    sleep 2
}

# The account, then 00005 in the ticket's Symbol box, below it.
type_ticket() {
    type_account "$1"
    xdotool mousemove --window "$1" 120 100 click 1
    xdotool type --delay 40 5
    xdotool key Return
    sleep 2
}

shoot_areas() {
    dismiss_fills
    local down12="Down Down Down Down Down Down Down Down Down Down Down Down"
    shoot_area backoffice.png 390 "Up Up Up Up Up Up" "Cash Settlement" type_account
    shoot_area marginmon.png 390 "$down12" "Margin Call/Margin Mon"
    shoot_area dealing.png 272 "Down Down Down" "Manual Trade"
    shoot_area customticket.png 163 "$down12 Down Down" "Customized Order Entry" type_ticket
    shoot_area strategy.png 163 "Down Down Down Down Down Down Down Down Down Down" "Enter Strategy"
    shoot_area optioncalc.png 330 "$down12 Down Down Down Down Down Down Down Down Down" "Options Calculator"
}

shoot() {
    local mode="$1" shot="$2" lang="${3:-}"
    echo "== ${mode:-desk}${lang:+ ($lang)}: $shot"
    # timeout stays in the session's process group (--foreground), which stop_demo ends whole;
    # the dealing desk's run shoots the areas too.
    setsid bash -c 'exec flock /tmp/kx2-demo.lock timeout --foreground 480 ./run.sh "$@"' _ \
        ${mode:+"$mode"} \
        >"$LOG" 2>&1 &
    DEMO_PID=$!

    local login
    login="$(find_window "Tessaline|Logon" 600)"
    if [[ -z "$login" ]]; then
        echo "$0: no login window" >&2
        tail -20 "$LOG" >&2
        return 1
    fi
    sleep 3
    xdotool windowfocus --sync "$login" 2>/dev/null || true
    if [[ "$lang" == zh ]]; then
        # The language buttons sit under the mode box: "繁體" is the second. The dialog
        # takes its texts at once; the click back into the login ID box gives it the keys.
        xdotool mousemove --window "$login" 118 201 click 1
        sleep 1
        xdotool mousemove --window "$login" 171 42 click 1
    fi
    xdotool key ctrl+a
    xdotool type --delay 40 demo
    xdotool key Return
    xdotool type --delay 40 demo1234
    xdotool key Return

    # The internet client agrees to the risk disclosure before the desk (a window with the
    # bare program name) and to the consent form after it.
    if [[ "$mode" == i ]]; then
        agree_to "^ValdrinSys Tessaline$|^Risk Disclosure" 60
        agree_to "^Consent Form" 60
    fi

    sleep "$FILL_SECONDS"

    open_order_book "$mode" "$lang"
    sleep 5
    import -window root "$OUT/$shot"
    [[ -n "$mode$lang" ]] || shoot_areas
    stop_demo
}

MODES=("$@")
((${#MODES[@]})) || MODES=("" i ae zh)
for mode in "${MODES[@]}"; do
    case "$mode" in
        "") shoot "" desk.png ;;
        i) shoot i imode.png ;;
        ae) shoot ae aemode.png ;;
        zh) shoot "" desk-zh.png zh ;;
        *) echo "usage: $0 [\"\"|i|ae|zh]..." >&2; exit 2 ;;
    esac
done
echo "screenshots in $OUT"
