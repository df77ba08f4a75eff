#!/usr/bin/env python3
"""Every benchmark of the clock against its two peers, in one run, printed as one table.

Runs on the X display in $DISPLAY (bench/run-all starts Xvfb and openbox for it):
  1. start-up: exec to the first frame and to the time on the screen, and the CPU time until then,
     median of --starts runs each, on a clock of their own (bench/startwatch.cpp)
  2. instructions to the time on the screen, under callgrind, once each (the Qt programs)
  3. tick phase: all three at once under strace, --phase-seconds idle, then as long with every core
     busy (tickphase.py): the first and the last write of each update
  4. CPU per hour, context switches a tick and memory: all three at once, without strace, over
     --cpu-seconds
  5. hidden: all three at once, shown, iconified and unmapped for --hidden-seconds each: wake-ups
     of each thread, CPU time, and (again, under strace) writes to the X server
  6. openings of ours' properties dialog: anonymous memory before the first and after 5, 30 and
     50 openings
  7. instructions a second of the three running, under callgrind, over --instr-seconds, counted
     once they are quiet (two quiet dumps in a row)
  8. one tick of ours: instructions (callgrind) and time (Google Benchmark), offscreen

  bench/runall.py --build build/bench [--phase-seconds 60] [--cpu-seconds 300] [--starts 20]
                  [--also 'LABEL=[VAR=VALUE ...] PROGRAM [ARGS ...]' ...]

--also adds a column: another program, or ours with other environment variables, measured in the
same run and the same way as the three (each in a runtime folder of its own, so that a second ソミラ
does not hand over to the first).
"""
import argparse
import datetime
import json
import math
import os
import platform
import re
import shlex
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tickphase  # noqa: E402

OURS, XCLOCK, MINIMAL = "somira", "xclock", "minimal Qt"


def programs(build, env, home, also):
    """{name: (command, environment)}: the three, then the --also columns in their order."""
    result = {
        OURS: ([os.path.join(build, "src/app/somira")], env),
        # The time as ours shows it in 24-hour form; the table gives each window's size.
        XCLOCK: (["xclock", "-digital", "-strftime", "%H:%M:%S", "-update", "1"], env),
        MINIMAL: ([os.path.join(build, "bench/minimalclock/minimalclock")], env),
    }
    for i, spec in enumerate(also):
        label, program = labelled_program(spec, env, os.path.join(home, f"run-{i}"), result)
        result[label] = program
    return result


def labelled_program(spec, env, runtime_dir, taken):
    """(label, (command, environment)) of 'LABEL=[VAR=VALUE ...] PROGRAM [ARGS ...]', the label not
    one of taken: env with those variables and runtime_dir (made here) as the runtime folder."""
    label, sep, rest = spec.partition("=")
    words = shlex.split(rest)
    if not sep or not label or label in taken:
        raise SystemExit(f"a program needs LABEL=[VAR=VALUE ...] PROGRAM, with a new label: {spec!r}")
    own = dict(env, XDG_RUNTIME_DIR=runtime_dir)
    while words and re.match(r"^[A-Za-z_][A-Za-z0-9_]*=", words[0]):
        name, _, value = words.pop(0).partition("=")
        own[name] = value
    if not words:
        raise SystemExit(f"a program is not named: {spec!r}")
    os.makedirs(runtime_dir, mode=0o700, exist_ok=True)
    return label, (words, own)


def log(message):
    print(f"[{time.strftime('%H:%M:%S')}] {message}", file=sys.stderr, flush=True)


def environment(build, home):
    """The same environment for all three: a private config folder holding our filled store."""
    env = dict(os.environ)
    env.pop("QT_QPA_PLATFORM", None)
    env["XDG_CONFIG_HOME"] = os.path.join(home, "config")
    env["XDG_RUNTIME_DIR"] = os.path.join(home, "run")
    os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700, exist_ok=True)
    store = os.path.join(env["XDG_CONFIG_HOME"], "Tavrin", "Tavrin.ini")
    subprocess.run([os.path.join(build, "bench/tickbench"), "--fill-store", store], check=True)
    # fontconfig's caches in a folder of their own, looked at before the system's: package installs
    # on this machine rebuild the system's now and then, and a program that starts meanwhile scans
    # every font file (ten times its start-up's instructions). The same configuration otherwise.
    fonts = os.path.join(home, "fontconfig")
    os.makedirs(os.path.join(fonts, "cache"))
    with open(os.path.join(fonts, "fonts.conf"), "w") as f:
        f.write('<?xml version="1.0"?>\n<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">\n'
                f'<fontconfig>\n  <cachedir>{os.path.join(fonts, "cache")}</cachedir>\n'
                '  <include>/etc/fonts/fonts.conf</include>\n</fontconfig>\n')
    env["FONTCONFIG_FILE"] = os.path.join(fonts, "fonts.conf")
    for _ in range(3):  # another fc-cache at work may fail some folders: made again
        r = subprocess.run(["fc-cache", "-f"], env=env, capture_output=True, text=True)
        if r.returncode == 0:
            break
        log(f"fc-cache failed ({r.returncode}): {r.stderr.strip()[-200:]}")
    return env


