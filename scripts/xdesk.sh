# Drives the real program as a user does, through an X server of its own: Xvfb on a free
# display, no window manager, the demo's servers on a fixed market clock and seed, kx2 on the
# xcb platform, and every key and click sent through the X server with xdotool. Where the menus
# are and what the desk shows is read from the program's probe file (KX2_DESK_PROBE, written
# ten times a second by the main window: see Source/DeskProbe.h), so every step waits for a
# state with a deadline, never for a fixed time.
#
#   source scripts/xdesk.sh                  (from the repository's top folder)
#   xdesk_begin i                            i-Mode logged in as demo ("" the desk, ae, qux);
#                                            XDESK_DIR is the run folder, XDESK_BIN the binaries
#   xdesk_menu "Market > Professional Chart" opens a menu item by its path
#   xdesk_until '^view\tTKx2ChartFrm' 30    waits until a probe line matches (grep -E)
#   xdesk_focus_modal; xdesk_type 100; xdesk_key Return   keys to the modal window
#   xdesk_probe                              the probe's last snapshot, on stdout
#   xdesk_shot locked.png                    the screen (import -window root)
#   xdesk_exit                               File > Exit, answered; the program's status
#   xdesk_start                              kx2 started again in the same folder, logged in
#   xdesk_agree "Consent Form"               agrees to a page that comes as a modal window
#   xdesk_end                                stops whatever is left (also on EXIT)
#
# Environment: KX2_BUILD_DIR (build), XDESK_MARKET_START (10:30:00), XDESK_TIMEOUT (seconds a
# wait may take, 60), XDESK_PROGRAM (a wrapper put before kx2, e.g. "gdb -batch -ex run --args"),
# XDESK_LOCK_WAIT (seconds to wait for another demo's lock, 900).
# The demo's servers listen on the fixed ports of demo/zub.ini: runs on one machine take the
# lock /tmp/kx2-demo.lock (as scripts/screenshots.sh does) for as long as they run.

XDESK_REPO="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$XDESK_REPO/scripts/common.sh"

XDESK_DIR=""
XDESK_BIN=""
XDESK_PID=""
XDESK_XVFB=""
XDESK_WATCHING=""
XDESK_TIMEOUT="${XDESK_TIMEOUT:-60}"
XDESK_STATUS=""
PEER_PID=""

xdesk_log() { echo "xdesk $(date +%T): $*" >&2; }

# Fails the run with what it was waiting for, a shot of the screen and the program's last lines.
xdesk_fail() {
    xdesk_log "FAILED: $*"
    if [[ -n "$XDESK_DIR" ]]; then
        xdesk_shot "$XDESK_DIR/failed.png" 2>/dev/null && xdesk_log "the screen: $XDESK_DIR/failed.png"
        xdesk_log "the probe:"; sed 's/^/    /' "$XDESK_DIR/probe.txt" 2>/dev/null | grep -v "^    item" >&2 || true
        xdesk_log "the program's output:"; tail -30 "$XDESK_DIR/kx2.out" >&2 2>/dev/null || true
    fi
    return 1
}

xdesk_probe() { cat "$XDESK_DIR/probe.txt" 2>/dev/null || true; }
xdesk_seq() { awk -F'\t' '$1 == "seq" { print $2 }' "$XDESK_DIR/probe.txt" 2>/dev/null || echo 0; }
xdesk_alive() { [[ -n "$XDESK_PID" ]] && kill -0 "$XDESK_PID" 2>/dev/null; }

# Waits up to $2 seconds (XDESK_TIMEOUT) for a probe line matching the extended regular
# expression $1 (fields are separated by tabs, written \t in $1); with a leading !
# for no line to match. The program must stay alive meanwhile.
xdesk_until() {
    local pattern="$1" secs="${2:-$XDESK_TIMEOUT}" negate=0 end
    [[ "$pattern" == '!'* ]] && negate=1 pattern="${pattern:1}"
    pattern="${pattern//\\t/$'\t'}"
    end=$((SECONDS + secs))
    while ((SECONDS < end)); do
        xdesk_alive || { xdesk_fail "the program ended while waiting for '$1'"; return 1; }
        if grep -qE -- "$pattern" "$XDESK_DIR/probe.txt" 2>/dev/null; then
            ((negate)) || return 0
        else
            ((negate)) && [[ -s "$XDESK_DIR/probe.txt" ]] && return 0
        fi
        sleep 0.1
    done
    xdesk_fail "no '$1' within ${secs}s"
}

