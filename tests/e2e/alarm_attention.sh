#!/usr/bin/env bash
# When the alarm window comes up at 12:45:00 (schedule 1's time with nothing stored), it asks the
# window manager to flag it as demanding attention (_NET_WM_STATE_DEMANDS_ATTENTION), so that task
# bars and docks show it to a user who is working in another program; the clock window does not.
. "$(dirname "$0")/lib.sh"
bin=$1 helper=$2
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"
requests=$E2E_TMP/requests
"$helper" states 30 >"$requests" & e2e_pids+=($!)
for _ in $(seq 50); do grep -qx watching "$requests" && break; sleep 0.1; done
grep -qx watching "$requests" || fail "the watcher did not start"
TZ=Asia/Tokyo faketime -f "@$(TZ=Asia/Tokyo date +%F) 12:44:58" "$bin" & e2e_pids+=($!)
clock=$(wait_window ソミラ 15) || fail "no clock window"
alarm=$(wait_window アラーム 10) || fail "no alarm window by 12:45:08"
for _ in $(seq 30); do grep -q "^$alarm add _NET_WM_STATE_DEMANDS_ATTENTION\$" "$requests" && break; sleep 0.1; done
echo "requests:"; sed 1d "$requests"
grep -q "^$alarm add _NET_WM_STATE_DEMANDS_ATTENTION\$" "$requests" ||
    fail "the alarm window did not ask for attention"
! grep -q "^$clock add _NET_WM_STATE_DEMANDS_ATTENTION\$" "$requests" || fail "the clock window asked for attention"
