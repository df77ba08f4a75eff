#!/usr/bin/env bash
# The nights the clocks change in New York, on the real program under a faked clock: a schedule at
# 2:30, a time the spring night skips, rings at 3:00 EDT, the first instant after the gap; in
# autumn a schedule at 1:59, a time the night has twice, rings the first time only.
E2E_TZ=America/New_York
. "$(dirname "$0")/lib.sh"
bin=$1
ini=$XDG_CONFIG_HOME/Tavrin/Tavrin.ini

# The schedules written by hand (hour and minute of each, no warnings); the clock reads them at its
# next tick. Replaced whole, so that the clock never reads half a file.
schedules() {
    mkdir -p "${ini%/*}"
    printf '[Start_up]\nS1h=%s\nS1m=%s\nS2h=%s\nS2m=%s\n警告1=0\n警告2=0\n' "$@" >"$ini.new"
    mv "$ini.new" "$ini"
}
dismiss() {
    "$SOMIRA_E2E_HELPER" close "$alarm"
    wait_window_gone "$alarm"
}

schedules 02 30 16 20
set_clock "2026-03-08 01:59:00 EST"
start_faked "$bin"
wait_window ソミラ >/dev/null
set_clock "2026-03-08 01:59:56 EST"
alarm_at "2:30, skipped" "2026-03-08 03:00:00 EDT"
dismiss

# A program of its own for the autumn night: the jump there from spring would tell as missed what
# fell due in between.
kill "$FAKED_PID"
wait "$FAKED_PID" 2>/dev/null || true
schedules 01 59 02 01
set_clock "2026-11-01 01:58:00 EDT"
start_faked "$bin"
wait_window ソミラ >/dev/null
set_clock "2026-11-01 01:58:57 EDT"
alarm_at "1:59, the first time" "2026-11-01 01:59:00 EDT"
dismiss
# An hour on, 1:59 comes again: nothing rings, neither in its second nor caught up after it.
set_clock "2026-11-01 01:58:58 EST"
quiet_until() {
    [ -z "$(window_id アラーム)" ] || fail "an alarm window at $(faked_time) EST, 1:59 rang twice"
    (($(faked_s) >= $(epoch_of "$1")))
}
wait_for "1:59 EST to pass" quiet_until "2026-11-01 01:59:02 EST"
set_clock "2026-11-01 02:00:57 EST"
alarm_at "2:01, a time the night has once" "2026-11-01 02:01:00 EST"
