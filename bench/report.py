#!/usr/bin/env python3
"""Prints Google Benchmark results as ratios against a baseline of the same run.

Naming convention: benchmarks are named "Group/Case[/args]"; the case whose name
starts with "Baseline" is the group's baseline. Every other case of the group is
shown with its time divided by the baseline's (args must match when present).
"""
import json
import sys
from collections import defaultdict


def split(name):
    parts = name.split("/")
    group, case, args = parts[0], parts[1] if len(parts) > 1 else "", "/".join(parts[2:])
    return group, case, args


def main(paths):
    rows = []
    for path in paths:
        with open(path) as f:
            data = json.load(f)
        for b in data.get("benchmarks", []):
            if b.get("run_type") == "aggregate":
                continue
            rows.append((b["name"], b["real_time"], b["time_unit"]))
    baselines = defaultdict(dict)
    for name, t, unit in rows:
        group, case, args = split(name)
        if case.startswith("Baseline"):
            baselines[group][args] = (t, unit)
            baselines[group].setdefault("", (t, unit))
    print(f"{'benchmark':<58} {'time':>14} {'ratio':>8}")
    print("-" * 82)
    for name, t, unit in rows:
        group, case, args = split(name)
        base = baselines[group].get(args) or baselines[group].get("")
        ratio = "base" if case.startswith("Baseline") else (f"{t / base[0]:.2f}x" if base else "-")
        print(f"{name:<58} {t:>11.1f} {unit:<2} {ratio:>8}")


if __name__ == "__main__":
    main(sys.argv[1:])
