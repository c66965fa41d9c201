#!/usr/bin/env bash
# bench/desk-at-rest.sh NAME PORTPREFIX DISPLAY LAYOUT(closed|floating) CORE
# (KX2_BENCH_BIN names another build's bin/; the menu clicks are at 1920 x 1080.)
# Runs the demo desk at rate 0 on its own Xvfb, its servers on ports PORTPREFIXnn, and prints
# kx2's processor time over 60 s (utime+stime from /proc, counted by the kernel's tick), from 25 s
# after the opening settled, and beside it the time its threads ran by the scheduler's own clock
# (/proc/PID/task/*/schedstat), which the tick's counting does not scatter.
set -u
NAME=$1; PP=$2; DISP=$3; LAYOUT=$4; CORE=$5
REPO="$(cd "$(dirname "$0")/.." && pwd)"
BIN="${KX2_BENCH_BIN:-$REPO/build/bin}"
RUN="/tmp/kx2-desk-at-rest/$NAME"
rm -rf "$RUN"; mkdir -p "$(dirname "$RUN")"; mkdir -p "$RUN/registry" "$RUN/system" "$RUN/home/Documents/kx2"
cp -r $REPO/demo/* "$RUN/"
cp $REPO/demo/custominfo.ini "$RUN/home/Documents/kx2/"
cd "$RUN"
for f in zub.ini instances.ini instruments.txt zubProfile.ini; do sed -i "s/181\([0-9][0-9]\)/$PP\1/g" $f; done
sed -i 's/^rate[ \t].*/rate        0/' market.txt
# No view on the desk; "floating" opens the two monitors from their menus below.
printf '[DockTree]\nState=\nCentre=\n\n[DockTree\\Panel]\n' > DockLayout_Default.dmlt
export KX2_REGISTRY_DIR="$RUN/registry" KX2_SYSTEM_DIR="$RUN/system" KX2_INI_HOST=127.0.0.1:9
export KX2_DB_ALIAS_FILE="$RUN/dbalias.ini" HOME="$RUN/home" no_proxy='*' NO_PROXY='*'
export QTWEBENGINE_DISABLE_SANDBOX=1 QTWEBENGINE_CHROMIUM_FLAGS="--no-sandbox"
MARKET_START="$(awk '$1 == "start" { print $2 }' market.txt | tail -n 1)"
MARKET_SPEED="$(awk '$1 == "speed" { print $2 }' market.txt | tail -n 1)"
[[ -n "$MARKET_START" ]] && export KX2_MARKET_CLOCK="$MARKET_START@$(date +%s%3N)${MARKET_SPEED:+x$MARKET_SPEED}"
Xvfb :$DISP -screen 0 1920x1080x24 > xvfb.log 2>&1 &
XPID=$!
"$BIN/testpeer" "$RUN" > testpeer.log 2>&1 &
PPID2=$!
trap 'kill $KPID $PPID2 $XPID 2>/dev/null' EXIT
for _ in $(seq 1 200); do [[ $(grep -c "on 127.0.0.1" testpeer.log 2>/dev/null) -ge 3 ]] && break; sleep 0.1; done
export DISPLAY=:$DISP
taskset -c $CORE "$BIN/kx2" > kx2.log 2>&1 &
KPID=$!
W=$(timeout 90 xdotool search --sync --onlyvisible --name "Tessaline|Logon" | head -1)
xdotool windowfocus --sync "$W" 2>/dev/null
xdotool type --delay 40 demo; xdotool key Return; xdotool type --delay 40 demo1234; xdotool key Return
# The opening's order message(s) and warnings: answered with Return as they come (a warning
# left up is modal, and the monitors' menus below would open nothing).
for _ in $(seq 1 8); do
  sleep 5
  for w in $(xdotool search --onlyvisible --name "^Order Message" 2>/dev/null) \
           $(xdotool search --onlyvisible --name "^Warning" 2>/dev/null); do
    xdotool windowfocus --sync "$w" 2>/dev/null; xdotool key Return 2>/dev/null
  done
done
for w in $(xdotool search --onlyvisible --class kx2 2>/dev/null); do echo "window: $(xdotool getwindowname $w) $(xdotool getwindowgeometry $w | tail -1)"; done
if [[ $LAYOUT == floating ]]; then
  # Account > Margin Call/Margin Mon, then Market > Market Monitor: each opens floating.
  xdotool mousemove 389 8 click 1; sleep 1.5; xdotool mousemove 460 272 click 1; sleep 3
  xdotool mousemove 330 8 click 1; sleep 1.5; xdotool mousemove 378 29 click 1; sleep 3
  xdotool mousemove 1900 1000
fi
sleep 25
import -window root -display :$DISP shot.png 2>/dev/null
read -r -a s0 < /proc/$KPID/stat
ns0=$(cat /proc/$KPID/task/*/schedstat | awk '{s+=$1} END {print s}')
L0=$(cut -d' ' -f1 /proc/loadavg)
sleep 60
read -r -a s1 < /proc/$KPID/stat
ns1=$(cat /proc/$KPID/task/*/schedstat | awk '{s+=$1} END {print s}')
L1=$(cut -d' ' -f1 /proc/loadavg)
HZ=$(getconf CLK_TCK)
t=$(( (${s1[13]} + ${s1[14]}) - (${s0[13]} + ${s0[14]}) ))
echo "$NAME $LAYOUT: $(echo "scale=3; $t * 100 / $HZ / 60" | bc) % of a core (ticks $t, load $L0-$L1; ran $(echo "scale=3; ($ns1 - $ns0) / 600000000" | bc) %)"