# Waits for a snapshot written after this call, so what it shows follows the last key.
xdesk_fresh() {
    local from end
    from="$(xdesk_seq)"
    end=$((SECONDS + XDESK_TIMEOUT))
    while ((SECONDS < end)); do
        xdesk_alive || { xdesk_fail "the program ended"; return 1; }
        (($(xdesk_seq) >= from + 2)) && return 0
        sleep 0.05
    done
    xdesk_fail "the probe stopped"
}

# The first probe field after the tag $1 on the first line matching $2 (the X window of a
# "modal" or "window" line, for instance).
xdesk_field() {
    local pattern="${2//\\t/$'\t'}"
    grep -E -- "$pattern" "$XDESK_DIR/probe.txt" 2>/dev/null | awk -F'\t' -v tag="$1" '$1 == tag { print $2; exit }'
}

xdesk_key() { xdotool key --delay 30 "$@"; }
xdesk_type() { xdotool type --delay 30 -- "$1"; }

# Gives the keyboard to the X window $1 (without a window manager a window is not activated,
# only given the input focus).
xdesk_focus() { xdotool windowfocus --sync "$1" 2>/dev/null || xdotool windowfocus "$1" 2>/dev/null || true; }

# The keyboard to the modal window of the program, waiting for one (up to $1 seconds).
xdesk_focus_modal() {
    xdesk_until '^modal\t' "${1:-$XDESK_TIMEOUT}" || return 1
    xdesk_focus "$(xdesk_field modal '^modal')"
}

# Answers every modal window with $1 (Return, Escape) until none is left; $2 seconds at most.
xdesk_answer_modals() {
    local key="${1:-Return}" end=$((SECONDS + ${2:-$XDESK_TIMEOUT})) win
    xdesk_fresh || return 1
    while ((SECONDS < end)); do
        win="$(xdesk_field modal '^modal')"
        [[ -z "$win" ]] && return 0
        xdesk_focus "$win"
        xdesk_key "$key"
        xdesk_fresh || return 1
    done
    xdesk_fail "modal windows kept coming"
}

# Whether a probe line matching $1 shows within $2 seconds, without failing the run.
xdesk_seen() {
    local pattern="${1//\\t/$'\t'}" end=$((SECONDS + $2))
    while ((SECONDS < end)); do
        grep -qE -- "$pattern" "$XDESK_DIR/probe.txt" 2>/dev/null && return 0
        sleep 0.1
    done
    return 1
}

# Moves every window of its own of the program that covers the screen point $1,$2 below the
# menu bar (without a window manager such windows open over the bar).
xdesk_clear_point() {
    local win geometry wx wy ww wh
    for win in $(awk -F'\t' '$1 == "window" { print $2 }' "$XDESK_DIR/probe.txt" 2>/dev/null); do
        geometry="$(xdotool getwindowgeometry --shell "$win" 2>/dev/null)" || continue
        wx="$(sed -n 's/^X=//p' <<<"$geometry")" wy="$(sed -n 's/^Y=//p' <<<"$geometry")"
        ww="$(sed -n 's/^WIDTH=//p' <<<"$geometry")" wh="$(sed -n 's/^HEIGHT=//p' <<<"$geometry")"
        [[ -n "$wx" && -n "$wy" && -n "$ww" && -n "$wh" ]] || continue
        if (($1 >= wx && $1 < wx + ww && $2 >= wy && $2 < wy + wh)); then
            xdotool windowmove "$win" "$wx" $(($2 + 60)) 2>/dev/null || true
        fi
    done
}

