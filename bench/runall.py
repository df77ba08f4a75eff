#!/usr/bin/env python3
"""Every benchmark of the clock against its two peers, in one run, printed as one table.

Runs on the X display in $DISPLAY (bench/run-all starts Xvfb and openbox for it):
  1. start-up: exec to window mapped and drawn, median of --starts runs each (bench/startwatch.cpp)
  2. tick phase: all three at once under strace, --phase-seconds idle, then as long with every core
     busy (tickphase.py): the first and the last write of each update
  3. CPU per hour, context switches a tick and memory: all three at once, without strace, over
     --cpu-seconds
  4. instructions a second of the three running, under callgrind, over --instr-seconds
  5. one tick of ours: instructions (callgrind) and time (Google Benchmark), offscreen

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
        XCLOCK: (["xclock", "-digital", "-update", "1"], env),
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
    return env


# --- 1. start-up -------------------------------------------------------------------------------

def startup(build, progs, runs):
    watch = os.path.join(build, "bench/startwatch")
    result = {}
    for name, (cmd, env) in progs.items():
        out = subprocess.run([watch, "--runs", str(runs), "--"] + cmd, env=env, check=True,
                             capture_output=True, text=True).stdout
        result[name] = float(re.search(r"median ([\d.]+) ms", out).group(1))
        log(f"start-up {name}: median {result[name]:.1f} ms")
    return result


# --- 3. CPU and memory -------------------------------------------------------------------------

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


def memory(pid):
    """(VmRSS, PSS, USS) in KiB. PSS shares each page among the processes that map it, here and
    elsewhere on the machine; USS, the pages of this process alone, does not move with them."""
    def field(path, name):
        with open(path) as f:
            for line in f:
                if line.startswith(name + ":"):
                    return int(line.split()[1])
        return math.nan
    rollup = f"/proc/{pid}/smaps_rollup"
    return (field(f"/proc/{pid}/status", "VmRSS"), field(rollup, "Pss"),
            field(rollup, "Private_Clean") + field(rollup, "Private_Dirty"))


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
                "uss_kib": mem_start[n][2],
                "rss_end_kib": memory(p.pid)[0], "pss_end_kib": memory(p.pid)[1],
            }
            log(f"cpu {n}: {result[n]['cpu_run_s_per_h']:.2f} s/h, {result[n]['switches_per_s']:.2f} "
                f"context switches a second, PSS {result[n]['pss_kib']} KiB")
        return result
    finally:
        for p in procs.values():
            p.terminate()
        for p in procs.values():
            p.wait()


# --- 4. instructions of the running programs --------------------------------------------------

def running_instructions(progs, seconds, warmup=25.0):
    """User-space instructions per second of each program running on the display, all three at
    once under callgrind: a count that the machine's other load does not move, unlike CPU time."""
    out_dir = tempfile.mkdtemp(prefix="callgrind-run-")
    procs = {}
    try:
        for i, (n, (cmd, env)) in enumerate(progs.items()):
            out = os.path.join(out_dir, f"program-{i}")
            procs[n] = (subprocess.Popen(["valgrind", "--tool=callgrind", f"--callgrind-out-file={out}"] + cmd,
                                         env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL), out)
        time.sleep(warmup)
        for n, (p, _) in procs.items():
            if p.poll() is not None:
                raise RuntimeError(f"{n} ended early under callgrind")
            subprocess.run(["callgrind_control", "-z", str(p.pid)], check=True, capture_output=True)
        t0 = time.monotonic()
        time.sleep(seconds)
        for p, _ in procs.values():
            subprocess.run(["callgrind_control", "-d", str(p.pid)], check=True, capture_output=True)
        elapsed = time.monotonic() - t0
        result = {}
        for n, (_, out) in procs.items():
            with open(out + ".1") as f:
                total = next(int(line.split()[1]) for line in f if line.startswith("summary:"))
            result[n] = total / elapsed
            log(f"instructions {n}: {result[n]:,.0f} a second")
        return result
    finally:
        for p, _ in procs.values():
            p.terminate()
        for p, _ in procs.values():
            p.wait()
        shutil.rmtree(out_dir, ignore_errors=True)


# --- 5. one tick of ours -----------------------------------------------------------------------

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
        row("PSS MiB after start", pss, "≤ 1.2 × minimal Qt's", verdict(pss[OURS] <= 1.2 * pss[MINIMAL]))
        row(f"PSS MiB {args.cpu_seconds} s later", {n: c[n]["pss_end_kib"] / 1024 for n in names})
        row("USS MiB after start (pages of the process alone)", {n: c[n]["uss_kib"] / 1024 for n in names})
    if "running" in r:
        ins = r["running"]
        row(f"user-space instructions a second, running (callgrind, {args.instr_seconds} s)",
            {n: f"{v:,.0f}" for n, v in ins.items()}, "≤ minimal Qt's", verdict(ins[OURS] <= ins[MINIMAL]))
    if "startup" in r:
        st = r["startup"]
        row(f"start-up ms, median of {args.starts}", st, "≤ 1.5 × minimal Qt's",
            verdict(st[OURS] <= 1.5 * st[MINIMAL]))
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
    ap.add_argument("--ticks", type=int, default=1000, help="ticks counted under callgrind")
    ap.add_argument("--benchmark-min-time", type=float, default=2.0)
    ap.add_argument("--json", help="also write the raw results here")
    ap.add_argument("--also", action="append", default=[], metavar="'LABEL=[VAR=VALUE ...] PROGRAM'",
                    help="one more column, measured with the three (repeatable)")
    ap.add_argument("--only", default="startup,phase,cpu,run,tick",
                    help="comma-separated parts to run: startup, phase, cpu, run, tick")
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