# --- 1. start-up -------------------------------------------------------------------------------

FAKE_CLOCK = "/usr/lib/x86_64-linux-gnu/faketime/libfaketimeMT.so.1"


def fake_clock():
    """libfaketime's library (Debian's faketime), for the start-up watcher's clock of its own."""
    try:
        out = subprocess.run(["dpkg", "-L", "libfaketime"], capture_output=True, text=True).stdout
        return next(line for line in out.splitlines() if line.endswith("/libfaketimeMT.so.1"))
    except (OSError, StopIteration):
        return FAKE_CLOCK


START = re.compile(r"^start \d+: pid (\d+), first frame ([\d.]+) ms \(cpu ([\d.]+) ms, seen at ([\d.]+)\)"
                   r", the time ([\d.]+) ms \(cpu ([\d.]+) ms, seen at ([\d.]+)\), frame \d+, (\d+)x(\d+)", re.M)


def watch_starts(build, cmd, env, runs, watch_seconds=1.5, tries=3, first_run=0):
    """The starts as bench/startwatch reports them: [{pid, first_ms, time_ms, time_cpu_ms, seen, size}].
    Watched again when the watcher gives up (a reference start slowed down too far, say)."""
    watch = os.path.join(build, "bench/startwatch")
    for attempt in range(tries):
        r = subprocess.run([watch, "--runs", str(runs), "--first-run", str(first_run),
                            "--watch-seconds", str(watch_seconds), "--fake-clock", fake_clock(), "--"] + cmd,
                           env=env, capture_output=True, text=True)
        if r.returncode == 0:
            return [{"pid": int(m[0]), "first_ms": float(m[1]), "time_ms": float(m[4]),
                     "time_cpu_ms": float(m[5]), "seen": float(m[6]), "size": f"{m[7]}×{m[8]}"}
                    for m in START.findall(r.stdout)]
        log(f"startwatch gave up ({r.stderr.strip().splitlines()[-1:]}), again")
    raise RuntimeError(f"startwatch gave up {tries} times on {cmd}")


STARTS_A_TURN = 4


def startup(build, progs, runs):
    """The programs take turns, a few starts each, so that a change in the machine's load during the
    measurement falls on all of them alike (20 starts of one program, then of the next, let a busy
    minute make one program look slow)."""
    taken = {name: [] for name in progs}
    while any(len(starts) < runs for starts in taken.values()):
        for name, (cmd, env) in progs.items():
            count = min(STARTS_A_TURN, runs - len(taken[name]))
            if count > 0:
                taken[name] += watch_starts(build, cmd, env, count, first_run=len(taken[name]))
    result = {}
    for name, starts in taken.items():
        result[name] = {"first_ms": statistics.median(s["first_ms"] for s in starts),
                        "time_ms": statistics.median(s["time_ms"] for s in starts),
                        "cpu_ms": statistics.median(s["time_cpu_ms"] for s in starts),
                        "size": starts[0]["size"]}
        log(f"start-up {name}: first frame {result[name]['first_ms']:.1f} ms, the time "
            f"{result[name]['time_ms']:.1f} ms, CPU {result[name]['cpu_ms']:.1f} ms, window {result[name]['size']}")
    return result


# --- 2. instructions to the time on the screen --------------------------------------------------

def is_qt(cmd):
    path = shutil.which(cmd[0])
    if not path:
        return False
    out = subprocess.run(["ldd", path], capture_output=True, text=True).stdout
    return "libQt6Widgets" in out


def birth(path):
    """When the file was made, real-time seconds (statx through stat(1))."""
    return float(subprocess.run(["stat", "-c", "%.9W", path], check=True, capture_output=True, text=True).stdout)


