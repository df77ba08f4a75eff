#!/usr/bin/env python3
"""Tick phase of clock programs, observed from outside.

Starts each program under strace and records the moments at which it writes to the X server. A
clock that redraws once a second writes one burst per second; the delay from each wall-clock second
boundary to the first write of its burst is the tick phase, and the delay to the last write of the
burst, the one that carries the pixels when a round trip to the server comes first, is when the new
second can be on the screen. A second with no burst was skipped, a second with two bursts was shown
twice.

strace traces only writev and sendmsg (seccomp-bpf), so the programs stop for nothing else, and it
runs at a higher priority than the programs (which keep the normal one), so that under load its
timestamps are not late by its own waiting for a core.

  bench/tickphase.py --seconds 60 -- build/release/src/app/somira [args]

The other benchmarks import this file: Traced, busy_load, analyse.
"""
import argparse
import os
import re
import signal
import statistics
import subprocess
import sys
import tempfile
import time

LINE = re.compile(r"^(?:(\d+)\s+)?(\d+\.\d+)\s+(writev|sendmsg)\((\d+),")
TRACER_NICE = -10  # the programs are put back to nice 0 by `nice -n 10`


def cores():
    """The cores nproc reports."""
    return len(os.sched_getaffinity(0))


def busy_load(count=None):
    """One busy process per core (nproc), at the programs' own priority."""
    return [subprocess.Popen(["sh", "-c", "while :; do :; done"]) for _ in range(count or cores())]


def stop_all(processes):
    for p in processes:
        p.kill()
    for p in processes:
        p.wait()


class Traced:
    """A program started under strace; its writes to the X server land in a log."""

    def __init__(self, command, env=None):
        self.log = tempfile.NamedTemporaryFile(prefix="tickphase-", suffix=".log", delete=False).name
        strace = ["strace", "-f", "--seccomp-bpf", "-ttt", "-e", "trace=writev,sendmsg", "-o", self.log]
        tracer = ["nice", "-n", str(TRACER_NICE)] if os.geteuid() == 0 else []
        back = ["nice", "-n", str(-TRACER_NICE)] if tracer else []
        self.strace = subprocess.Popen(tracer + strace + ["--"] + back + list(command), env=env,
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def pid(self):
        """The traced program (strace's child), or None while it has not started."""
        try:
            with open(f"/proc/{self.strace.pid}/task/{self.strace.pid}/children") as f:
                children = f.read().split()
            return int(children[0]) if children else None
        except OSError:
            return None

    def running(self):
        return self.strace.poll() is None and self.pid() is not None

    def stop(self):
        pid = self.pid()
        if pid:
            try:
                os.kill(pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
        try:
            self.strace.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.strace.kill()
            self.strace.wait()

    def writes(self):
        """Times of the writes to the X connection: the descriptor written most."""
        by_fd = {}
        with open(self.log, encoding="utf-8", errors="replace") as f:
            for line in f:
                m = LINE.match(line)
                if m:
                    by_fd.setdefault((m.group(1), int(m.group(4))), []).append(float(m.group(2)))
        return sorted(max(by_fd.values(), key=len)) if by_fd else []

    def remove_log(self):
        try:
            os.unlink(self.log)
        except OSError:
            pass


def _spread(delays):
    nan = float("nan")
    delays = sorted(delays)
    return {
        "median_ms": statistics.median(delays) if delays else nan,
        "p99_ms": delays[min(len(delays) - 1, int(round(0.99 * (len(delays) - 1))))] if delays else nan,
        "max_ms": delays[-1] if delays else nan,
    }


def analyse(writes, start, end, gap=0.2):
    """Tick phase over the whole seconds from `start` to `end`; a new burst of writes starts after a
    pause longer than `gap` seconds. "first" and "last" are the delays of a burst's first and last
    write from the second boundary at which the burst began."""
    bursts = []
    last = None
    for t in writes:
        if last is None or t - last > gap:
            bursts.append([t])
        else:
            bursts[-1].append(t)
        last = t
    first, last_second = int(start) + 1, int(end) - 1
    per_second = {s: [] for s in range(first, last_second + 1)}
    for b in bursts:
        if int(b[0]) in per_second:
            per_second[int(b[0])].append(b)
    shown = [v[0] for v in per_second.values() if v]
    return {
        "seconds": len(per_second),
        "first": _spread([(b[0] - int(b[0])) * 1000.0 for b in shown]),
        "last": _spread([(b[-1] - int(b[0])) * 1000.0 for b in shown]),
        "writes": statistics.median([len(b) for b in shown]) if shown else float("nan"),
        "skipped": sum(1 for v in per_second.values() if not v),
        "doubled": sum(1 for v in per_second.values() if len(v) > 1),
    }


def measure(programs, seconds, warmup=3.0, settle=1.0):
    """Starts every program ({name: (command, environment)}) under strace at once, then records
    `seconds` idle and `seconds` with every core busy. Returns {name: {"idle": result, "loaded": result}}."""
    traced = {name: Traced(cmd, env) for name, (cmd, env) in programs.items()}
    busy = []
    try:
        time.sleep(warmup)
        for name, t in traced.items():
            if not t.running():
                raise RuntimeError(f"{name} ended early")
        idle = (time.time(), time.time() + seconds)
        time.sleep(seconds)
        busy = busy_load()
        time.sleep(settle)
        loaded = (time.time(), time.time() + seconds)
        time.sleep(seconds)
        stop_all(busy)
        busy = []
        results = {}
        for name, t in traced.items():
            if not t.running():
                raise RuntimeError(f"{name} ended while being measured")
            t.stop()
            w = t.writes()
            results[name] = {"idle": analyse(w, *idle), "loaded": analyse(w, *loaded)}
        return results
    finally:
        stop_all(busy)
        for t in traced.values():
            t.stop()
            t.remove_log()


def line(kind, r):
    def spread(w):
        return f"median {r[w]['median_ms']:.2f} ms, p99 {r[w]['p99_ms']:.2f} ms, max {r[w]['max_ms']:.2f} ms"
    return (f"{kind}: {r['seconds']} s, first write {spread('first')}; last write {spread('last')}; "
            f"{r['writes']:g} writes an update, skipped {r['skipped']}, doubled {r['doubled']}")


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--seconds", type=int, default=60, help="seconds idle, then as many loaded")
    ap.add_argument("command", nargs="+")
    a = ap.parse_args()
    r = measure({"program": (a.command, None)}, a.seconds)["program"]
    print(line("idle", r["idle"]))
    print(line("loaded", r["loaded"]))


if __name__ == "__main__":
    sys.exit(main())
