#!/usr/bin/env bash
# The real program starts on an X display and shows its window "ソミラ".
. "$(dirname "$0")/lib.sh"
bin=$1
"$bin" &
clock=$!
id=$(wait_window ソミラ)
window_viewable "$id" || fail "window $id is not viewable"
kill -0 "$clock" 2>/dev/null || fail "the program ended"
echo "window $id: $(xdotool getwindowgeometry "$id" | tr '\n' ' ')"