def instructions_to_time(build, progs, tries=3):
    """Instructions of each Qt program from exec until the repaint that put the time on the screen:
    callgrind dumps as every repaint's flush to the server begins; those made before the watcher saw
    the frame with the time count, up to the flush that sent it (the next one begins only after
    the watcher saw it). The least of `tries` starts: a start while another process rebuilds
    fontconfig's caches scans the font files."""
    result = {}
    for name, (cmd, env) in progs.items():
        if not is_qt(cmd):
            continue
        counts = []
        for _ in range(tries):
            out_dir = tempfile.mkdtemp(prefix="callgrind-start-")
            try:
                base = os.path.join(out_dir, "out")
                traced = ["valgrind", "--tool=callgrind", "--dump-before=QWidgetRepaintManager::flush*",
                          f"--callgrind-out-file={base}.%p"] + cmd
                start = watch_starts(build, traced, env, 1, watch_seconds=3)[0]
                counts.append(sum(summary(os.path.join(out_dir, f)) for f in os.listdir(out_dir)
                                  if f.startswith(f"out.{start['pid']}.")
                                  and birth(os.path.join(out_dir, f)) <= start["seen"]))
            finally:
                shutil.rmtree(out_dir, ignore_errors=True)
        result[name] = min(counts)
        log(f"instructions to the time {name}: " + ", ".join(f"{c:,}" for c in counts))
    return result


def summary(path):
    with open(path) as f:
        return next(int(line.split()[1]) for line in f if line.startswith("summary:"))


# --- 4. CPU and memory -------------------------------------------------------------------------

def cpu_times(pid):
    """(utime + stime from /proc/PID/stat in seconds, the threads' run time from schedstat in s)."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    ticks = os.sysconf("SC_CLK_TCK")
    stat = (int(fields[11]) + int(fields[12])) / ticks  # fields 14 and 15 of the file
    run_ns = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/schedstat") as f:
                run_ns += int(f.read().split()[0])
        except OSError:
            pass  # a thread that just ended
    return stat, run_ns / 1e9


def context_switches(pid):
    """(voluntary, involuntary) context switches of all the program's threads so far."""
    voluntary = involuntary = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/status") as f:
                for line in f:
                    if line.startswith("voluntary_ctxt_switches:"):
                        voluntary += int(line.split()[1])
                    elif line.startswith("nonvoluntary_ctxt_switches:"):
                        involuntary += int(line.split()[1])
        except OSError:
            pass  # a thread that just ended
    return voluntary, involuntary


def thread_switches(pid):
    """{thread: voluntary + involuntary context switches so far}, each thread by its name, the main
    thread as 'main'. A voluntary switch is a sleep that ended, an involuntary one a preemption:
    each is a time the thread was put on a core again."""
    result = {}
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/comm") as f:
                name = "main" if task == str(pid) else f.read().strip()
            with open(f"/proc/{pid}/task/{task}/status") as f:
                count = sum(int(line.split()[1]) for line in f
                            if line.startswith(("voluntary_ctxt_switches:", "nonvoluntary_ctxt_switches:")))
        except OSError:
            continue  # a thread that just ended
        result[name] = result.get(name, 0) + count
    return result


def by_thread(threads):
    """'main 60, QXcbEventQueue 0, ...': the main thread first, the others by name."""
    names = sorted(threads, key=lambda n: (n != "main", n))
    return ", ".join(f"{n} {threads[n]}" for n in names) or "-"


def memory(pid):
    """(VmRSS, PSS, USS, anonymous) in KiB. PSS shares each page among the processes that map it,
    here and elsewhere on the machine; USS, the pages of this process alone, still counts its file
    pages, which come and go with what the kernel reclaims for other processes; anonymous memory
    (heap, stacks, images) is the process's own doing."""
    def field(path, name):
        with open(path) as f:
            for line in f:
                if line.startswith(name + ":"):
                    return int(line.split()[1])
        return math.nan
    rollup = f"/proc/{pid}/smaps_rollup"
    return (field(f"/proc/{pid}/status", "VmRSS"), field(rollup, "Pss"),
            field(rollup, "Private_Clean") + field(rollup, "Private_Dirty"), field(rollup, "Anonymous"))


