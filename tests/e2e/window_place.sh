#!/usr/bin/env bash
# With a real window manager: the stored outer size and place is what the clock window gets, and
# "位置の保存" stores back the same numbers (within a pixel).
. "$(dirname "$0")/lib.sh"
bin=$1
start_openbox
mkdir -p "$XDG_CONFIG_HOME/Tavrin"
ini=$XDG_CONFIG_HOME/Tavrin/Tavrin.ini
printf '%s\n' '[位置]' '横サイズ=4500' '縦サイズ=3600' '左端=1500' '上端=1200' '; end of Tavrin settings' >"$ini"

# On a faked clock at a quiet time: an alarm at the real time would take the keys and the click.
set_clock 10:00:00
start_faked "$bin"
id=$(wait_window ソミラ)
near() { [ $(($1 - $2)) -le 1 ] && [ $(($2 - $1)) -le 1 ]; }
# The window manager frames the window and may move it once more: wait for the stored place.
placed() {
    E2E_LAST=$(window_outer "$id") || return 1
    set -- $E2E_LAST
    near "$1" 100 && near "$2" 80 && near "$3" 300 && near "$4" 240
}
wait_for "the clock at its stored outer geometry 100 80 300 240" placed
echo "outer left top width height: $E2E_LAST"

# 位置の保存 in the properties dialog (Ctrl+P) stores the window's outer size and place. The stored
# numbers are changed by hand first, so that the file shows when the button has stored them.
forget_place() {
    sed 's/^\(横サイズ\|縦サイズ\|左端\|上端\)=.*/\1=1/' "$ini" >"$ini.new"
    mv "$ini.new" "$ini"
}
press_save_place "$id" forget_place
within() { awk -v a="$1" -v b="$2" 'BEGIN { d = a - b; if (d < 0) d = -d; exit !(d <= 15) }'; }
stored() {
    E2E_LAST=$(stored_place "$ini")
    set -- $E2E_LAST
    within "$1" 4500 && within "$2" 3600 && within "$3" 1500 && within "$4" 1200
}
wait_for "位置の保存 to store about 4500 3600 1500 1200" stored
echo "stored back: $E2E_LAST"

# At 144 DPI (a scale of 1.5, so 2508 twips are 250.5 pixels) the clock comes up where the next
# activation puts it: the window manager's first placement is taken up again with the frame known.
kill "$FAKED_PID"
wait "$FAKED_PID" || true
printf '%s\n' '[位置]' '左端=3144' '上端=2508' >"$ini"
QT_FONT_DPI=144 start_faked "$bin"
id=$(wait_window ソミラ)
at_stored_top() {
    E2E_LAST=$(window_outer "$id") || return 1
    set -- $E2E_LAST
    [ "$2" -ge 250 ] && [ "$2" -le 251 ]
}
wait_for "the clock at its stored top, 250 or 251" at_stored_top
first=$E2E_LAST
echo "outer left top width height at 144 DPI: $first"
# A second opening of the properties dialog comes after the clock's activation when the first closed.
xdotool windowactivate --sync "$id" key --clearmodifiers ctrl+p
pid=$(wait_window プロパティ)
xdotool windowactivate --sync "$pid" key Escape
wait_window_gone "$pid"
xdotool windowactivate --sync "$id" key --clearmodifiers ctrl+p
pid=$(wait_window プロパティ)
again=$(window_outer "$id")
[ "$again" = "$first" ] || fail "the clock moved from $first to $again at its next activation"
