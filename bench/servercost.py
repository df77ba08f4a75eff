#!/usr/bin/env python3
"""What a clock costs the X server: each program alone on an Xvfb of its own with openbox, the server's
CPU time (run time of its threads, /proc/PID/task/*/schedstat) and context switches over a while,
beside the program's own. A shared-memory image costs the server one copy, an image sent in the
request two (into Qt's server-side pixmap, then to the window), which the programs' own figures
do not show.

  bench/servercost.py [--seconds 120] 'LABEL=[VAR=VALUE ...] PROGRAM [ARGS ...]' ...

All of them at once, each with a server of its own, so that the machine's load is the same for all.

Run it from the repository with the bench build made (bench/run-all makes it); the programs get
the filled store that bench/run-all gives them.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import runall  # noqa: E402


def xvfb():
    read, write = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x1024x24", "-br",
                               "-nolisten", "tcp"], pass_fds=(write,), stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)
    os.close(write)
    with os.fdopen(read) as f:
        display = ":" + f.readline().strip()
    return server, display


def measure(programs, seconds, warmup=5.0):
    """{label: (command, environment)} each on a server of its own, all at once."""
    started = {}
    try:
        for label, (cmd, env) in programs.items():
            server, display = xvfb()
            env = dict(env, DISPLAY=display)
            wm = subprocess.Popen(["openbox", "--sm-disable"], env=env, stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL)
            started[label] = [server, wm, None, cmd, env]
        time.sleep(1)
        for entry in started.values():
            entry[2] = subprocess.Popen(entry[3], env=entry[4], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(warmup)

        def sample():
            return {label: {k: (runall.cpu_times(p.pid)[1], sum(runall.context_switches(p.pid)))
                            for k, p in (("server", e[0]), ("program", e[2]))} for label, e in started.items()}
        start = sample()
        t0 = time.monotonic()
        time.sleep(seconds)
        elapsed = time.monotonic() - t0
        end = sample()
        return {label: {k: {"cpu_s_per_h": (end[label][k][0] - start[label][k][0]) * 3600 / elapsed,
                            "switches_per_s": (end[label][k][1] - start[label][k][1]) / elapsed}
                        for k in ("server", "program")} for label in started}
    finally:
        for server, wm, program, _, _ in started.values():
            for p in (program, wm, server):
                if p:
                    p.terminate()
                    p.wait()


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--build", default="build/bench")
    ap.add_argument("--seconds", type=int, default=120)
    ap.add_argument("programs", nargs="+", metavar="'LABEL=[VAR=VALUE ...] PROGRAM'")
    a = ap.parse_args()
    home = tempfile.mkdtemp(prefix="somira-servercost-")
    try:
        env = runall.environment(a.build, home)
        programs = {}
        for i, spec in enumerate(a.programs):
            label, program = runall.labelled_program(spec, env, os.path.join(home, f"run-{i}"), programs)
            programs[label] = program
        runall.log(f"{len(programs)} programs, each on its own X server, over {a.seconds} s")
        rows = measure(programs, a.seconds).items()
    finally:
        shutil.rmtree(home, ignore_errors=True)
    print(f"| over {a.seconds} s, each alone on its Xvfb | X server CPU s per hour | X server context switches a second "
          "| program CPU s per hour | program context switches a second | together CPU s per hour |")
    print("|---|---|---|---|---|---|")
    for label, r in rows:
        s, p = r["server"], r["program"]
        print(f"| {label} | {s['cpu_s_per_h']:.2f} | {s['switches_per_s']:.2f} | {p['cpu_s_per_h']:.2f} | "
              f"{p['switches_per_s']:.2f} | {s['cpu_s_per_h'] + p['cpu_s_per_h']:.2f} |")


if __name__ == "__main__":
    main()