def cpu_and_memory(progs, seconds, warmup=5.0):
    """CPU time, context switches and memory of the programs running together. Each of the clocks
    ticks once a second, so the context switches a second are those of a tick."""
    procs = {n: subprocess.Popen(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
             for n, (cmd, env) in progs.items()}
    try:
        time.sleep(warmup)
        start, mem_start, switches = {}, {}, {}
        for n, p in procs.items():
            if p.poll() is not None:
                raise RuntimeError(f"{n} ended early")
            mem_start[n] = memory(p.pid)
            start[n] = cpu_times(p.pid)
            switches[n] = context_switches(p.pid)
        t0 = time.monotonic()
        time.sleep(seconds)
        elapsed = time.monotonic() - t0
        result = {}
        for n, p in procs.items():
            end = cpu_times(p.pid)
            vol, invol = context_switches(p.pid)
            per_hour = 3600.0 / elapsed
            result[n] = {
                "cpu_stat_s_per_h": (end[0] - start[n][0]) * per_hour,
                "cpu_run_s_per_h": (end[1] - start[n][1]) * per_hour,
                "switches_per_s": (vol + invol - sum(switches[n])) / elapsed,
                "involuntary_per_s": (invol - switches[n][1]) / elapsed,
                "rss_kib": mem_start[n][0], "pss_kib": mem_start[n][1],
                "uss_kib": mem_start[n][2], "anon_kib": mem_start[n][3],
                "rss_end_kib": memory(p.pid)[0], "pss_end_kib": memory(p.pid)[1],
                "anon_end_kib": memory(p.pid)[3],
            }
            log(f"cpu {n}: {result[n]['cpu_run_s_per_h']:.2f} s/h, {result[n]['switches_per_s']:.2f} "
                f"context switches a second, PSS {result[n]['pss_kib']} KiB")
        return result
    finally:
        for p in procs.values():
            p.terminate()
        for p in procs.values():
            p.wait()


# --- 5. hidden -----------------------------------------------------------------------------------

HIDDEN_STATES = ("shown", "iconified", "unmapped")
# How xdotool puts a window into each state, and back.
HIDE = {"iconified": "windowminimize", "unmapped": "windowunmap"}
SHOW_AGAIN = {"iconified": "windowactivate", "unmapped": "windowmap"}


def xdotool(*args):
    # Window names are matched by exact comparison below: xdotool's own regex misreads Japanese.
    return subprocess.run(["xdotool"] + [str(a) for a in args], capture_output=True, text=True,
                          env=dict(os.environ, LANG="C.UTF-8")).stdout


def window_of(pid, name=None, timeout=30.0):
    """The program's visible top-level window (named `name`, when given), or None."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        for w in xdotool("search", "--onlyvisible", "--pid", pid).split():
            if name is None or xdotool("getwindowname", w).strip() == name:
                return w
        time.sleep(0.05)
    return None


def start_windows(progs, pids):
    """{name: window} of programs just started; xclock sets no _NET_WM_PID, so its class finds it."""
    found = {}
    for n, pid in pids.items():
        xclock = os.path.basename(progs[n][0][0]) == "xclock"
        w = window_of(pid, timeout=2.0 if xclock else 30.0)
        if w is None and xclock:
            w = (xdotool("search", "--onlyvisible", "--class", "XClock").split() or [None])[0]
        if w is None:
            raise RuntimeError(f"{n}: no window found")
        found[n] = w
    return found


def hidden(progs, seconds, traced=False, warmup=5.0, settle=2.0):
    """Each state for `seconds`, all programs at once: {name: {state: {...}}}. Untraced: wake-ups
    (voluntary and involuntary context switches of each thread: each is a time it was put on a core
    again) and CPU time; traced (strace on the writes alone): writes to the X server."""
    if traced:
        procs = {n: tickphase.Traced(cmd, env) for n, (cmd, env) in progs.items()}
        time.sleep(1.0)
        pids = {n: t.pid() for n, t in procs.items()}
    else:
        procs = {n: subprocess.Popen(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                 for n, (cmd, env) in progs.items()}
        pids = {n: p.pid for n, p in procs.items()}
    try:
        time.sleep(warmup)
        windows = start_windows(progs, pids)
        result = {n: {} for n in progs}
        spans = {}
        for state in HIDDEN_STATES:
            for w in windows.values():
                if state in HIDE:
                    xdotool(HIDE[state], w)
            time.sleep(settle)
            start = {n: (cpu_times(pid)[1], thread_switches(pid)) for n, pid in pids.items()}
            t0 = time.time()
            time.sleep(seconds)
            spans[state] = (t0, time.time())
            for n, pid in pids.items():
                cpu, threads = cpu_times(pid)[1], thread_switches(pid)
                woken = {t: c - start[n][1].get(t, 0) for t, c in threads.items()}
                result[n][state] = {"wakeups": sum(woken.values()), "threads": woken,
                                    "cpu_ms": (cpu - start[n][0]) * 1000}
            for w in windows.values():
                if state in SHOW_AGAIN:
                    xdotool(SHOW_AGAIN[state], w)
            time.sleep(settle)
        if traced:
            for n, t in procs.items():
                t.stop()
                writes = t.writes()
                for state, (a, b) in spans.items():
                    result[n][state]["x_writes"] = sum(1 for w in writes if a <= w < b)
        for n in progs:
            log(f"hidden {n}: " + ", ".join(f"{st} {result[n][st]}" for st in HIDDEN_STATES))
        return result
    finally:
        for p in procs.values():
            if traced:
                p.stop()
                p.remove_log()
            else:
                p.terminate()
                p.wait()


# --- 6. openings of the properties dialog --------------------------------------------------------

OPENINGS = (5, 30, 50)


def is_ours(cmd):
    return os.path.basename(cmd[0]) == "somira"


def openings(build, progs, counts=OPENINGS):
    """Anonymous memory of each ソミラ (alone) after so many openings of プロパティ (Ctrl+P), each
    closed as its close box would: {name: {count: KiB}}."""
    helper = os.path.join(build, "bench/e2e_helper")
    result = {}
    for n, (cmd, env) in progs.items():
        if not is_ours(cmd):
            continue
        p = subprocess.Popen(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            clock = window_of(p.pid, "ソミラ")
            if clock is None:
                raise RuntimeError(f"{n}: no clock window")
            time.sleep(2.0)
            result[n] = {0: memory(p.pid)[3]}  # before the first opening
            for i in range(1, max(counts) + 1):
                xdotool("windowactivate", "--sync", clock)
                xdotool("key", "--clearmodifiers", "ctrl+p")
                dialog = window_of(p.pid, "プロパティ")
                if dialog is None:
                    raise RuntimeError(f"{n}: プロパティ did not open")
                subprocess.run([helper, "close", str(int(dialog))], check=True)
                deadline = time.monotonic() + 30
                while window_of(p.pid, "プロパティ", timeout=0) and time.monotonic() < deadline:
                    time.sleep(0.02)
                if i in counts:
                    time.sleep(0.5)  # the window is destroyed once no handler runs
                    result[n][i] = memory(p.pid)[3]
            log(f"openings {n}: " + ", ".join(f"{c}: {k} KiB" for c, k in result[n].items()))
        finally:
            p.terminate()
            p.wait()
    return result


# --- 7. instructions of the running programs --------------------------------------------------

QUIET = 1_000_000  # instructions a second: far above any clock's tick, far below start-up work


def running_instructions(progs, seconds, dump_every=3.0, give_up=300.0):
    """User-space instructions per second of each program running on the display, all at once under
    callgrind: a count that the machine's other load does not move, unlike CPU time. Counted from
    the moment every program was quiet (fewer than QUIET instructions a second) in two dumps in a
    row, so that no work of the start is taken for the tick."""
    out_dir = tempfile.mkdtemp(prefix="callgrind-run-")
    procs = {}
    try:
        for i, (n, (cmd, env)) in enumerate(progs.items()):
            out = os.path.join(out_dir, f"program-{i}")
            procs[n] = (subprocess.Popen(["valgrind", "--tool=callgrind", f"--callgrind-out-file={out}"] + cmd,
                                         env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL), out)

        def dump_all():
            """Instructions of each since its last dump (or its start)."""
            counts = {}
            for n, (p, out) in procs.items():
                before = dumps(out)
                deadline = time.monotonic() + 60
                # A program that is still starting valgrind has no control channel yet: ask again.
                while dumps(out) == before:
                    if p.poll() is not None:
                        raise RuntimeError(f"{n} ended early under callgrind")
                    if time.monotonic() > deadline:
                        raise RuntimeError(f"{n}: callgrind wrote no dump")
                    subprocess.run(["callgrind_control", "-d", str(p.pid)], capture_output=True)
                    asked = time.monotonic()
                    while dumps(out) == before and time.monotonic() - asked < 5:
                        time.sleep(0.1)
                counts[n] = summary(f"{out}.{dumps(out)}")
            return counts

        began = time.monotonic()
        quiet_in_a_row = {n: 0 for n in procs}
        dump_all()  # what the start did so far
        last = time.monotonic()
        while min(quiet_in_a_row.values()) < 2:
            if time.monotonic() - began > give_up:
                raise RuntimeError(f"not quiet after {give_up:.0f} s: {quiet_in_a_row}")
            time.sleep(dump_every)
            counts = dump_all()
            now = time.monotonic()
            for n, c in counts.items():
                quiet_in_a_row[n] = quiet_in_a_row[n] + 1 if c / (now - last) < QUIET else 0
            last = now
        log(f"quiet after {last - began:.0f} s")
        t0 = time.monotonic()
        time.sleep(seconds)
        counts = dump_all()
        elapsed = time.monotonic() - t0
        result = {n: c / elapsed for n, c in counts.items()}
        for n, v in result.items():
            log(f"instructions {n}: {v:,.0f} a second")
        return result
    finally:
        for p, _ in procs.values():
            p.terminate()
        for p, _ in procs.values():
            p.wait()
        shutil.rmtree(out_dir, ignore_errors=True)


def dumps(base):
    """How many dumps callgrind wrote for out file `base` (base.1, base.2, ...)."""
    folder, name = os.path.split(base)
    return max([int(f[len(name) + 1:]) for f in os.listdir(folder)
                if f.startswith(name + ".") and f[len(name) + 1:].isdigit()], default=0)


# --- 8. one tick of ours -----------------------------------------------------------------------

def tick_instructions(build, ticks):
    """Instructions per tick with its repaint, and of the tick handler alone, under callgrind."""
    bench = os.path.join(build, "bench/tickbench")
    out_dir = tempfile.mkdtemp(prefix="callgrind-")
    try:
        out = os.path.join(out_dir, "callgrind.out")
        subprocess.run(["valgrind", "--tool=callgrind", "--collect-atstart=no", f"--callgrind-out-file={out}",
                        bench, "--ticks", str(ticks)], check=True, capture_output=True)
        dump = [f for f in os.listdir(out_dir) if f != "callgrind.out"]
        path = os.path.join(out_dir, sorted(dump)[-1]) if dump else out
        annotated = subprocess.run(["callgrind_annotate", "--inclusive=yes", "--threshold=100", path],
                                   check=True, capture_output=True, text=True).stdout

        def cost(pattern):
            m = re.search(r"^\s*([\d,]+) .*" + pattern, annotated, re.M)
            return int(m.group(1).replace(",", "")) / ticks if m else math.nan
        return {"tick_and_repaint": cost(r"PROGRAM TOTALS"), "handler": cost(r"frm_Clock::tmr_tokei_Timer\(\)")}
    finally:
        shutil.rmtree(out_dir, ignore_errors=True)


def tick_time(build, min_time):
    out = subprocess.run([os.path.join(build, "bench/tickbench"), "--benchmark_format=json",
                          f"--benchmark_min_time={min_time}"], check=True, capture_output=True, text=True).stdout
    result = {}
    for b in json.loads(out)["benchmarks"]:
        scale = {"ns": 1e-3, "us": 1.0, "ms": 1e3}[b["time_unit"]]
        result[b["name"]] = {"real_us": b["real_time"] * scale, "cpu_us": b["cpu_time"] * scale}
    return result


# --- the table ---------------------------------------------------------------------------------

def machine():
    model = "?"
    try:
        for line in subprocess.run(["lscpu"], capture_output=True, text=True).stdout.splitlines():
            if line.startswith("Model name:"):
                model = line.split(":", 1)[1].strip()
    except OSError:
        pass
    return {"cpu": model, "nproc": tickphase.cores(), "kernel": platform.release(),
            "date": datetime.datetime.now().astimezone().strftime("%Y-%m-%d %H:%M %Z")}


def fmt(v, digits=2):
    if isinstance(v, str):
        return v
    if v is None or (isinstance(v, float) and math.isnan(v)):
        return "-"
    return f"{v:.{digits}f}" if isinstance(v, float) else str(v)


def verdict(ok):
    return "met" if ok else "**not met**"


def table(r, args):
    names = r["names"]
    rows = []

    def row(measure, values, target="", met=""):
        rows.append([measure] + [fmt(values.get(n)) if isinstance(values, dict) else fmt(values) for n in names]
                    + [target, met])

    ph = r.get("phase", {})
    for kind in ("idle", "loaded") if ph else ():
        t = f"tick phase {args.phase_seconds} s {kind}"
        # What the user sees is the last write of an update, the one with the pixels.
        med = {n: ph[n][kind]["last"]["median_ms"] for n in names}
        row(f"{t}: last write, median ms", med, "≤ xclock's and < 2 ms",
            verdict(med[OURS] <= med[XCLOCK] and med[OURS] < 2.0))
        row(f"{t}: last write, p99 ms", {n: ph[n][kind]["last"]["p99_ms"] for n in names})
        mx = {n: ph[n][kind]["last"]["max_ms"] for n in names}
        if kind == "loaded":
            row(f"{t}: last write, max ms", mx, "< 20 ms", verdict(mx[OURS] < 20.0))
        else:
            row(f"{t}: last write, max ms", mx)
        for stat in ("median", "p99", "max"):
            row(f"{t}: first write, {stat} ms", {n: ph[n][kind]["first"][f"{stat}_ms"] for n in names})
        row(f"{t}: writes an update, median", {n: f"{ph[n][kind]['writes']:g}" for n in names})
        sk = {n: f"{ph[n][kind]['skipped']} / {ph[n][kind]['doubled']}" for n in names}
        row(f"{t}: seconds skipped / doubled", sk, "0 / 0",
            verdict(ph[OURS][kind]["skipped"] == 0 and ph[OURS][kind]["doubled"] == 0))
    if "startup" in r:
        st = r["startup"]
        row("window, pixels", {n: st[n]["size"] for n in names})
        row(f"exec → first frame, ms (median of {args.starts})", {n: st[n]["first_ms"] for n in names})
        t = {n: st[n]["time_ms"] for n in names}
        row(f"exec → the time on the screen, ms (median of {args.starts})", t, "≤ minimal Qt's",
            verdict(t[OURS] <= t[MINIMAL]))
        c = {n: st[n]["cpu_ms"] for n in names}
        row("CPU ms to the time on the screen (threads' run time)", c, "≤ 1.1 × minimal Qt's",
            verdict(c[OURS] <= 1.1 * c[MINIMAL]))
    if "first" in r:
        f = r["first"]
        row("instructions to the time on the screen (callgrind)", {n: f"{v:,}" for n, v in f.items()},
            "≤ 1.1 × minimal Qt's", verdict(f[OURS] <= 1.1 * f[MINIMAL]))
    if "cpu" in r:
        c = r["cpu"]
        run = {n: c[n]["cpu_run_s_per_h"] for n in names}
        row(f"CPU s per hour (threads' run time over {args.cpu_seconds} s)", run, "≤ minimal Qt's",
            verdict(run[OURS] <= run[MINIMAL]))
        row("CPU s per hour (/proc/PID/stat, in 10 ms steps)", {n: c[n]["cpu_stat_s_per_h"] for n in names})
        sw = {n: c[n]["switches_per_s"] for n in names}
        row(f"context switches a tick, all threads (over {args.cpu_seconds} s)", sw, "≤ 2",
            verdict(sw[OURS] <= 2.0))
        row("context switches a tick: of them involuntary", {n: c[n]["involuntary_per_s"] for n in names})
        row("VmRSS MiB after start", {n: c[n]["rss_kib"] / 1024 for n in names})
        pss = {n: c[n]["pss_kib"] / 1024 for n in names}
        row("PSS MiB after start", pss, "≤ 1.1 × minimal Qt's", verdict(pss[OURS] <= 1.1 * pss[MINIMAL]))
        row(f"PSS MiB {args.cpu_seconds} s later", {n: c[n]["pss_end_kib"] / 1024 for n in names})
        row("USS MiB after start (pages of the process alone)", {n: c[n]["uss_kib"] / 1024 for n in names})
        row("anonymous memory MiB after start", {n: c[n]["anon_kib"] / 1024 for n in names})
        row(f"anonymous memory MiB {args.cpu_seconds} s later", {n: c[n]["anon_end_kib"] / 1024 for n in names})
    if "hidden" in r:
        h, hx = r["hidden"], r.get("hidden_x", {})
        for state in HIDDEN_STATES:
            t = f"{state}, {args.hidden_seconds} s"
            wake = {n: h[n][state]["wakeups"] for n in names}
            # Shown, one wake-up a second, the tick's, for all threads together; hidden, none while
            # no alarm falls due (the filled store's are at 12:42, 12:45, 16:17 and 16:20).
            most = args.hidden_seconds + 1 if state == "shown" else 0
            row(f"{t}: wake-ups, all threads (voluntary + involuntary switches)", wake,
                f"≤ {most}" if most else "0 (no alarm due)", verdict(wake[OURS] <= most))
            row(f"{t}: wake-ups by thread", {n: by_thread(h[n][state]["threads"]) for n in names})
            row(f"{t}: CPU ms", {n: h[n][state]["cpu_ms"] for n in names})
            if hx:
                row(f"{t}: writes to the X server", {n: hx[n][state]["x_writes"] for n in names})
    if "openings" in r:
        o = r["openings"]
        row("anonymous memory KiB before the first opening of プロパティ", {n: v[0] for n, v in o.items()})
        for count in OPENINGS:
            row(f"anonymous memory KiB after {count} openings of プロパティ", {n: v[count] for n, v in o.items()})
        kept = {n: v[30] - v[0] for n, v in o.items()}
        row("anonymous memory KiB, start to 30th opening", kept, "≤ 256", verdict(kept[OURS] <= 256))
        growth = {n: v[30] - v[5] for n, v in o.items()}
        row("anonymous memory KiB, 5th to 30th opening", growth, "< 512", verdict(growth[OURS] < 512))
    if "running" in r:
        ins = r["running"]
        row(f"user-space instructions a second, running (callgrind, {args.instr_seconds} s once quiet)",
            {n: f"{v:,.0f}" for n, v in ins.items()}, "≤ minimal Qt's", verdict(ins[OURS] <= ins[MINIMAL]))
    if "instructions" in r:
        ins = r["instructions"]
        row("one tick: instructions, handler + repaint (callgrind)", {OURS: f"{ins['tick_and_repaint']:,.0f}"})
        row("one tick: instructions, handler alone", {OURS: f"{ins['handler']:,.0f}"})
        for name, label in (("BM_TickAndRepaint", "handler + repaint"), ("BM_TickHandler", "handler alone")):
            b = r["time"].get(name)
            if b:
                row(f"one tick: µs CPU, {label} (Google Benchmark)", {OURS: b["cpu_us"]})

    head = ["measure"] + names + ["target", "ours"]
    lines = ["| " + " | ".join(head) + " |", "|" + "---|" * len(head)]
    lines += ["| " + " | ".join(x) + " |" for x in rows]
    m = r["machine"]
    extra = [f"{n}: {' '.join(shlex.quote(w) for w in cmd)}" for n, cmd in r.get("also", {}).items()]
    return "\n".join([f"{m['date']}; {m['cpu']}, nproc {m['nproc']}, kernel {m['kernel']}"] + extra + [""] + lines)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--build", default="build/bench")
    ap.add_argument("--phase-seconds", type=int, default=60)
    ap.add_argument("--cpu-seconds", type=int, default=300)
    ap.add_argument("--starts", type=int, default=20)
    ap.add_argument("--instr-seconds", type=int, default=60,
                    help="seconds the running programs' instructions are counted")
    # A minute: a wake once a minute falls inside a shorter span or not, by chance.
    ap.add_argument("--hidden-seconds", type=int, default=60, help="seconds in each hidden state")
    ap.add_argument("--ticks", type=int, default=1000, help="ticks counted under callgrind")
    ap.add_argument("--benchmark-min-time", type=float, default=2.0)
    ap.add_argument("--json", help="also write the raw results here")
    ap.add_argument("--also", action="append", default=[], metavar="'LABEL=[VAR=VALUE ...] PROGRAM'",
                    help="one more column, measured with the three (repeatable)")
    ap.add_argument("--only", default="startup,first,phase,cpu,hidden,openings,run,tick",
                    help="comma-separated parts to run: startup, first, phase, cpu, hidden, openings, run, tick")
    args = ap.parse_args()
    parts = set(args.only.split(","))

    home = tempfile.mkdtemp(prefix="somira-bench-")
    try:
        progs = programs(args.build, environment(args.build, home), home, args.also)
        r = {"machine": machine(), "names": list(progs)}
        r["also"] = {n: [f"{k}={v}" for k, v in env.items() if os.environ.get(k) != v and k != "XDG_RUNTIME_DIR"
                         and k != "XDG_CONFIG_HOME"] + cmd for n, (cmd, env) in list(progs.items())[3:]}
        if "startup" in parts:
            log("start-up")
            r["startup"] = startup(args.build, progs, args.starts)
        if "first" in parts:
            log("instructions to the time on the screen, under callgrind")
            r["first"] = instructions_to_time(args.build, progs)
        if "phase" in parts:
            log(f"tick phase: {args.phase_seconds} s idle, then {args.phase_seconds} s with "
                f"{tickphase.cores()} busy processes")
            r["phase"] = tickphase.measure(progs, args.phase_seconds)
            for n in progs:
                for kind in ("idle", "loaded"):
                    log(tickphase.line(f"{n} {kind}", r["phase"][n][kind]))
        if "cpu" in parts:
            log(f"CPU and memory over {args.cpu_seconds} s")
            r["cpu"] = cpu_and_memory(progs, args.cpu_seconds)
        if "hidden" in parts:
            log(f"shown, iconified and unmapped, {args.hidden_seconds} s each; then again under strace")
            r["hidden"] = hidden(progs, args.hidden_seconds)
            r["hidden_x"] = hidden(progs, args.hidden_seconds, traced=True)
        if "openings" in parts:
            log("openings of プロパティ")
            r["openings"] = openings(args.build, progs)
        if "run" in parts:
            log(f"instructions of the running programs over {args.instr_seconds} s")
            r["running"] = running_instructions(progs, args.instr_seconds)
        if "tick" in parts:
            log("one tick under callgrind")
            r["instructions"] = tick_instructions(args.build, args.ticks)
            log("one tick under Google Benchmark")
            r["time"] = tick_time(args.build, args.benchmark_min_time)
    finally:
        shutil.rmtree(home, ignore_errors=True)
    if args.json:
        with open(args.json, "w") as f:
            json.dump(r, f, indent=1)
    print(table(r, args))


if __name__ == "__main__":
    main()
