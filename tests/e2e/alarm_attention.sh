#!/usr/bin/env bash
# When the alarm window comes up at 12:45:00 (schedule 1's time with nothing stored), it asks the
# window manager to flag it as demanding attention (_NET_WM_STATE_DEMANDS_ATTENTION), so that task
# bars and docks show it to a user who is working in another program; the clock window does not.
. "$(dirname "$0")/lib.sh"
bin=$1
requests=$E2E_TMP/requests
"$SOMIRA_E2E_HELPER" states 600 >"$requests" &
wait_file "the watcher of window states to start" "$requests" '^watching$'
# The clock comes near 12:45 only once its window is up, however long the start took.
set_clock 12:43:00
start_faked "$bin"
clock=$(wait_window ソミラ)
set_clock 12:44:58
alarm=$(wait_window アラーム)
wait_file "the alarm window $alarm to ask for attention" "$requests" "^$alarm add _NET_WM_STATE_DEMANDS_ATTENTION\$"
echo "requests:"; sed 1d "$requests"
! grep -q "^$clock add _NET_WM_STATE_DEMANDS_ATTENTION\$" "$requests" || fail "the clock window asked for attention"
