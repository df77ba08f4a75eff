#!/usr/bin/env bash
# A window placed where no screen is comes up whole on the screen: the clock at a place stored on a
# monitor that is gone, with and without a window manager, and プロパティ on a screen too small for
# its design place (1280 × 800 at a scale factor of 2).
. "$(dirname "$0")/lib.sh"
bin=$1
command -v openbox >/dev/null || fail "openbox is not installed"
mkdir -p "$XDG_CONFIG_HOME/Tavrin"
ini=$XDG_CONFIG_HOME/Tavrin/Tavrin.ini

# Prints the outer left, top, right and bottom of window $1, frame included.
outer() {
    local fl=0 fr=0 ft=0 fb=0 x y w h extents
    extents=$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= //p' | tr -d ,)
    [ -n "$extents" ] && read -r fl fr ft fb <<<"$extents"
    x=$(xwininfo -id "$1" | awk '/Absolute upper-left X/ {print $4}')
    y=$(xwininfo -id "$1" | awk '/Absolute upper-left Y/ {print $4}')
    w=$(xwininfo -id "$1" | awk '/Width:/ {print $2}')
    h=$(xwininfo -id "$1" | awk '/Height:/ {print $2}')
    echo "$((x - fl)) $((y - ft)) $((x + w + fr)) $((y + h + fb))"
}

# Fails unless window $1 lies whole on a screen of $2 x $3 pixels.
whole_on_screen() {
    local l t r b
    read -r l t r b < <(outer "$1")
    echo "window $1: outer $l $t $r $b on $2 x $3"
    [ "$l" -ge 0 ] && [ "$t" -ge 0 ] && [ "$r" -le "$2" ] && [ "$b" -le "$3" ] ||
        fail "window $1 reaches beyond the screen: $l $t $r $b on $2 x $3"
}

# The clock stored at 左端 45000 twips, 3000 pixels, on a screen 1024 pixels wide.
printf '%s\n' '[位置]' '左端=45000' '上端=2508' '; end of Tavrin settings' >"$ini"
for wm in none openbox; do
    wm_pid=
    if [ $wm = openbox ]; then
        openbox >/dev/null 2>&1 & wm_pid=$!
        e2e_pids+=($wm_pid)
        sleep 1
    fi
    "$bin" & app=$!
    e2e_pids+=($app)
    id=$(wait_window ソミラ 15) || fail "no clock window ($wm)"
    sleep 1
    whole_on_screen "$id" 1024 768
    kill $app $wm_pid 2>/dev/null || true
    wait $app $wm_pid 2>/dev/null || true
done

# プロパティ at its design place on 1280 × 800 at a scale factor of 2.
xvfb_stop
xvfb_start 1280x800x24
rm -f "$ini"
openbox >/dev/null 2>&1 & e2e_pids+=($!)
sleep 1
QT_SCALE_FACTOR=2 "$bin" & e2e_pids+=($!)
id=$(wait_window ソミラ 15) || fail "no clock window at scale 2"
xdotool windowactivate --sync "$id" key --clearmodifiers ctrl+p
pid=$(wait_window プロパティ 10) || fail "no properties dialog at scale 2"
sleep 1
whole_on_screen "$id" 1280 800
whole_on_screen "$pid" 1280 800
