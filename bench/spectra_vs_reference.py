#!/usr/bin/python3
"""vrdtool spectra against the numpy/scipy reference, as whole processes side by side.

Writes a 1,000,000-step run in a random sea of 40 components (spectra_run_writer), then runs
`vrdtool spectra RUN --json` (A) and `/usr/bin/python3 bench/spectra_reference.py RUN` (B) in turns,
A B A B ..., after one unmeasured run of each: the wall time and the peak resident memory of every
run (the operating system's accounting of the finished child), their medians, and the ratios
A/B taken pair by pair. Checks that the two print the same spectra: every figure within 1e-9 of
the other relative to itself, or to the largest figure of its array for the figures far below it
(rounding in the transforms is relative to the largest bin), and null in both or neither.
Targets: A at least 2x faster than B, at most half its peak memory.

Usage: spectra_vs_reference.py --vrdtool PATH --writer PATH [--pairs N] [--steps N] [--keep DIR]
"""

import argparse
import json
import math
import os
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
REFERENCE = os.path.join(HERE, "spectra_reference.py")
RELATIVE = 1e-9


def run_once(command, out_path):
    """Runs `command` with its stdout in `out_path`; returns (wall s, peak MiB)."""
    with open(out_path, "wb") as out, tempfile.TemporaryFile() as err:
        start = time.monotonic()
        child = subprocess.Popen(command, stdout=out, stderr=err)
        _, status, usage = os.wait4(child.pid, 0)
        wall = time.monotonic() - start
        child.returncode = os.waitstatus_to_exitcode(status)
        if child.returncode != 0:
            err.seek(0)
            text = err.read().decode(errors="replace").strip()
            sys.exit(f"{command[0]} failed ({child.returncode}): {text}")
    return wall, usage.ru_maxrss / 1024.0  # ru_maxrss is in KiB on Linux


def compare(a, b, path="", worst=None):
    """Differences between two parsed outputs: a list of texts; `worst` gathers the largest
    relative difference seen."""
    if worst is None:
        worst = [0.0, ""]
    problems = []
    if isinstance(a, dict) and isinstance(b, dict):
        if list(a.keys()) != list(b.keys()):
            problems.append(f"{path}: keys {list(a.keys())} != {list(b.keys())}")
        for k in a:
            if k in b:
                problems += compare(a[k], b[k], f"{path}.{k}", worst)
    elif isinstance(a, list) and isinstance(b, list):
        if len(a) != len(b):
            return [f"{path}: {len(a)} != {len(b)} values"]
        scale = max((abs(v) for v in a + b if isinstance(v, (int, float))), default=0.0)
        for i, (x, y) in enumerate(zip(a, b)):
            if (x is None) != (y is None):
                problems.append(f"{path}[{i}]: {x} != {y}")
            elif x is not None:
                problems += close(x, y, f"{path}[{i}]", scale, worst)
    elif a is None or b is None:
        if a is not b:
            problems.append(f"{path}: {a} != {b}")
    else:
        problems += close(a, b, path, 0.0, worst)
    return problems


def close(x, y, path, scale, worst):
    if x == y:
        return []
    d = abs(x - y)
    relative = d / max(abs(x), abs(y))
    if relative > worst[0] and d > RELATIVE * scale:
        worst[0], worst[1] = relative, path
    if d <= RELATIVE * max(abs(x), abs(y)) or d <= RELATIVE * scale:
        return []
    return [f"{path}: {x!r} != {y!r} (relative {relative:.2e})"]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--vrdtool", required=True)
    parser.add_argument("--writer", required=True, help="the spectra_run_writer program")
    parser.add_argument("--pairs", type=int, default=5)
    parser.add_argument("--steps", type=int, default=1000000)
    parser.add_argument("--keep", help="write the run into this folder and keep it")
    args = parser.parse_args()

    with tempfile.TemporaryDirectory(prefix="vrd-spectra-bench-") as scratch:
        folder = args.keep or scratch
        vrd = subprocess.run(
            [args.writer, folder, str(args.steps)], check=True, capture_output=True, text=True
        ).stdout.strip()
        a = [args.vrdtool, "spectra", vrd, "--json"]
        b = ["/usr/bin/python3", REFERENCE, vrd]
        out_a = os.path.join(scratch, "a.json")
        out_b = os.path.join(scratch, "b.json")
        # One run of each first, unmeasured: the run's files in the page cache, the programs'
        # libraries loaded once.
        run_once(a, out_a)
        run_once(b, out_b)
        walls_a, walls_b, peaks_a, peaks_b, ratios_wall, ratios_peak = [], [], [], [], [], []
        for _ in range(args.pairs):
            wa, pa = run_once(a, out_a)
            wb, pb = run_once(b, out_b)
            walls_a.append(wa)
            walls_b.append(wb)
            peaks_a.append(pa)
            peaks_b.append(pb)
            ratios_wall.append(wa / wb)
            ratios_peak.append(pa / pb)
        with open(out_a) as f:
            ja = json.load(f)
        with open(out_b) as f:
            jb = json.load(f)

    median = statistics.median
    print(f"spectra of a {args.steps:,}-step run in a random sea of 40 components, "
          f"{args.pairs} pairs (medians)")
    print(f"  vrdtool spectra --json   wall {median(walls_a):8.3f} s   peak {median(peaks_a):8.1f} MiB")
    print(f"  numpy/scipy reference    wall {median(walls_b):8.3f} s   peak {median(peaks_b):8.1f} MiB")
    print(f"  ratio A/B                wall {median(ratios_wall):8.3f}     peak {median(ratios_peak):8.3f}"
          f"     (targets: at most 0.5 and 0.5)")
    worst = [0.0, ""]
    problems = compare(ja, jb, "", worst)
    print(f"  segment {ja['segment']}, {ja['segments']} segments, {len(ja['frequency_hz'])} "
          f"frequencies; largest relative difference beyond 1e-9 of its array's largest figure: "
          f"{worst[0]:.2e} {worst[1]}")
    for p in problems[:10]:
        print(f"  DIFFERS {p}")
    if problems:
        print(f"  {len(problems)} figures differ")
        return 1
    print("  the two agree")
    return 0


if __name__ == "__main__":
    sys.exit(main())
