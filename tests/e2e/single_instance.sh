#!/usr/bin/env bash
# One clock per user, with real processes: of four starts at once one runs; a socket left by a
# crashed clock does not stop the next; silent or garbage clients neither raise nor block the
# clock; a later start brings the running clock to the front (loading it again after it was closed
# while another window kept the program running) and ends at once with status 0.
. "$(dirname "$0")/lib.sh"
bin=$1 helper=$2
sock=$XDG_RUNTIME_DIR/somira-$(id -u).socket

clock_windows() { xdotool search --onlyvisible --name '^ソミラ$' 2>/dev/null | wc -l; }
# Position of window $1 in the stacking order, 1 for the topmost.
stack_pos() {
    xwininfo -root -children | grep -o '^ *0x[0-9a-f]*' | tr -d ' ' |
        awk -v id="$(printf '0x%x' "$1")" '$1 == id { print NR; exit }'
}
# A later start: prints its run time in seconds; fails unless it ends with status 0 within 3 s.
second_start() {
    local t0 rc=0
    t0=$(date +%s.%N)
    timeout 3 "$bin" || rc=$?
    [ "$rc" -eq 0 ] || fail "the second start ended with status $rc"
    echo "$(date +%s.%N) - $t0" | bc
}

# Four starts at once: one clock; the other starts end with status 0.
starts=()
for _ in 1 2 3 4; do "$bin" & starts+=($!); done
e2e_pids+=("${starts[@]}")
running() { local n=0 p; for p in "${starts[@]}"; do kill -0 "$p" 2>/dev/null && n=$((n + 1)); done; echo $n; }
for _ in $(seq 50); do [ "$(running)" -le 1 ] && break; sleep 0.1; done
[ "$(running)" -eq 1 ] || fail "$(running) of four starts at once still run"
for p in "${starts[@]}"; do
    if kill -0 "$p" 2>/dev/null; then first=$p; else wait "$p" || fail "a start ended with status $?"; fi
done
wait_window ソミラ 15 >/dev/null || fail "no clock window"
sleep 0.5
[ "$(clock_windows)" -eq 1 ] || fail "$(clock_windows) clock windows after four starts at once"
echo "four starts at once: one clock"

# A crash leaves the socket behind; the next start still runs a clock and listens again.
kill -9 "$first"
wait "$first" 2>/dev/null || true
[ -S "$sock" ] || fail "no socket left behind by the killed clock"
"$bin" & clock=$!; e2e_pids+=($clock)
id=$(wait_window ソミラ 15) || fail "no clock window after a stale socket"
for _ in $(seq 20); do
    [ "$(stat -c %u "$sock" 2>/dev/null)" = "$(id -u)" ] && break
    sleep 0.1
done
mode=$(stat -c %a "$sock")
[ $((8#$mode & 8#077)) -eq 0 ] || fail "socket mode $mode lets others in"
echo "stale socket: new clock, socket mode $mode"

# A window over the clock, so that bringing it to the front shows in the stacking order.
read -r x y < <(xdotool getwindowgeometry --shell "$id" | awk -F= '/^X=/{x=$2} /^Y=/{y=$2} END{print x, y}')
xmessage -geometry 400x300+$((x - 20))+$((y - 20)) cover 2>/dev/null & e2e_pids+=($!)
cover=$(wait_window xmessage 10) || fail "no covering window"
sleep 0.3
(($(stack_pos "$cover") < $(stack_pos "$id"))) || fail "the covering window is not above the clock"

# Garbage clients hold their connections: silent, junk, the request cut short, junk after it.
outs=()
for text in '' 'GET / HTTP/1.0' 'somira/raise' "$(printf 'somira/raise/1\njunk')"; do
    out=$E2E_TMP/client${#outs[@]}
    "$helper" hold "$sock" 5 "$text" >"$out" & e2e_pids+=($!)
    outs+=("$out")
done
for out in "${outs[@]}"; do
    for _ in $(seq 50); do grep -q held "$out" && break; sleep 0.1; done
    grep -q held "$out" || fail "a garbage client could not connect"
done
sleep 0.5
(($(stack_pos "$cover") < $(stack_pos "$id"))) || fail "a garbage client raised the clock"

elapsed=$(second_start)
kill -0 "$clock" || fail "the running clock ended"
for _ in $(seq 20); do (($(stack_pos "$id") < $(stack_pos "$cover"))) && break; sleep 0.1; done
(($(stack_pos "$id") < $(stack_pos "$cover"))) || fail "the clock was not brought to the front"
[ "$(clock_windows)" -eq 1 ] || fail "$(clock_windows) clock windows after a second start"
(($(echo "$elapsed < 2" | bc))) || fail "the second start took ${elapsed}s"
echo "second start: raised the clock past the garbage clients, ended after ${elapsed}s"

wait_output() { for _ in $(seq 80); do [ "$(wc -l <"$1")" -ge 2 ] && return; sleep 0.1; done; }
for out in "${outs[@]}"; do
    wait_output "$out"
    ms=$(awk '/^closed/ {print $2}' "$out")
    [ -n "$ms" ] || fail "a garbage client was not dropped: $(tr '\n' ' ' <"$out")"
    ((ms < 3500)) || fail "a garbage client was dropped only after ${ms} ms"
done
echo "garbage clients dropped after $(cat "${outs[@]}" | awk '/^closed/ {printf "%s ", $2}')ms"

# The clock closed by its close box while the properties dialog keeps the program running: a later
# start loads it again.
xdotool windowfocus --sync "$id" key ctrl+p
wait_window プロパティ 10 >/dev/null || fail "no properties dialog"
"$helper" close "$id"
for _ in $(seq 50); do [ "$(clock_windows)" -eq 0 ] && break; sleep 0.1; done
[ "$(clock_windows)" -eq 0 ] || fail "the clock window did not close"
kill -0 "$clock" || fail "the program ended with its properties dialog open"
elapsed=$(second_start)
wait_window ソミラ 5 >/dev/null || fail "the closed clock was not shown again"
kill -0 "$clock" || fail "the running clock ended"
echo "closed clock shown again; the second start ended after ${elapsed}s"
