# Shared by the end-to-end tests: a private Xvfb, a temporary settings folder, waits on conditions
# (never on a fixed time), and clean-up that runs however the test ends.
#   wait_for WHAT COMMAND...       until COMMAND succeeds
#   wait_output WHAT COMMAND...    until COMMAND prints something; prints it
#   wait_window NAME               until a window named exactly NAME is visible; prints its id
#   wait_window_gone ID            until window ID is no longer on the screen
#   window_outer ID                window ID's outer left, top, width and height, frame included
#   wait_file WHAT FILE REGEX      until a line of FILE matches REGEX (grep -E)
#   wait_exit PID                  until the background job PID ends; returns its exit status
#   start_openbox                  a window manager, once it manages the display
#   set_clock HH:MM:SS             the faked clock of programs started by start_faked, from now on
#                                  (today, or any date and time GNU date reads, in zone $E2E_TZ)
#   start_faked PROGRAM ARGS...    PROGRAM in the background on the faked clock; its pid in FAKED_PID
#   faked_time                     that clock's time of day now, hh:mm:ss.mmm
#   alarm_at WHAT WHEN             until the alarm window is up (its id in $alarm), failing when it
#                                  came before WHEN (GNU date, zone $E2E_TZ); the faked time it was
#                                  seen at in $seen (seconds) and $seen_ms
# The programs run in zone $E2E_TZ, or $E2E_PROGRAM_TZ when it is set (a TZ of their own).
# Each gives up after $E2E_TIMEOUT seconds and fails the test, naming what it waited for; a probe may
# set E2E_LAST to what it saw, which the failure then shows.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/../../scripts/xvfb-start"

# Generous, for a sanitizer build on two busy cores; only a failing test waits this long.
E2E_TIMEOUT=${SOMIRA_E2E_TIMEOUT:-30}

E2E_TMP=$(mktemp -d)
# The runtime folder in memory, as a desktop session has it: on a disk, the lock each start takes
# there waits for a sync, seconds on a busy disk.
E2E_RUN=$(mktemp -d -p /dev/shm 2>/dev/null) || E2E_RUN=$E2E_TMP/run
export XDG_CONFIG_HOME=$E2E_TMP/config XDG_RUNTIME_DIR=$E2E_RUN
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM
E2E_LAST=

fail() {
    echo "FAIL: $*" >&2
    # What was on the screen and still running, to tell a slow start from a window that never came.
    local w
    for w in $(xdotool search --name . 2>/dev/null); do
        echo "  window $w '$(xdotool getwindowname "$w" 2>/dev/null)' $(xwininfo -id "$w" 2>/dev/null | grep -o 'Is[A-Za-z]*')" >&2
    done
    jobs -l >&2
    exit 1
}

