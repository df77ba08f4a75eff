#!/usr/bin/env bash
# Reads the real program through AT-SPI, as a screen reader does, on a private session bus with its
# accessibility bus: the clock's texts, the alarm's alert at 12:45:00 (under faketime), the popup
# menu from the keyboard, Escape in プロパティ and the version page.
if [ -z "${SOMIRA_E2E_OWN_BUS:-}" ]; then
    # A session bus of this test's own, gone with it; the accessibility bus is started on it.
    SOMIRA_E2E_OWN_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi
. "$(dirname "$0")/lib.sh"
bin=$1
# The accessibility bus's socket in this test's own runtime folder: by default it lies in ~/.cache,
# where every session of the user, another test's too, would meet on one bus.
dbus-update-activation-environment XDG_RUNTIME_DIR
# Started now, and answering, before the program looks for it; the program then always speaks AT-SPI.
dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null ||
    fail "no accessibility bus"
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
# The clock comes near 12:45 only once its window is up, however long the start took.
set_clock 12:43:00
start_faked "$bin"
wait_window ソミラ >/dev/null
set_clock 12:44:50
# The system's Python: the one with the AT-SPI bindings.
/usr/bin/python3 "$here/screen_reader.py" "$(TZ=Asia/Tokyo date +%F)" "$FAKED_PID"
