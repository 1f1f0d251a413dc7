#!/usr/bin/python3
"""The Python package against the numpy/scipy script a user writes today, side by side.

Writes a 1,000,000-step run and a 10,000,000-step run (spectra_run_writer: the demo's patrol boat
in a random head sea, 0.01 s steps), then measures, in turns A B A B ... and as medians:

1. In one interpreter, after the imports: `vrdview2.load(p).stats()` (A) against
   bench/stats_reference.py's `stats_of_run(p)` (B) on the 1,000,000-step run: the time of a
   call and the memory it adds (the peak resident set above the one before the call, the peak
   reset first through /proc/self/clear_refs). Each side in a process of its own per round, so
   that neither inherits the other's heap; targets: A at least 3 x faster, at most half of B's
   memory.
2. The same as whole processes, imports included (`python3 -c "import vrdview2; ..."` against
   `python3 bench/stats_reference.py`): wall time and peak memory; target: A no slower.
3. `vrdview2.load` of the 10,000,000-step run: its peak memory above `import vrdview2`, against
   16 MB + 12 bytes a step (the step times and the track the open holds), and what `Run.time`
   adds to the resident set (target: nothing, it is no copy).
4. Two threads, each `load` + `stats` of its own 1,000,000-step run, against one thread doing both
   runs in turn: throughput ratio, target at least 1.6.

Also checks that A and B agree on the figures both compute (relative 1e-6, the weighted exposure
1e-2: the reference weighs with a plain transform of the whole series).

Usage: python_bench.py --python-dir BUILD/python --writer BUILD/bench/spectra_run_writer
       [--rounds N] [--keep DIR]
"""

import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
PYTHON = "/usr/bin/python3"

# One measurement in a fresh interpreter: the imports, then the call measured for its memory,
# then timed calls. Prints {"seconds": median, "cpu": median, "added_mib": ...}: the wall time and
# the process's CPU time (user and system, every thread) of a call.
IN_PROCESS = r"""
import json, resource, statistics, sys, time
side, vrd, calls = sys.argv[1], sys.argv[2], int(sys.argv[3])
if side == "A":
    import vrdview2
    call = lambda: vrdview2.load(vrd).stats()
else:
    sys.path.insert(0, sys.argv[4])
    import stats_reference
    call = lambda: stats_reference.stats_of_run(vrd)

def status(key):
    with open("/proc/self/status") as f:
        for line in f:
            if line.startswith(key + ":"):
                return int(line.split()[1]) / 1024.0  # MiB
with open("/proc/self/clear_refs", "w") as f:
    f.write("5")  # the peak resident set starts again from the current one
before = status("VmRSS")
result = call()
added = status("VmHWM") - before
del result
def cpu():
    r = resource.getrusage(resource.RUSAGE_SELF)
    return r.ru_utime + r.ru_stime
times, cpus = [], []
for _ in range(calls):
    start, used = time.perf_counter(), cpu()
    call()
    times.append(time.perf_counter() - start)
    cpus.append(cpu() - used)
print(json.dumps({"seconds": statistics.median(times), "cpu": statistics.median(cpus),
                  "added_mib": added}))
"""

WHOLE_A = "import sys, vrdview2; vrdview2.load(sys.argv[1]).stats()"

LOAD_10M = r"""
import json, sys
import numpy as np
import vrdview2
def status(key):
    with open("/proc/self/status") as f:
        for line in f:
            if line.startswith(key + ":"):
                return int(line.split()[1]) * 1024  # bytes
with open("/proc/self/clear_refs", "w") as f:
    f.write("5")
before = status("VmRSS")
run = vrdview2.load(sys.argv[1])
peak = status("VmHWM") - before
rss = status("VmRSS")
t = run.time
total = float(t.sum())  # every page of the array read
print(json.dumps({"steps": run.steps, "added": peak, "time_adds": status("VmRSS") - rss,
                  "shares": bool(np.shares_memory(t, run.time)), "sum": total}))
"""

