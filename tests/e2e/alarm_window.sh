#!/usr/bin/env bash
# With nothing stored, schedule 1 rings at 12:45:00: the real program, its clock set to two seconds
# before once its window is up, raises its window "アラーム" at 12:45:00 and not before.
. "$(dirname "$0")/lib.sh"
bin=$1

# 12:43:00 lies after the warning at 12:42:00 and before the alarm, and a start takes as long as it
# takes: the clock comes near 12:45 only once the window is there.
set_clock 12:43:00
start_faked "$bin"
wait_window ソミラ >/dev/null
[ -z "$(window_id アラーム)" ] || fail "an alarm window at $(faked_time), long before 12:45:00"

set_clock 12:44:58
# The time is read after each look, so a window seen before 12:45:00 surely came before it.
alarm_up() {
    E2E_LAST=$(faked_time)
    [ -n "$(window_id アラーム)" ] || return 1
    seen=$(faked_time)
}
wait_for "the alarm window (the program's clock set to 12:44:58)" alarm_up
[[ ! $seen < 12:45:00.000 ]] || fail "the alarm window was up at $seen, before 12:45:00"
echo "alarm window seen at $seen"

if [ -n "${SOMIRA_E2E_SHOT:-}" ]; then
    # The next tick has drawn both windows.
    wait_for "the tick after the alarm" eval '[[ ! $(faked_time) < 12:45:01.100 ]]'
    import -window root "$SOMIRA_E2E_SHOT"
fi
