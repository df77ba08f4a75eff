#!/usr/bin/env bash
# A session with Wayland alone (a headless compositor, no X): the clock runs there, says once on
# standard error that window places are not applied, prints nothing of a failed X, and a later
# start still hands over to it.
. "$(dirname "$0")/lib.sh"
bin=$1
command -v weston >/dev/null || fail "weston is not installed"
unset DISPLAY
socket=wayland-somira-$$
weston --backend=headless-backend.so --socket="$socket" --width=1024 --height=768 --idle-time=0 \
    >"$E2E_TMP/weston.log" 2>&1 &
# Until it takes connections: its socket file is there a moment before it listens on it.
compositor_up() {
    "$SOMIRA_E2E_HELPER" hold "$XDG_RUNTIME_DIR/$socket" 0 >/dev/null 2>&1 ||
        { E2E_LAST=$(tail -n 1 "$E2E_TMP/weston.log"); false; }
}
wait_for "the compositor's socket" compositor_up
export WAYLAND_DISPLAY=$socket

"$bin" 2>"$E2E_TMP/stderr" & clock=$!
# The note comes once the platform is up; the clock then listens for later starts.
clock_up() {
    kill -0 "$clock" 2>/dev/null || { cat "$E2E_TMP/stderr" >&2; fail "the clock ended on Wayland"; }
    grep -q 'places are not applied' "$E2E_TMP/stderr" && [ -f "$XDG_RUNTIME_DIR/somira-$(id -u).lock" ]
}
wait_for "the clock running on Wayland" clock_up
# A second start is answered by the running clock's event loop, so it proves the clock runs.
rc=0; timeout 30 "$bin" 2>"$E2E_TMP/second" || rc=$?
[ "$rc" -eq 0 ] || fail "a second start ended with status $rc"
[ ! -s "$E2E_TMP/second" ] || { cat "$E2E_TMP/second" >&2; fail "a second start that hands over printed something"; }
kill -0 "$clock" 2>/dev/null || fail "the clock ended when a second start handed over"
echo "standard error of the clock:"; cat "$E2E_TMP/stderr"
[ "$(grep -c 'places are not applied' "$E2E_TMP/stderr")" -eq 1 ] || fail "the note on window places is not there once"
! grep -qi 'xcb\|could not' "$E2E_TMP/stderr" || fail "an X that is not there was tried first"
