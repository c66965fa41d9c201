#!/usr/bin/env bash
# The desk sequence of one mode on a real X display (scripts/xdesk.sh): logged in as the demo
# user, every view the menus offer opened from its menu, Desktop > "Load Default Layout" six
# times between the other steps, the desktop saved and loaded, the chart, both click-and-trade
# ladders and the P&L views opened, the screen locked (nothing but the lock form shows) and
# unlocked with every view open and again and again with those, then
# a relogin (the program started again in the same folder, as the user does) and File > Exit
# with status 0. Every key and click goes through the X server.
#
#   scripts/x-desk-sequence.sh i          one mode: db or "" (the dealing desk), i, ae, qux
#
# KX2_BUILD_DIR names the build (build); the shots of the locked screen are left in its
# xdesk-<mode>/ folder (locked-<n>.png).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/xdesk.sh

MODE="${1:-}"
[[ "$MODE" != db ]] || MODE=""
FAULTS=0
step() { xdesk_log "== ${MODE:-db}: $*"; }
fault() { xdesk_log "FAULT: $*"; FAULTS=$((FAULTS + 1)); }

# The views the desk shows, "name<TAB>shown", sorted.
views() { awk -F'\t' '$1 == "view" { print $2 "\t" $4 }' "$XDESK_DIR/probe.txt" | sort; }

# The titles of the program's windows of their own that show now, sorted.
windows() { awk -F'\t' '$1 == "window" && $3 != "FrmLoading" { print $4 }' "$XDESK_DIR/probe.txt" | sort; }

# Waits until the desk has the views $1 names ("name<TAB>shown" lines) open again.
until_views() {
    local want="$1" end=$((SECONDS + XDESK_TIMEOUT))
    while ((SECONDS < end)); do
        xdesk_fresh || return 1
        [[ "$(views)" == "$want" ]] && return 0
    done
    xdesk_fail "the views differ from what was open: $(diff <(echo "$want") <(views) | tr '\n' ' ')"
}

# A menu item by the extended regular expression of its path's end; empty when the mode has none.
item_like() { xdesk_items | grep -E -- "$1" | head -1 || true; }

# Opens the item $1 and answers what it asks (a caption, a choice) with Escape, as a user who
# takes the view as it comes; the count of views grows, or a view of one window at a time comes
# forward.
open_item() {
    xdesk_menu "$1" || return 1
    xdesk_fresh || return 1
    # A view may ask a question first, then open.
    local end=$((SECONDS + 5)) win
    while ((SECONDS < end)); do
        win="$(xdesk_field modal '^modal')"
        if [[ -n "$win" ]]; then
            xdesk_focus "$win"
            xdesk_key Escape
        fi
        xdesk_fresh || return 1
        [[ -z "$(xdesk_field modal '^modal')" ]] && break
    done
}

load_default() {
    local round="$1"
    step "Load Default Layout $round"
    xdesk_menu "Desktop > Load Default Layout" || return 1
    xdesk_answer_modals Return || return 1
    until_views "$DEFAULTS"
}

# Locks the screen, looks at it, unlocks with the password; the same views come back.
lock_unlock() {
    local round="$1" before windows shot others
    before="$(views)"
    windows="$(windows)"
    step "Lock $round ($(wc -l <<<"$before") views)"
    xdesk_menu "Lock" || return 1
    xdesk_until '^locked\t1' || return 1
    xdesk_until '^modal\t[0-9]+\tUnlockForm' || return 1
    xdesk_fresh || return 1
    # Nothing of the desk shows: no view, no window of its own, only the lock form.
    others="$(awk -F'\t' '($1 == "view" && $4 == 1) || ($1 == "window" && $3 != "UnlockForm")' "$XDESK_DIR/probe.txt")"
    [[ -z "$others" ]] || fault "shown while locked: $(tr '\t\n' ' ;' <<<"$others")"
    shot="$XDESK_DIR/locked-$round.png"
    xdesk_shot "$shot"
    # Every window that shows on the X screen is the lock form's or the masked main window's.
    local win name
    for win in $(xdotool search --onlyvisible --class kx2 2>/dev/null || true); do
        name="$(xdotool getwindowname "$win" 2>/dev/null || true)"
        [[ "$win" == "$(xdesk_field main '^main')" || "$win" == "$(xdesk_field modal '^modal')" || -z "$name" ]] ||
            fault "window \"$name\" shows while locked"
    done
    xdesk_focus "$(xdesk_field modal '^modal')"
    xdesk_type demo1234
    xdesk_key Return
    xdesk_until '^locked\t0' || return 1
    until_views "$before" || return 1
    # The windows of their own come back too (a pop-up that came meanwhile may add to them).
    local missing
    missing="$(comm -23 <(echo "$windows") <(windows))"
    [[ -z "$missing" ]] || fault "not back after the unlock: $(tr '\n' ';' <<<"$missing")"
}