# Programs go before the display, so that none of them sees its X connection break (a sanitizer
# build would then report what the X libraries leave behind).
e2e_cleanup() {
    local status=$? pids=() p
    trap - EXIT
    for p in $(jobs -pr); do
        [ "$p" = "${XVFB_PID:-}" ] || pids+=("$p")
    done
    if [ ${#pids[@]} -gt 0 ]; then
        kill "${pids[@]}" 2>/dev/null || true
        for _ in $(seq 100); do
            kill -0 "${pids[@]}" 2>/dev/null || break
            sleep 0.1
        done
        kill -9 "${pids[@]}" 2>/dev/null || true
        wait "${pids[@]}" 2>/dev/null || true
    fi
    xvfb_stop
    rm -rf "$E2E_TMP" "$E2E_RUN"
    exit "$status"
}
trap e2e_cleanup EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM
XVFB_LEFTOVERS=("$E2E_TMP" "$E2E_RUN")
xvfb_start 1024x768x24

e2e_ms() { echo $((${EPOCHREALTIME//[!0-9]/} / 1000)); }

wait_for() {
    local what=$1 deadline=$(($(e2e_ms) + E2E_TIMEOUT * 1000))
    shift
    E2E_LAST=
    until "$@"; do
        if (($(e2e_ms) > deadline)); then
            fail "gave up after ${E2E_TIMEOUT}s waiting for $what${E2E_LAST:+ (last seen: $E2E_LAST)}"
        fi
        sleep 0.05
    done
}

e2e_prints() {
    local out
    out=$("$@" 2>/dev/null) || return 1
    [ -n "$out" ] || return 1
    E2E_OUTPUT=$out
}
wait_output() {
    local what=$1
    shift
    wait_for "$what" e2e_prints "$@"
    printf '%s\n' "$E2E_OUTPUT"
}

# The id of a visible window named exactly $1, or nothing.
window_id() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1; }
wait_window() { wait_output "a window named $1" window_id "$1"; }

window_viewable() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }
e2e_window_gone() { ! window_viewable "$1"; }
wait_window_gone() { wait_for "window $1 to leave the screen" e2e_window_gone "$1"; }

# Fails while a window manager runs that has not framed the window yet; with none, there is no frame.
window_outer() {
    local fl=0 fr=0 ft=0 fb=0 x y w h extents
    extents=$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= //p' | tr -d ,)
    if [ -n "$extents" ]; then
        read -r fl fr ft fb <<<"$extents"
        [ -n "$fb" ] || return 1
    elif e2e_wm_running; then
        return 1
    fi
    read -r x y w h < <(xwininfo -id "$1" 2>/dev/null | awk '/Absolute upper-left X/ {x=$4}
        /Absolute upper-left Y/ {y=$4} /Width:/ {w=$2} /Height:/ {h=$2} END {print x, y, w, h}')
    [ -n "$h" ] || return 1
    echo "$((x - fl)) $((y - ft)) $((w + fl + fr)) $((h + ft + fb))"
}

wait_file() { wait_for "$1" grep -sqE "$3" "$2"; }

# 位置の保存 of the clock window $1: the properties dialog by Ctrl+P, then its button at its design
# place below the schedules' weeks (4260, 5220 twips), once openbox has framed the dialog.
e2e_framed() { window_outer "$1" >/dev/null; }
press_save_place() {
    local dialog
    xdotool windowactivate --sync "$1" key --clearmodifiers ctrl+p
    dialog=$(wait_window プロパティ)
    wait_for "openbox to frame the properties dialog" e2e_framed "$dialog"
    "${@:2}" # what to do before the click (the file changed by hand, so that the save shows)
    xdotool mousemove --window "$dialog" 320 360 click 1
}
# The stored 横サイズ, 縦サイズ, 左端 and 上端 of settings file $1, in one line.
stored_place() {
    local key values=()
    for key in 横サイズ 縦サイズ 左端 上端; do
        values+=("$(sed -n "s/^$key=//p" "$1")")
    done
    echo "${values[*]}"
}

e2e_job_ended() { ! kill -0 "$1" 2>/dev/null; }
wait_exit() {
    wait_for "process $1 to end" e2e_job_ended "$1"
    wait "$1"
}

e2e_wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
# openbox loses windows mapped while it is still starting (after it has announced itself): it counts
# as started once it frames a window of the helper's.
e2e_wm_manages() { e2e_wm_running && "$SOMIRA_E2E_HELPER" managed 2000; }
start_openbox() {
    command -v openbox >/dev/null || fail "openbox is not installed"
    [ -x "${SOMIRA_E2E_HELPER:-}" ] || fail "SOMIRA_E2E_HELPER is not the e2e helper"
    openbox >/dev/null 2>&1 &
    wait_for "openbox to frame new windows" e2e_wm_manages
}

# A wall clock of the test's own: libfaketime is preloaded and reads its offset from a file the test
# rewrites (faked = real + offset), so that a test sets the time once the program is up, however
# long its start took. Preloaded directly: the faketime command sets FAKETIME, which wins over the
# file, and its wrapper leaves a semaphore behind when killed. Only the wall clock is faked.
E2E_CLOCK=$E2E_TMP/faketime
E2E_TZ=${E2E_TZ:-Asia/Tokyo} # the programs' time zone
e2e_offset=0
e2e_real_s() { echo "${EPOCHREALTIME%[.,]*}"; }
set_clock() {
    local when=$1
    [[ $when == *-* ]] || when="today $when"
    e2e_offset=$(($(TZ=$E2E_TZ date -d "$when" +%s) - $(e2e_real_s)))
    printf '%+d\n' "$e2e_offset" >"$E2E_CLOCK.new"
    mv "$E2E_CLOCK.new" "$E2E_CLOCK" # the program never reads a half-written file
}
faked_time() {
    local now=$EPOCHREALTIME
    TZ=$E2E_TZ date -d "@$((${now%[.,]*} + e2e_offset)).${now#*[.,]}" +%T.%3N
}
faked_s() { echo $(($(e2e_real_s) + e2e_offset)); }
faked_ms() { echo $(($(e2e_ms) + e2e_offset * 1000)); }
epoch_of() { TZ=$E2E_TZ date -d "$1" +%s; }

# The faked time is read after each look, so a window seen before WHEN surely came before it.
alarm_at() {
    local due
    due=$(epoch_of "$2")
    alarm_seen() {
        E2E_LAST=$(faked_time)
        alarm=$(window_id アラーム)
        [ -n "$alarm" ] || return 1
        seen_ms=$(faked_ms)
        seen=$((seen_ms / 1000))
    }
    wait_for "the alarm window of $1" alarm_seen
    ((seen >= due)) || fail "the alarm window of $1 was up at $(faked_time), before $2"
    echo "the alarm window of $1 came at $(TZ=$E2E_TZ date -d "@$seen" '+%T %Z')" >&2
}

start_faked() {
    local lib
    lib=$(dpkg -L libfaketime | grep -m1 '/libfaketimeMT\.so\.1$') || fail "libfaketime is not installed"
    [ -f "$E2E_CLOCK" ] || set_clock "$(TZ=$E2E_TZ date +%T)"
    # libfaketime comes in by LD_PRELOAD, ahead of a sanitizer runtime: let the sanitizer accept that.
    TZ=${E2E_PROGRAM_TZ:-$E2E_TZ} ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" LD_PRELOAD=$lib \
        FAKETIME_TIMESTAMP_FILE=$E2E_CLOCK FAKETIME_NO_CACHE=1 FAKETIME_DONT_FAKE_MONOTONIC=1 "$@" &
    FAKED_PID=$!
}