THREADS = r"""
import json, statistics, sys, threading, time
import vrdview2
a, b, rounds = sys.argv[1], sys.argv[2], int(sys.argv[3])
work = lambda p: vrdview2.load(p).stats()
work(a); work(b)  # the files in the page cache, the transforms planned
ratios, one, two = [], [], []
for _ in range(rounds):
    start = time.perf_counter(); work(a); work(b); t1 = time.perf_counter() - start
    threads = [threading.Thread(target=work, args=(p,)) for p in (a, b)]
    start = time.perf_counter()
    for t in threads: t.start()
    for t in threads: t.join()
    t2 = time.perf_counter() - start
    one.append(t1); two.append(t2); ratios.append(t1 / t2)
print(json.dumps({"one": statistics.median(one), "two": statistics.median(two),
                  "ratio": statistics.median(ratios)}))
"""


def child(args, env):
    r = subprocess.run(args, capture_output=True, text=True, env=env)
    if r.returncode != 0:
        sys.exit(f"python_bench: {' '.join(args[:3])}... failed:\n{r.stderr}")
    return json.loads(r.stdout.strip().splitlines()[-1])


def whole(args, env):
    """Wall time (s) and peak memory (MiB) of a whole process."""
    start = time.monotonic()
    proc = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=env)
    _, status, usage = os.wait4(proc.pid, 0)
    wall = time.monotonic() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"python_bench: {' '.join(args[:3])}... failed:\n{proc.stderr.read().decode()}")
    return wall, usage.ru_maxrss / 1024.0