run_sequence() {
    xdesk_begin "$MODE"
    step "the default desktop"
    # The internet client is asked for its consent once the desk is up, until it agrees.
    [[ "$MODE" != i ]] || xdesk_agree "Consent Form" || return 1
    xdesk_until '^desktop\t1' || return 1
    xdesk_until '!^window\t[0-9]+\tFrmLoading' || return 1
    xdesk_answer_modals Return
    # The default desktop has come once the count of its views stays.
    local last=-1 count
    while :; do
        xdesk_fresh
        count="$(xdesk_view_count)"
        ((count == last && count > 0)) && break
        last="$count"
        xdesk_fresh
    done
    DEFAULTS="$(views)"

    load_default 1
    load_default 2

    step "every view of the menus"
    local item opened=0
    while read -r item; do
        [[ -n "$item" ]] || continue
        open_item "$item" || return 1
        opened=$((opened + 1))
    done < <(xdesk_items 1)
    xdesk_log "$opened items opened, $(xdesk_view_count) views open"
    ((opened > 10)) || fault "only $opened view items in the menus"
    lock_unlock "with-every-view"

    load_default 3

    step "Save Desktop and Load Desktop"
    local chart ladder vladder item_re
    for item_re in "Professional Chart$" "> Click And Trade$|Horizontal Click And Trade$" \
        "Vertical Click And Trade$" "> P ?& ?L$" "P ?& ?L Monitor$" "Position View$" "Account Status$"; do
        item="$(item_like "$item_re")"
        if [[ -z "$item" ]]; then
            xdesk_log "no item like '$item_re' in this mode"
            continue
        fi
        open_item "$item" || return 1
    done
    local arranged
    arranged="$(views)"
    xdesk_menu "Desktop > Save Desktop" || return 1
    xdesk_focus_modal || return 1
    xdesk_key Return
    xdesk_answer_modals Return || return 1
    [[ -s "$HOME/Documents/kx2/DockLayout.mlt" ]] || ls "$HOME"/Documents/kx2/*.mlt >/dev/null ||
        fault "no desktop saved"
    load_default 4
    xdesk_menu "Desktop > Load Desktop" || return 1
    xdesk_focus_modal || return 1
    xdesk_key Return
    xdesk_answer_modals Return || return 1
    until_views "$arranged"

    lock_unlock 1
    lock_unlock 2
    load_default 5
    lock_unlock 3

    step "File > Exit"
    xdesk_exit || return 1
    step "relogin"
    # The same run folder, servers and display: the user starts the program again.
    xdesk_start || return 1
    xdesk_until '^desktop\t1' || return 1
    xdesk_until '!^window\t[0-9]+\tFrmLoading' || return 1
    xdesk_answer_modals Return
    lock_unlock 4
    load_default 6
    step "File > Exit"
    xdesk_exit
}

if ! run_sequence; then
    xdesk_log "${MODE:-db}: the sequence stopped"
    exit 1
fi
if ((FAULTS)); then
    xdesk_log "${MODE:-db}: $FAULTS faults"
    exit 1
fi
xdesk_log "${MODE:-db}: passed"
