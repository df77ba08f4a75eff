#!/usr/bin/env bash
# The real program starts on an X display and shows its window "ソミラ".
. "$(dirname "$0")/lib.sh"
bin=$1
"$bin" &
clock=$!
id=$(wait_window ソミラ)
window_viewable "$id" || fail "window $id is not viewable"
kill -0 "$clock" 2>/dev/null || fail "the program ended"
# Its pixels go to the server with the drawing requests: a segment shared with the X server (a
# memfd it handed over, or System V) would make every tick wait for a round trip before it draws.
if grep -E '/memfd:xorg|/SYSV' "/proc/$clock/maps"; then
    fail "the clock draws through memory shared with the X server"
fi
echo "window $id: $(xdotool getwindowgeometry "$id" | tr '\n' ' ')"