# Opens the menu item of the path $1 ("Title > Item", "Title > Sub-menu > Item") or the bare
# title $1 of an item of the bar itself ("Lock"): a click on the title, then the keys the probe
# names for the item. No modal window may be up (it would take the click).
xdesk_menu() {
    local path="$1" top="${1%% > *}" line x y keys
    xdesk_until '^top\t' || return 1
    line="$(awk -F'\t' -v t="$top" '$1 == "top" && $2 == t' "$XDESK_DIR/probe.txt")"
    [[ -n "$line" ]] || { xdesk_fail "no menu title '$top'"; return 1; }
    x="$(cut -f3 <<<"$line")" y="$(cut -f4 <<<"$line")"
    # Without a window manager a window of its own may lie over the menu bar: the main window
    # comes to the top first, as a user's click on it would bring it.
    xdotool windowraise "$(xdesk_field main '^main')" 2>/dev/null || true
    if [[ "$path" != *" > "* ]]; then
        xdotool mousemove "$x" "$y" click 1
        return 0
    fi
    keys="$(awk -F'\t' -v p="$path" '$1 == "item" && $2 == p { print $3; exit }' "$XDESK_DIR/probe.txt")"
    [[ -n "$keys" ]] || { xdesk_fail "no menu item '$path'"; return 1; }
    # An order message or another window of its own that comes up meanwhile may lie over the
    # title or take the click: it is moved off the bar, as a user would, and the title clicked
    # again, three times at most, until its menu shows.
    local try
    for try in 1 2 3; do
        xdesk_clear_point "$x" "$y"
        xdotool windowraise "$(xdesk_field main '^main')" 2>/dev/null || true
        xdesk_focus "$(xdesk_field main '^main')"
        xdotool mousemove "$x" "$y" click 1
        xdesk_seen '^popup\t' 4 && break
        ((try < 3)) || { xdesk_until '^popup\t' 4 || return 1; }
    done
    # The menu takes the keys once it shows, and is gone once its item runs.
    # shellcheck disable=SC2086
    xdesk_key $keys Return
    [[ -n "${XDESK_MENU_LAST:-}" ]] || xdesk_until '!^popup\t' 10
}

# Every menu item of the probe: its path, one a line; with $1 = 1 only the view functions'.
xdesk_items() {
    awk -F'\t' -v f="${1:-}" '$1 == "item" && (f == "" || $4 == f) { print $2 }' "$XDESK_DIR/probe.txt"
}

# The view hosts open now.
xdesk_view_count() { grep -c $'^view\t' "$XDESK_DIR/probe.txt" 2>/dev/null || true; }

# A shot of the whole screen, where ImageMagick's import is at hand (shots are evidence only).
xdesk_shot() { ! command -v import >/dev/null || import -window root "$1"; }

# The X window of the first visible window of kx2 whose name matches $1, waiting up to $2
# seconds (XDESK_TIMEOUT); empty when none shows.
xdesk_window() { kx2_find_window "$1" "${2:-$XDESK_TIMEOUT}"; }

# Whether the X window $1 still shows.
xdesk_shown() { xdotool search --onlyvisible --class kx2 2>/dev/null | grep -qx "$1"; }

# The login dialog answered as the demo user, then the main window with its menus. The pages
# the internet client shows before its desk (the risk disclosure, the consent form, each with
# its Agree button in focus) are agreed to as they come: a page that takes the keyboard from
# its button while it loads is given the key again while it stays.
xdesk_login() {
    local login win page end
    login="$(xdesk_window "Tessaline|Logon" 120)"
    [[ -n "$login" ]] || { xdesk_fail "no login window"; return 1; }
    xdesk_focus "$login"
    xdesk_key ctrl+a
    xdesk_type demo
    xdesk_key Return
    xdesk_type demo1234
    xdesk_key Return
    end=$((SECONDS + 180))
    until grep -q $'^top\t' "$XDESK_DIR/probe.txt" 2>/dev/null; do
        ((SECONDS < end)) || { xdesk_fail "no desk after the login"; return 1; }
        xdesk_alive || { xdesk_fail "the program ended at the login"; return 1; }
        for page in "^ValdrinSys Tessaline\$|^Risk Disclosure|^Data Risk Disclosure" "^Consent Form"; do
            win="$(xdesk_window "$page" 0)"
            [[ -n "$win" ]] || continue
            xdesk_focus "$win"
            xdesk_key space
            local gone=$((SECONDS + 2))
            while ((SECONDS < gone)) && xdesk_shown "$win"; do sleep 0.1; done
        done
        sleep 0.1
    done
}

