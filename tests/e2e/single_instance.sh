#!/usr/bin/env bash
# One clock per user, with real processes: of four starts at once one runs; a lock left by a
# crashed clock does not stop the next; the clock's files removed or replaced while it runs do not
# make a second one; garbage clients are dropped and raise nothing, and more silent ones than the
# clock holds at once do not keep a later start from bringing the clock to the front (loading it
# again after it was closed while another window kept the program running); a later start ends by
# itself with status 0.
. "$(dirname "$0")/lib.sh"
bin=$1
# The socket is an abstract name (no file), one per user and runtime folder.
sock=@somira-$(id -u)-$(printf %s "$(realpath "$XDG_RUNTIME_DIR")" | sha256sum | cut -c1-32)
lock=$XDG_RUNTIME_DIR/somira-$(id -u).lock
# Schedules not in use: an alarm at the real time would raise a window and take the keys.
mkdir -p "$XDG_CONFIG_HOME/Tavrin"
printf '%s\n' '[Start_up]' 'use1=0' 'use2=0' >"$XDG_CONFIG_HOME/Tavrin/Tavrin.ini"

clock_windows() { xdotool search --onlyvisible --name '^ソミラ$' 2>/dev/null | wc -l; }
# Position of window $1 in the stacking order, 1 for the topmost.
stack_pos() {
    xwininfo -root -children | grep -o '^ *0x[0-9a-f]*' | tr -d ' ' |
        awk -v id="$(printf '0x%x' "$1")" '$1 == id { print NR; exit }'
}
above() {
    local a b
    a=$(stack_pos "$1") b=$(stack_pos "$2")
    [ -n "$a" ] && [ -n "$b" ] && ((a < b))
}
# A later start: must end by itself, with status 0; prints how long it took, for the log only.
second_start() {
    local t0=$EPOCHREALTIME rc=0
    timeout "$E2E_TIMEOUT" "$bin" || rc=$?
    [ "$rc" -ne 124 ] || fail "a second start still ran after ${E2E_TIMEOUT}s"
    [ "$rc" -eq 0 ] || fail "the second start ended with status $rc"
    echo "$EPOCHREALTIME - $t0" | tr , . | bc
}

# Four starts at once: one clock; the other starts end with status 0.
starts=()
for _ in 1 2 3 4; do
    "$bin" &
    starts+=($!)
done
running() {
    local n=0 p
    for p in "${starts[@]}"; do kill -0 "$p" 2>/dev/null && n=$((n + 1)); done
    E2E_LAST="$n running"
    ((n <= 1))
}
wait_for "three of four starts at once to end" running
first=
for p in "${starts[@]}"; do
    if kill -0 "$p" 2>/dev/null; then first=$p; else wait "$p" || fail "a start ended with status $?"; fi
done
[ -n "$first" ] || fail "none of four starts at once runs"
wait_window ソミラ >/dev/null
# The other three have ended, so no further window can come from them.
[ "$(clock_windows)" -eq 1 ] || fail "$(clock_windows) clock windows after four starts at once"
echo "four starts at once: one clock"

# A crash leaves the lock file behind, but neither the lock nor the name: the next start runs a clock.
kill -9 "$first"
wait "$first" 2>/dev/null || true
[ -f "$lock" ] || fail "no lock file left behind by the killed clock"
listening() { "$SOMIRA_E2E_HELPER" hold "$sock" 0 >/dev/null 2>&1; }
! listening || fail "the killed clock's socket still takes connections"
"$bin" &
clock=$!
id=$(wait_window ソミラ)
wait_for "the new clock listening" listening
echo "after a crash: new clock"

# A window over the clock, so that bringing it to the front shows in the stacking order.
read -r x y < <(xdotool getwindowgeometry --shell "$id" | awk -F= '/^X=/{x=$2} /^Y=/{y=$2} END{print x, y}')
xmessage -geometry 400x300+$((x - 20))+$((y - 20)) cover 2>/dev/null &
cover=$(wait_window xmessage)
wait_for "the covering window above the clock" above "$cover" "$id"

# Garbage clients: silent, junk, the request cut short, junk after it. The clock drops each (at
# once, or after its time-out for clients that stay silent) and raises nothing.
outs=()
hold() {
    local out=$E2E_TMP/client$1
    "$SOMIRA_E2E_HELPER" hold "$sock" "$E2E_TIMEOUT" "$2" >"$out" &
    wait_file "client $1 connected" "$out" '^held$'
    outs+=("$out")
}
n=0
for text in '' 'GET / HTTP/1.0' 'somira/raise' "$(printf 'somira/raise/1\njunk')"; do
    hold $((n++)) "$text"
done
for out in "${outs[@]}"; do
    wait_file "the clock to drop ${out##*/}" "$out" '^(closed|open)'
    grep -q '^closed' "$out" || fail "${out##*/} was still connected after ${E2E_TIMEOUT}s"
done
above "$cover" "$id" || fail "a garbage client raised the clock"
echo "garbage clients dropped after $(awk '/^closed/ {printf "%s ", $2}' "${outs[@]}")ms, clock not raised"

# More silent clients than the clock holds at once (16) do not keep a later start from raising it.
outs=()
for _ in $(seq 20); do hold $((n++)) ''; done
elapsed=$(second_start)
kill -0 "$clock" 2>/dev/null || fail "the running clock ended"
wait_for "the clock brought to the front by the second start" above "$id" "$cover"
[ "$(clock_windows)" -eq 1 ] || fail "$(clock_windows) clock windows after a second start"
echo "second start: raised the clock past 20 silent clients, ended by itself after ${elapsed}s"

# The clock's lock file removed, then a dangling symlink in its place: a later start still hands over.
xdotool windowraise "$cover"
wait_for "the covering window above the clock again" above "$cover" "$id"
rm "$lock"
ln -s nowhere "$lock"
elapsed=$(second_start 2>"$E2E_TMP/told") || { cat "$E2E_TMP/told" >&2; exit 1; }
grep -q 'シンボリックリンク' "$E2E_TMP/told" || fail "the start did not tell of the symlink: $(cat "$E2E_TMP/told")"
wait_for "the clock brought to the front past a replaced lock" above "$id" "$cover"
[ "$(clock_windows)" -eq 1 ] || fail "$(clock_windows) clock windows after the lock was replaced"
rm "$lock"
echo "lock replaced by a dangling symlink: one clock, raised by the second start after ${elapsed}s"

# The clock closed by its close box while the properties dialog keeps the program running: a later
# start loads it again.
xdotool windowfocus --sync "$id" key ctrl+p
wait_window プロパティ >/dev/null
"$SOMIRA_E2E_HELPER" close "$id"
wait_window_gone "$id"
[ "$(clock_windows)" -eq 0 ] || fail "$(clock_windows) clock windows after the close box"
kill -0 "$clock" 2>/dev/null || fail "the program ended with its properties dialog open"
elapsed=$(second_start)
wait_window ソミラ >/dev/null
kill -0 "$clock" 2>/dev/null || fail "the running clock ended"
echo "closed clock shown again; the second start ended by itself after ${elapsed}s"
