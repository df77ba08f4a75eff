#!/usr/bin/env bash
# The real program starts on an X display and shows its window "ソミラ".
. "$(dirname "$0")/lib.sh"
bin=$1
"$bin" & e2e_pids+=($!)
id=$(wait_window ソミラ 15) || fail "no window named ソミラ appeared"
xwininfo -id "$id" | grep -q 'Map State: IsViewable' || fail "window $id is not viewable"
kill -0 "${e2e_pids[0]}" || fail "the program ended"
# Its pixels go to the server with the drawing requests: a segment shared with the X server (a
# memfd it handed over, or System V) would make every tick wait for a round trip before it draws.
if grep -E '/memfd:xorg|/SYSV' "/proc/${e2e_pids[0]}/maps"; then
    fail "the clock draws through memory shared with the X server"
fi
echo "window $id: $(xdotool getwindowgeometry "$id" | tr '\n' ' ')"