# Agrees to the page whose title matches $1 (the consent form an internet client is asked
# once the desk is up) as a modal window, waiting up to $2 seconds for it: its Agree button has
# the focus, and the key is given again while the page stays (it may take the keyboard while it
# loads).
xdesk_agree() {
    local title="$1" win tries=0
    xdesk_until "^modal\\t[0-9]+\\t[^\\t]*\\t$title" "${2:-$XDESK_TIMEOUT}" || return 1
    while win="$(xdesk_field modal "^modal\\t[0-9]+\\t[^\\t]*\\t$title")" && [[ -n "$win" ]]; do
        ((tries++ < 40)) || { xdesk_fail "the page '$title' stays"; return 1; }
        xdesk_focus "$win"
        xdesk_key space
        xdesk_fresh || return 1
        xdesk_fresh || return 1
    done
}

# Starts kx2 in the run folder on the display (again, for a relogin) and logs in.
# Starts Xvfb on a free display and waits until the display answers. An X server starting or
# stopping beside ours on the same machine can take its display away before the program has
# connected (the server is then gone, or its socket); the server is started again then, on
# another display, up to three times.
xdesk_xvfb() {
    local display_file="$XDESK_DIR/display" try end
    for try in 1 2 3; do
        if [[ -n "$XDESK_XVFB" ]]; then
            kill "$XDESK_XVFB" 2>/dev/null || true
            wait "$XDESK_XVFB" 2>/dev/null || true
        fi
        rm -f "$display_file"
        Xvfb -displayfd 8 -screen 0 1920x1080x24 -nolisten tcp 8>"$display_file" >/dev/null 2>&1 &
        XDESK_XVFB=$!
        end=$((SECONDS + 20))
        until [[ -s "$display_file" ]] || ! kill -0 "$XDESK_XVFB" 2>/dev/null; do
            ((SECONDS < end)) || break
            sleep 0.05
        done
        if [[ -s "$display_file" ]]; then
            export DISPLAY=":$(tr -d '[:space:]' <"$display_file")"
            if xdesk_display_answers; then
                if [[ -z "$XDESK_WATCHING" ]]; then
                    xdesk_watch
                    XDESK_WATCHING=1
                else
                    echo "$XDESK_XVFB" >>"$XDESK_DIR/pids"
                fi
                return 0
            fi
        fi
        xdesk_log "Xvfb did not start or its display does not answer (try $try)"
    done
    return 1
}

xdesk_display_answers() {
    kill -0 "$XDESK_XVFB" 2>/dev/null && xdotool getdisplaygeometry >/dev/null 2>&1
}

xdesk_start() {
    local try from
    for try in 1 2 3; do
        rm -f "$XDESK_DIR/probe.txt"
        # The program connects at once: its display must answer now.
        xdesk_display_answers || xdesk_xvfb || return 1
        from=$(($(wc -c 2>/dev/null <"$XDESK_DIR/kx2.out" || echo 0) + 1))
        # shellcheck disable=SC2086
        (cd "$XDESK_DIR" && exec ${XDESK_PROGRAM:-} "$XDESK_BIN/kx2") >>"$XDESK_DIR/kx2.out" 2>&1 &
        XDESK_PID=$!
        echo "$XDESK_PID" >>"$XDESK_DIR/pids"
        xdesk_log "${XDESK_MODE:-db}: kx2 $XDESK_PID on $DISPLAY in $XDESK_DIR"
        # The display can still go between its answer and the program's connection (an X
        # server stopping beside ours takes it): the program then ends at once, and the display
        # is started again and the program with it.
        for _ in $(seq 1 100); do
            xdesk_alive || break
            xdotool search --onlyvisible --class kx2 >/dev/null 2>&1 && break
            sleep 0.1
        done
        # (grep reads the output whole: a pipe from tail could fail under pipefail when grep
        # stops at the first match.)
        if ! xdesk_alive && grep -q "could not connect to display" <(tail -c "+$from" "$XDESK_DIR/kx2.out"); then
            wait "$XDESK_PID" 2>/dev/null || true
            XDESK_PID=""
            xdesk_log "kx2 could not connect to $DISPLAY (try $try): the display is started again"
            xdesk_xvfb || return 1
            continue
        fi
        xdesk_login
        return
    done
    xdesk_fail "kx2 could not connect to a display"
    return 1
}

