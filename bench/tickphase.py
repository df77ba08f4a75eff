#!/usr/bin/env python3
"""Tick phase of a clock program, observed from outside.

Runs (or attaches to) a program on an X display and records, with strace, the moments at which it
writes to the X server. A clock that redraws once a second writes one burst per second; the delay
from each wall-clock second boundary to the first write of its burst is the tick phase. A second
with no burst was skipped, a second with two bursts was shown twice.

  bench/tickphase.py --seconds 60 [--load] -- build/release/src/app/somira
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


def start_busy_load():
    """One busy process on every core but one."""
    n = max(1, (os.cpu_count() or 2) - 1)
    return [subprocess.Popen(["sh", "-c", "while :; do :; done"]) for _ in range(n)]


def record(pid, seconds, log):
    strace = subprocess.Popen(
        ["strace", "-f", "-ttt", "-e", "trace=writev,sendmsg", "-o", log, "-p", str(pid)],
        stderr=subprocess.DEVNULL)
    time.sleep(seconds + 0.5)
    strace.send_signal(signal.SIGINT)
    strace.wait()


def parse(log):
    by_fd = {}
    with open(log, encoding="utf-8", errors="replace") as f:
        for line in f:
            m = LINE.match(line)
            if m:
                by_fd.setdefault(int(m.group(4)), []).append(float(m.group(2)))
    if not by_fd:
        return []
    # The X connection is the descriptor written most (wake-ups of the event loop use write()).
    return sorted(max(by_fd.values(), key=len))


def analyse(writes, gap=0.2):
    """Bursts of writes: a new burst starts after a pause longer than `gap` seconds."""
    starts = []
    last = None
    for t in writes:
        if last is None or t - last > gap:
            starts.append(t)
        last = t
    if len(starts) < 3:
        return None
    first, last_second = int(starts[0]) + 1, int(starts[-1]) - 1  # whole seconds only
    per_second = {s: [] for s in range(first, last_second + 1)}
    for t in starts:
        s = int(t)
        if s in per_second:
            per_second[s].append(t - s)
    delays = sorted(v[0] * 1000.0 for v in per_second.values() if v)
    skipped = sum(1 for v in per_second.values() if not v)
    doubled = sum(1 for v in per_second.values() if len(v) > 1)
    p99 = delays[min(len(delays) - 1, int(round(0.99 * (len(delays) - 1))))] if delays else float("nan")
    return {
        "seconds": len(per_second),
        "median_ms": statistics.median(delays) if delays else float("nan"),
        "p99_ms": p99,
        "max_ms": delays[-1] if delays else float("nan"),
        "skipped": skipped,
        "doubled": doubled,
    }


def measure(command, seconds, load, warmup=2.0, env=None):
    proc = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    busy = []
    try:
        time.sleep(warmup)
        if proc.poll() is not None:
            raise RuntimeError(f"{command[0]} ended early")
        busy = start_busy_load() if load else []
        with tempfile.NamedTemporaryFile(prefix="tickphase-", suffix=".log") as log:
            record(proc.pid, seconds, log.name)
            return analyse(parse(log.name))
    finally:
        for b in busy:
            b.kill()
        proc.terminate()
        proc.wait()


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--seconds", type=int, default=60)
    ap.add_argument("--load", action="store_true", help="keep every other core busy")
    ap.add_argument("command", nargs="+")
    a = ap.parse_args()
    r = measure(a.command, a.seconds, a.load)
    if not r:
        sys.exit("no ticks seen")
    print(f"{'loaded' if a.load else 'idle'}: {r['seconds']} s, median {r['median_ms']:.2f} ms, "
          f"p99 {r['p99_ms']:.2f} ms, max {r['max_ms']:.2f} ms, skipped {r['skipped']}, doubled {r['doubled']}")


if __name__ == "__main__":
    main()
