#!/usr/bin/env bash
# The real program starts on an X display and shows its window "ソミラ".
. "$(dirname "$0")/lib.sh"
bin=$1
"$bin" & e2e_pids+=($!)
id=$(wait_window ソミラ 15) || fail "no window named ソミラ appeared"
xwininfo -id "$id" | grep -q 'Map State: IsViewable' || fail "window $id is not viewable"
kill -0 "${e2e_pids[0]}" || fail "the program ended"
echo "window $id: $(xdotool getwindowgeometry "$id" | tr '\n' ' ')"
