#!/usr/bin/env bash
# A window placed where no screen is comes up whole on the screen: the clock at a place stored on a
# monitor that is gone, with and without a window manager and with an alarm at its start, and
# プロパティ on a screen too small for its design place (1280 × 800 at a scale factor of 2).
. "$(dirname "$0")/lib.sh"
bin=$1
mkdir -p "$XDG_CONFIG_HOME/Tavrin"
ini=$XDG_CONFIG_HOME/Tavrin/Tavrin.ini

# Whether window $1 lies whole on a screen of $2 x $3 pixels (its outer edges in E2E_LAST).
e2e_whole_on_screen() {
    local l t w h
    read -r l t w h < <(window_outer "$1") || return 1
    E2E_LAST="$l $t $((l + w)) $((t + h))"
    [ "$l" -ge 0 ] && [ "$t" -ge 0 ] && [ $((l + w)) -le "$2" ] && [ $((t + h)) -le "$3" ]
}
# Waits until window $1 lies whole on a screen of $2 x $3 pixels: the window manager frames and
# may move a window a while after it is shown.
whole_on_screen() {
    wait_for "window $1 whole on the $2 x $3 screen" e2e_whole_on_screen "$@"
    echo "window $1: outer $E2E_LAST on $2 x $3"
}

# The clock stored at 左端 45000 twips, 3000 pixels, on a screen 1024 pixels wide; the third time
# with an alarm at its first tick, so that the alarm window comes first and the window manager
# frames both windows at once. The other starts are on a faked clock at a quiet time: an alarm at
# the real time would take the keys meant for the clock.
printf '%s\n' '[位置]' '左端=45000' '上端=2508' '; end of Tavrin settings' >"$ini"
for pass in none openbox alarm; do
    wm_pid= holder=
    if [ $pass != none ]; then
        start_openbox
        wm_pid=$!
    fi
    if [ $pass = alarm ]; then
        # Schedule 2's time, held until the window is up (however long the start takes).
        (while :; do set_clock 16:20:00; sleep 0.1; done) &
        holder=$!
    else
        set_clock 10:00:00
    fi
    start_faked "$bin"
    app=$FAKED_PID
    id=$(wait_window ソミラ)
    if [ -n "$holder" ]; then
        kill $holder
        wait $holder 2>/dev/null || true
        echo "alarm window at the start: $(window_id アラーム)"
    fi
    whole_on_screen "$id" 1024 768
    kill $app $wm_pid 2>/dev/null || true
    wait $app $wm_pid 2>/dev/null || true
done

# プロパティ at its design place on 1280 × 800 at a scale factor of 2.
xvfb_stop
xvfb_start 1280x800x24
rm -f "$ini"
set_clock 10:00:00
start_openbox
QT_SCALE_FACTOR=2 start_faked "$bin"
id=$(wait_window ソミラ)
xdotool windowactivate --sync "$id" key --clearmodifiers ctrl+p
pid=$(wait_window プロパティ)
whole_on_screen "$id" 1280 800
whole_on_screen "$pid" 1280 800