# Everything needed for a run of mode $1: the display, the run folder, the servers, the program
# and the login. The run folder is XDESK_DIR (KX2_BUILD_DIR/xdesk-<mode>); the program's output
# is in kx2.out there.
xdesk_begin() {
    XDESK_MODE="$1"
    local build="${KX2_BUILD_DIR:-$XDESK_REPO/build}" display_file
    [[ "$build" == /* ]] || build="$XDESK_REPO/$build"
    XDESK_BIN="$build/bin"
    XDESK_DIR="$build/xdesk-${XDESK_MODE:-db}"
    for tool in Xvfb xdotool flock; do
        command -v "$tool" >/dev/null || { xdesk_log "$tool is missing"; return 1; }
    done
    [[ -x "$XDESK_BIN/kx2" && -x "$XDESK_BIN/testpeer" ]] || { xdesk_log "no kx2/testpeer in $XDESK_BIN"; return 1; }
    trap xdesk_end EXIT
    trap 'xdesk_end; exit 143' TERM INT
    exec 9>/tmp/kx2-demo.lock
    if ! flock -n 9; then
        xdesk_log "waiting for another demo on this machine to end (/tmp/kx2-demo.lock)"
        flock -w "${XDESK_LOCK_WAIT:-900}" 9 || { xdesk_log "the other demo did not end"; return 1; }
    fi
    (cd "$XDESK_REPO" && BUILD_DIR="$build" kx2_demo_folder "$XDESK_MODE" "$XDESK_DIR")
    # A fixed start of the market: the same seed then gives the same day.
    sed -i "s/^start .*/start       ${XDESK_MARKET_START:-10:30:00}/" "$XDESK_DIR/market.txt"

    xdesk_xvfb || return 1

    kx2_demo_env "$XDESK_DIR"
    kx2_demo_clock "$XDESK_DIR"
    kx2_demo_servers "$XDESK_BIN" "$XDESK_DIR" || return 1
    echo "$PEER_PID" >>"$XDESK_DIR/pids"
    export QT_QPA_PLATFORM=xcb KX2_DESK_PROBE="$XDESK_DIR/probe.txt"
    xdesk_start
}

# File > Exit, every question answered yes; the program's exit status in XDESK_STATUS, and
# success when it is 0.
xdesk_exit() {
    # The program may end before its menu is seen to close.
    XDESK_MENU_LAST=1 xdesk_menu "File > Exit" || return 1
    local end=$((SECONDS + XDESK_TIMEOUT)) win
    while xdesk_alive && ((SECONDS < end)); do
        win="$(xdesk_field modal '^modal')"
        if [[ -n "$win" ]]; then
            xdesk_focus "$win"
            xdesk_key Return
        fi
        sleep 0.1
    done
    if xdesk_alive; then
        xdesk_fail "the program did not end after File > Exit"
        return 1
    fi
    wait "$XDESK_PID"
    XDESK_STATUS=$?
    XDESK_PID=""
    xdesk_log "exit status $XDESK_STATUS"
    ((XDESK_STATUS == 0))
}

# What this run started ends with it, also when the run is killed outright (a test's time
# limit): a watcher ends the processes named in XDESK_DIR/pids once the run is gone.
xdesk_watch() {
    local run=$$ pids="$XDESK_DIR/pids"
    echo "$XDESK_XVFB" >"$pids"
    (
        trap '' TERM INT
        while kill -0 "$run" 2>/dev/null; do sleep 1; done
        [[ -f "$pids" ]] && xargs -r kill 2>/dev/null <"$pids"
    ) >/dev/null 2>&1 &
    disown
}

xdesk_end() {
    if xdesk_alive; then
        kill "$XDESK_PID" 2>/dev/null || true
        wait "$XDESK_PID" 2>/dev/null || true
    fi
    XDESK_PID=""
    if [[ -n "$PEER_PID" ]]; then
        kill "$PEER_PID" 2>/dev/null || true
        wait "$PEER_PID" 2>/dev/null || true
        PEER_PID=""
    fi
    if [[ -n "$XDESK_XVFB" ]]; then
        kill "$XDESK_XVFB" 2>/dev/null || true
        wait "$XDESK_XVFB" 2>/dev/null || true
        XDESK_XVFB=""
    fi
}