def agree(a, b, path=""):
    """Figures both give that differ beyond the tolerance: texts."""
    out = []
    for key, want in b.items():
        got = a.get(key)
        where = f"{path}.{key}"
        if isinstance(want, dict):
            out += agree(got or {}, want, where)
        elif want is None or got is None:
            if (want is None) != (got is None):
                out.append(f"{where}: {got} != {want}")
        else:
            tolerance = 1e-2 if path == ".exposure" else 1e-6
            # A mean near zero (the acceleration's) is compared to the series' spread.
            scale = max(abs(got), abs(want), abs(b.get("std") or 0.0), 1e-12)
            if abs(got - want) > tolerance * scale:
                out.append(f"{where}: {got} != {want}")
    return out


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--python-dir", required=True, help="the folder holding the package vrdview2")
    ap.add_argument("--writer", required=True, help="the spectra_run_writer program")
    ap.add_argument("--rounds", type=int, default=5)
    ap.add_argument("--keep", help="write the runs into this folder and keep them")
    args = ap.parse_args()
    # The wall times compare fairly only on a machine that gives the benchmark its cores.
    print(f"load average at the start: {os.getloadavg()[0]:.2f} on {os.cpu_count()} cores")
    env = dict(os.environ, PYTHONPATH=os.path.abspath(args.python_dir), QT_QPA_PLATFORM="offscreen",
               PYTHONDONTWRITEBYTECODE="1")
    med = statistics.median

    scratch = args.keep or tempfile.mkdtemp(prefix="vrd-python-bench-")
    try:
        def write(folder, steps):
            return subprocess.run([args.writer, os.path.join(scratch, folder), str(steps)],
                                  check=True, capture_output=True, text=True).stdout.strip()

        one = write("1m", 1_000_000)
        other = os.path.join(scratch, "1m", "OTHER.VRD")
        for ext in (".VRD", ".PTS", ".TXT"):
            shutil.copy(os.path.splitext(one)[0] + ext, os.path.splitext(other)[0] + ext)
        long_run = write("10m", 10_000_000)

        # 1. In one interpreter, after the imports.
        calls = 3
        a_runs, b_runs = [], []
        for _ in range(args.rounds):
            a_runs.append(child([PYTHON, "-c", IN_PROCESS, "A", one, str(calls)], env))
            b_runs.append(child([PYTHON, "-c", IN_PROCESS, "B", one, str(calls), HERE], env))
        speed = med(b["seconds"] / a["seconds"] for a, b in zip(a_runs, b_runs))
        cpu_ratio = med(b["cpu"] / a["cpu"] for a, b in zip(a_runs, b_runs))
        memory = med(a["added_mib"] / b["added_mib"] for a, b in zip(a_runs, b_runs))
        print(f"== vrdview2 against numpy/scipy: stats of a 1,000,000-step run "
              f"({args.rounds} rounds, medians)")
        print(f"in one interpreter, after the imports")
        print(f"  A vrdview2.load(p).stats()   wall {med(a['seconds'] for a in a_runs):7.3f} s   "
              f"cpu {med(a['cpu'] for a in a_runs):7.3f} s   "
              f"adds {med(a['added_mib'] for a in a_runs):7.1f} MiB")
        print(f"  B stats_reference(p)         wall {med(b['seconds'] for b in b_runs):7.3f} s   "
              f"cpu {med(b['cpu'] for b in b_runs):7.3f} s   "
              f"adds {med(b['added_mib'] for b in b_runs):7.1f} MiB")
        print(f"  B / A wall {speed:6.2f} (target >= 3: {'met' if speed >= 3 else 'MISSED'})   "
              f"B / A cpu {cpu_ratio:6.2f}   "
              f"A / B memory {memory:5.2f} (target <= 0.5: {'met' if memory <= 0.5 else 'MISSED'})")

        # 2. Whole processes, imports included.
        wa, wb, pa, pb, ratios = [], [], [], [], []
        for _ in range(args.rounds):
            w1, p1 = whole([PYTHON, "-c", WHOLE_A, one], env)
            w2, p2 = whole([PYTHON, os.path.join(HERE, "stats_reference.py"), one], env)
            wa.append(w1), wb.append(w2), pa.append(p1), pb.append(p2), ratios.append(w1 / w2)
        print("as whole processes, imports included")
        print(f"  A python3 -c 'import vrdview2; ...'   wall {med(wa):7.3f} s   peak {med(pa):7.1f} MiB")
        print(f"  B python3 stats_reference.py          wall {med(wb):7.3f} s   peak {med(pb):7.1f} MiB")
        print(f"  A / B wall {med(ratios):6.3f} (target <= 1: {'met' if med(ratios) <= 1 else 'MISSED'})")

        # 3. The load of 10,000,000 steps.
        loads = [child([PYTHON, "-c", LOAD_10M, long_run], env) for _ in range(args.rounds)]
        steps = loads[0]["steps"]
        budget = 16 * 2**20 + 12 * steps
        added = med(x["added"] for x in loads)
        time_adds = med(x["time_adds"] for x in loads)
        print(f"load of a {steps:,}-step run")
        print(f"  peak above import vrdview2 {added / 2**20:8.1f} MiB   budget 16 MiB + 12 B/step = "
              f"{budget / 2**20:.1f} MiB ({'met' if added <= budget else 'MISSED'})")
        print(f"  Run.time adds {time_adds / 2**20:.1f} MiB, a view of the run's own table: "
              f"{all(x['shares'] for x in loads)} ({'met' if time_adds <= 2**20 else 'MISSED'})")

        # 4. Two threads.
        threads = child([PYTHON, "-c", THREADS, one, other, str(args.rounds)], env)
        print(f"load + stats of two 1,000,000-step runs, {os.cpu_count()} cores")
        print(f"  one thread, both runs   {threads['one']:7.3f} s")
        print(f"  two threads, one each   {threads['two']:7.3f} s")
        print(f"  throughput ratio {threads['ratio']:6.2f} (target >= 1.6: "
              f"{'met' if threads['ratio'] >= 1.6 else 'MISSED'})")

        # The two sides' figures.
        figures_a = child([PYTHON, "-c", "import json, sys, vrdview2; "
                           "print(json.dumps(vrdview2.load(sys.argv[1]).stats()))", one], env)
        sys.path.insert(0, HERE)
        import stats_reference

        problems = agree(figures_a, stats_reference.stats_of_run(one))
        for p in problems[:10]:
            print(f"  DIFFERS {p}")
        print(f"  the figures both compute {'agree' if not problems else 'differ'}")
        return 1 if problems else 0
    finally:
        if not args.keep:
            shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
