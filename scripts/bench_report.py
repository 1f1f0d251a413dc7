#!/usr/bin/env python3
"""Prints the medians of a Google Benchmark JSON report, each with its ratio to the reference
benchmark of the same program (one whose name contains 'PlainRead' or 'Reference'; of several,
the one with the same argument, e.g. BM_Open/10000000 beside BM_PlainRead/10000000)."""
import json
import sys

def main(path):
    with open(path) as f:
        data = json.load(f)
    medians = [b for b in data["benchmarks"] if b.get("aggregate_name") == "median"]
    if not medians:
        medians = [b for b in data["benchmarks"] if b.get("run_type") == "iteration"]
    refs = [b for b in medians if "PlainRead" in b["name"] or "Reference" in b["name"]]

    def arg(b):
        name = b.get("run_name", b["name"])
        return name.split("/", 1)[1] if "/" in name else ""

    for b in medians:
        ref = next((r for r in refs if arg(r) == arg(b)), refs[0] if refs else None)
        line = f"  {b['run_name'] if 'run_name' in b else b['name']:<48} {b['real_time']:>12.4f} {b['time_unit']}"
        if ref is not None and b is not ref and b["time_unit"] == ref["time_unit"]:
            line += f"   x{b['real_time'] / ref['real_time']:.2f} of {ref['run_name']}"
        extras = {k: v for k, v in b.items() if k.endswith("_MiB_above_baseline") or k.endswith("budget_MiB") or k.endswith("_per_second") or k.endswith("_longest_ms") or k.endswith("_p99_ms") or k in ("fps", "ms_per_frame", "x_realtime", "cpu_s", "cpu_ms_per_frame")}
        for k, v in extras.items():
            line += f"   {k}={v:.2f}"
        print(line)

if __name__ == "__main__":
    for p in sys.argv[1:]:
        main(p)
