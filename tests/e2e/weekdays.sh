#!/usr/bin/env bash
# A schedule of the weekdays only, on the real program under a faked clock from Friday to Monday:
# it rings on Friday and on Monday, twice, and neither on Saturday nor on Sunday, where nothing is
# told as missed either; the clock jumps from each 12:45 to a few seconds before the next.
. "$(dirname "$0")/lib.sh"
bin=$1
ini=$XDG_CONFIG_HOME/Tavrin/Tavrin.ini
mkdir -p "${ini%/*}"
printf '[Start_up]\nS1h=12\nS1m=45\n曜日1=月火水木金\n警告1=0\nuse2=0\n' >"$ini"

rang=()
dismiss() {
    rang+=("$1")
    "$SOMIRA_E2E_HELPER" close "$alarm"
    wait_window_gone "$alarm"
}
quiet_until() {
    [ -z "$(window_id アラーム)" ] || fail "an alarm window at $(faked_time) on $1, a day off"
    (($(faked_s) >= $(epoch_of "$2")))
}

set_clock "2026-10-16 12:44:00" # a Friday
start_faked "$bin"
wait_window ソミラ >/dev/null
set_clock "2026-10-16 12:44:57"
alarm_at "Friday's 12:45" "2026-10-16 12:45:00"
dismiss Friday
for day in 2026-10-17 2026-10-18; do
    set_clock "$day 12:44:57"
    wait_for "$day 12:45 to pass with no alarm" quiet_until "$day" "$day 12:45:04"
done
# An alarm window that came late on Sunday would be up before Monday's 12:45: alarm_at fails then.
set_clock "2026-10-19 12:44:57"
alarm_at "Monday's 12:45" "2026-10-19 12:45:00"
dismiss Monday
echo "from Friday to Monday the schedule rang on: ${rang[*]}" >&2
