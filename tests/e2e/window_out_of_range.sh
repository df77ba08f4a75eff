#!/usr/bin/env bash
# Sizes and places edited by hand far beyond a screen of 1280 × 800, under a window manager: the
# clock comes up whole on the screen, title bar included, the box that names the values above it,
# and 位置の保存 of the clock dragged off the screen stores a place on it. The file keeps what was
# written until that save.
. "$(dirname "$0")/lib.sh"
bin=$1
xvfb_stop
xvfb_start 1280x800x24
start_openbox
mkdir -p "$XDG_CONFIG_HOME/Tavrin"
ini=$XDG_CONFIG_HOME/Tavrin/Tavrin.ini
written=('横サイズ=99999999' '縦サイズ=1000000' 'DLeft=-99999' '曜日FSize=100000' 'GHigh=999999999')
printf '%s\n' '[位置]' "${written[@]:0:2}" '[部品]' "${written[@]:2}" >"$ini"

# Both the clock and the box are called ソミラ: the box is the one that is transient for another.
transient() { xprop -id "$1" WM_TRANSIENT_FOR 2>/dev/null | grep -q 'window id'; }
named_somira() {
    local w kind
    for w in $(xdotool search --onlyvisible --name '^ソミラ$' 2>/dev/null); do
        if transient "$w"; then kind=box; else kind=clock; fi
        if [ "$kind" = "$1" ]; then
            echo "$w"
            return
        fi
    done
}
e2e_whole_on_screen() {
    local l t w h
    read -r l t w h < <(window_outer "$1") || return 1
    E2E_LAST="$l $t $((l + w)) $((t + h))"
    [ "$l" -ge 0 ] && [ "$t" -ge 0 ] && [ $((l + w)) -le 1280 ] && [ $((t + h)) -le 800 ]
}

set_clock 10:00:00
start_faked "$bin"
clock=$(wait_output "the clock window" named_somira clock)
wait_for "the clock whole on the 1280 x 800 screen" e2e_whole_on_screen "$clock"
echo "clock: outer $E2E_LAST"
box=$(wait_output "the box naming the values" named_somira box)
# Above the clock, which as large as the screen would hide it otherwise.
above() {
    E2E_LAST=$(xprop -root _NET_CLIENT_LIST_STACKING)
    local ids=${E2E_LAST#*# } c b
    c=$(printf '0x%x' "$clock")
    b=$(printf '0x%x' "$box")
    [[ $ids == *"$c"*"$b"* ]]
}
wait_for "the box above the clock" above
for value in "${written[@]}"; do
    grep -qx "$value" "$ini" || fail "the file lost $value: $(cat "$ini")"
done
xdotool windowclose "$box"
wait_window_gone "$box"

# Dragged off the screen to the left and top, then 位置の保存.
xdotool windowmove --sync "$clock" -300 -200 || true
moved() { read -r l t _ < <(window_outer "$clock") && [ "$l" -lt 0 ] && [ "$t" -lt 0 ]; }
wait_for "the clock dragged off the screen" moved
press_save_place "$clock" true
# In pixels at 96 DPI: 15 twips a pixel.
stored_on_screen() {
    E2E_LAST=$(stored_place "$ini")
    set -- $E2E_LAST
    [ "$1" != 99999999 ] || return 1
    awk -v w="$1" -v h="$2" -v l="$3" -v t="$4" \
        'BEGIN { exit !(l >= 0 && t >= 0 && (l + w) / 15 <= 1280 && (t + h) / 15 <= 800) }'
}
wait_for "位置の保存 to store a place on the screen" stored_on_screen
echo "stored: $E2E_LAST"
