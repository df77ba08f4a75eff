#!/usr/bin/env bash
# With the clock a few seconds before 12:45:00 (schedule 1's time with nothing stored), the real
# program raises its window "アラーム" at 12:45:00 and not before.
. "$(dirname "$0")/lib.sh"
bin=$1
# libfaketime comes in by LD_PRELOAD, ahead of a sanitizer runtime: let the sanitizer accept that.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"
start=$(date +%s.%N)
TZ=Asia/Tokyo faketime -f "@$(TZ=Asia/Tokyo date +%F) 12:44:57" "$bin" & e2e_pids+=($!)
wait_window ソミラ 15 >/dev/null || fail "no clock window"
! wait_window アラーム 1 >/dev/null || fail "the alarm came before 12:45:00"
id=$(wait_window アラーム 10) || fail "no alarm window by 12:45:07"
elapsed=$(echo "$(date +%s.%N) - $start" | bc)
echo "alarm window $id after ${elapsed}s"
(( $(echo "$elapsed >= 2.5" | bc) )) || fail "the alarm came ${elapsed}s after a start at 12:44:57"
if [ -n "${SOMIRA_E2E_SHOT:-}" ]; then sleep 0.5; import -window root "$SOMIRA_E2E_SHOT"; fi
