#!/usr/bin/env bash
# The end right after OK in プロパティ, whose save waits on another program's lock: after 終了
# (Ctrl+Q) or SIGTERM the windows go, and the program ends once the save has landed (status 0
# after Ctrl+Q; after SIGTERM, ended by it); a save that fails meanwhile is told on standard error
# and in a box named ソミラ, and the program ends with it.
. "$(dirname "$0")/lib.sh"
bin=$1
dir=$XDG_CONFIG_HOME/Tavrin
file=$dir/Tavrin.ini

# A lock as QLockFile makes it, held (flock) by a live process; once the clock has tried to take it
# ("tried" in $2), it is held $3 seconds longer.
hold_lock() {
    python3 - "$1" "$3" >"$2" <<'PY' &
import ctypes, fcntl, os, socket, sys, time
path, seconds = sys.argv[1], float(sys.argv[2])
fd = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o644)
fcntl.flock(fd, fcntl.LOCK_EX | fcntl.LOCK_NB)
app = os.path.basename(os.readlink("/proc/self/exe"))
ids = [open(f).read().strip() for f in ("/etc/machine-id", "/proc/sys/kernel/random/boot_id")]
os.write(fd, f"{os.getpid()}\n{app}\n{socket.gethostname()}\n{ids[0]}\n{ids[1]}\n".encode())
libc = ctypes.CDLL(None, use_errno=True)
watch = libc.inotify_init1(os.O_CLOEXEC)
IN_OPEN = 0x20
libc.inotify_add_watch(watch, path.encode(), IN_OPEN)
print("held", flush=True)
os.read(watch, 4096)  # a writer reads who holds the lock
print("tried", flush=True)
time.sleep(seconds)
os.unlink(path)
PY
    holder=$!
    wait_file "the lock held" "$2" '^held$'
}

round() { # HOW (ctrl+q or TERM), SECONDS the lock stays held after the save's first try
    local how=$1 held=$2 out=$E2E_TMP/holder-$1-$2 err=$E2E_TMP/stderr-$1-$2 clock id dialog rc=0 expected
    rm -rf "$dir"
    mkdir -p "$dir"
    # Schedules not in use (an alarm at the real time would raise a window), the clock clear of the dialog.
    printf '%s\n' '[Start_up]' 'use1=0' 'use2=0' '[位置]' '左端=9000' '上端=300' >"$file"
    "$bin" 2>"$err" &
    clock=$!
    id=$(wait_window ソミラ)
    xdotool windowfocus --sync "$id" key ctrl+p
    dialog=$(wait_window プロパティ)
    hold_lock "$file.lock" "$out" "$held"
    # OK: Command1 at 288, 5220 twips in the dialog (its design place below the schedules' weeks), 804 x 372.
    xdotool mousemove --window "$dialog" 46 360 click 1
    wait_file "the OK's save to try the lock" "$out" '^tried$'
    case $how in
    ctrl+q) xdotool windowfocus --sync "$id" key ctrl+q ;;
    TERM) kill -TERM "$clock" ;;
    esac
    wait_window_gone "$id"
    if ((held >= 3)); then
        # Longer than a save waits for a lock: it fails, and the end tells so.
        wait_file "the failure on standard error" "$err" '終了する前に、設定を保存できませんでした'
        "$SOMIRA_E2E_HELPER" close "$(wait_window ソミラ)"
    fi
    wait_exit "$clock" || rc=$?
    wait "$holder" 2>/dev/null || true
    expected=0
    [ "$how" = TERM ] && expected=143
    ((held < 3)) || [ "$how" = TERM ] || expected=1
    [ "$rc" -eq "$expected" ] || { cat "$err" >&2; fail "$how, lock held ${held}s more: status $rc, not $expected"; }
    if ((held < 3)); then
        grep -q '^txt1=' "$file" || { cat "$err" >&2; fail "$how: the OK's save did not land"; }
        ! grep -q '保存できません' "$err" || { cat "$err" >&2; fail "$how: a failure was told"; }
    else
        ! grep -q '^txt1=' "$file" || fail "$how: a failed save changed the file"
    fi
    echo "$how right after OK, the lock held ${held}s more: status $rc"
}

round ctrl+q 1
round TERM 1
round TERM 4
