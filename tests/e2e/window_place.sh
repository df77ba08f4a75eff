#!/usr/bin/env bash
# With a real window manager: the stored outer size and place is what the clock window gets, and
# "位置の保存" stores back the same numbers (within a pixel).
. "$(dirname "$0")/lib.sh"
bin=$1
command -v openbox >/dev/null || fail "openbox is not installed"
openbox >/dev/null 2>&1 & e2e_pids+=($!)
sleep 1
mkdir -p "$XDG_CONFIG_HOME/Tavrin"
ini=$XDG_CONFIG_HOME/Tavrin/Tavrin.ini
printf '%s\n' '[位置]' '横サイズ=4500' '縦サイズ=3600' '左端=1500' '上端=1200' '; end of Tavrin settings' >"$ini"

"$bin" & e2e_pids+=($!)
id=$(wait_window ソミラ 15) || fail "no clock window"
sleep 1
read -r fl fr ft fb < <(xprop -id "$id" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
x=$(xwininfo -id "$id" | awk '/Absolute upper-left X/ {print $4}')
y=$(xwininfo -id "$id" | awk '/Absolute upper-left Y/ {print $4}')
w=$(xwininfo -id "$id" | awk '/Width:/ {print $2}')
h=$(xwininfo -id "$id" | awk '/Height:/ {print $2}')
outer="$((x - fl)) $((y - ft)) $((w + fl + fr)) $((h + ft + fb))"
echo "frame $fl $fr $ft $fb, outer left top width height: $outer"
near() { [ $(( $1 - $2 )) -le 1 ] && [ $(( $2 - $1 )) -le 1 ]; }
set -- $outer
near "$1" 100 && near "$2" 80 && near "$3" 300 && near "$4" 240 || fail "outer geometry $outer, stored 100 80 300 240"

# 位置の保存 in the properties dialog (Ctrl+P) stores the window's outer size and place.
xdotool windowactivate --sync "$id" key --clearmodifiers ctrl+p
pid=$(wait_window プロパティ 10) || fail "no properties dialog"
sleep 0.5
xdotool mousemove --window "$pid" 320 284 click 1
sleep 1
for key in 横サイズ 縦サイズ 左端 上端; do
    grep "^$key=" "$ini" || fail "$key not stored"
done
stored=$(for key in 横サイズ 縦サイズ 左端 上端; do sed -n "s/^$key=//p" "$ini"; done | tr '\n' ' ')
set -- $stored
within() { awk -v a="$1" -v b="$2" 'BEGIN { d = a - b; if (d < 0) d = -d; exit !(d <= 15) }'; }
within "$1" 4500 && within "$2" 3600 && within "$3" 1500 && within "$4" 1200 || fail "stored back: $stored"
