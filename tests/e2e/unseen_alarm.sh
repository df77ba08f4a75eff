#!/usr/bin/env bash
# An iconified clock, whose timer sleeps until its next alarm, still brings up the alarm window in
# the alarm's second: on the real program under a faked clock, 2:30 on the New York spring night, a
# time the night skips, due at 3:00 EDT.
E2E_TZ=America/New_York
. "$(dirname "$0")/lib.sh"
bin=$1
ini=$XDG_CONFIG_HOME/Tavrin/Tavrin.ini
mkdir -p "${ini%/*}"
printf '[Start_up]\nS1h=02\nS1m=30\nuse2=0\n警告1=0\n' >"$ini"

start_openbox
set_clock "2026-03-08 01:59:00 EST"
start_faked "$bin"
clock=$(wait_window ソミラ)
# Near the alarm once the window is up, however long the start took; the clock, still seen, follows
# the new time within a second, and plans its sleep from it.
set_clock "2026-03-08 01:59:50 EST"
iconic() { xprop -id "$clock" WM_STATE 2>/dev/null | grep -q 'Iconic'; }
xdotool windowminimize "$clock"
wait_for "the clock window to be iconified" iconic
echo "the clock was iconified by $(faked_time)" >&2
alarm_at "2:30, skipped" "2026-03-08 03:00:00 EDT"
iconic || fail "the clock window left its iconified state with the alarm"
