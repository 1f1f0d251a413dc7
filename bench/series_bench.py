#!/usr/bin/env python3
"""vrdtool series on a folder of 50 runs of 200,001 steps, side by side with its yardstick.

A: `vrdtool series --no-cache RUNS` (the rows computed, every core used).
B: `vrdtool stats RUN` of each run, one after the other (their summed times).
The two are run in turns, A B A B ..., and the medians compared: the wall time of A at most
1.2 x B / cores, the peak memory of A at most (cores + 1) x the peak of one `vrdtool stats`.
C: a second `vrdtool series RUNS` of the unchanged folder (every row from the cache): at most
0.1 s. The runs are the delivered long run (D10LONG, 200,001 steps) written once by
`vrdtool make-demo` and copied under 50 names into a scratch folder, removed at the end.

Usage: series_bench.py VRDTOOL [--rounds N]
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

RUNS = 50


def run(cmd, env=None):
    """Runs `cmd` (output discarded); returns wall s, cpu s (user + sys) and peak memory MiB."""
    start = time.monotonic()
    proc = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
    _, status, usage = os.wait4(proc.pid, 0)
    wall = time.monotonic() - start
    proc.returncode = os.waitstatus_to_exitcode(status)
    if proc.returncode != 0:
        sys.exit(f"series_bench: {' '.join(cmd)} exited {proc.returncode}")
    return wall, usage.ru_utime + usage.ru_stime, usage.ru_maxrss / 1024.0


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("vrdtool")
    ap.add_argument("--rounds", type=int, default=5)
    args = ap.parse_args()
    tool = os.path.abspath(args.vrdtool)
    cores = os.cpu_count() or 1

    scratch = tempfile.mkdtemp(prefix="vrd-series-bench-")
    try:
        demo = os.path.join(scratch, "demo")
        subprocess.run([tool, "make-demo", demo], check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        runs = os.path.join(scratch, "runs")
        os.makedirs(runs)
        shutil.copy(os.path.join(demo, "PATROL40.BOT"), runs)
        for i in range(RUNS):
            for ext in (".VRD", ".PTS", ".TXT"):
                shutil.copy(os.path.join(demo, "D10LONG" + ext),
                            os.path.join(runs, f"L{i:02d}{ext}"))
        shutil.rmtree(demo)
        files = sorted(os.path.join(runs, f) for f in os.listdir(runs) if f.endswith(".VRD"))
        env = dict(os.environ, XDG_CACHE_HOME=os.path.join(scratch, "cache"))

        # One untimed round of each first: the files in the page cache, the libraries loaded.
        run([tool, "series", "--no-cache", runs], env)
        run([tool, "stats", files[0]], env)

        a_wall, a_cpu, a_peak, b_wall, b_cpu, b_peak = [], [], [], [], [], []
        for _ in range(args.rounds):
            w, c, p = run([tool, "series", "--no-cache", runs], env)
            a_wall.append(w)
            a_cpu.append(c)
            a_peak.append(p)
            each = [run([tool, "stats", f], env) for f in files]
            b_wall.append(sum(x[0] for x in each))
            b_cpu.append(sum(x[1] for x in each))
            b_peak.append(max(x[2] for x in each))

        run([tool, "series", runs], env)  # fills the cache
        c_wall = [run([tool, "series", runs], env)[0] for _ in range(2 * args.rounds + 1)]

        med = statistics.median
        print(f"== series ({RUNS} runs of 200,001 steps, {cores} cores, {args.rounds} rounds, "
              "medians)")
        print(f"A series --no-cache      wall {med(a_wall):8.3f} s  cpu {med(a_cpu):8.3f} s  "
              f"peak {med(a_peak):7.1f} MiB")
        print(f"B sum of stats (each)    wall {med(b_wall):8.3f} s  cpu {med(b_cpu):8.3f} s  "
              f"peak {med(b_peak):7.1f} MiB (one run)")
        ratio = statistics.median(a / b for a, b in zip(a_wall, b_wall))
        target = 1.2 / cores
        print(f"A / B wall, paired       {ratio:8.3f}  (target <= 1.2 / cores = {target:.3f}: "
              f"{'met' if ratio <= target else 'MISSED'})")
        cpu_ratio = statistics.median(a / b for a, b in zip(a_cpu, b_cpu))
        print(f"A / B cpu, paired        {cpu_ratio:8.3f}")
        peak_limit = (cores + 1) * med(b_peak)
        print(f"A peak / stats peak      {med(a_peak) / med(b_peak):8.3f}  (target <= cores + 1 = "
              f"{cores + 1}: {'met' if med(a_peak) <= peak_limit else 'MISSED'})")
        print(f"C series, cached         wall {med(c_wall):8.3f} s  (target <= 0.100 s: "
              f"{'met' if med(c_wall) <= 0.1 else 'MISSED'})")
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    main()
