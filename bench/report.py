#!/usr/bin/env python3
"""Prints Google Benchmark results as ratios against a baseline of the same run.

Naming convention: benchmarks are named "Group/Case[/args]"; the case whose name
starts with "Baseline" is the group's baseline. Every other case of the group is
shown with its time divided by the baseline's. When the baseline has args, a case
is compared with the baseline of the same args; a baseline without args serves
every case of its group. Times are normalised to nanoseconds before dividing, so
cases may report in different units. Suffixes that only say how a case was timed
("real_time", "iterations:N", ...) are not args.
"""
import json
import sys
from collections import defaultdict

TO_NS = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}
TIMING_SUFFIXES = ("real_time", "process_time", "manual_time")
TIMING_PREFIXES = ("iterations:", "repeats:", "min_time:", "min_warmup_time:")


def split(name):
    """(group, case, args) of a benchmark name, args without the timing suffixes."""
    parts = name.split("/")
    group, case = parts[0], parts[1] if len(parts) > 1 else ""
    args = [p for p in parts[2:] if p not in TIMING_SUFFIXES and not p.startswith(TIMING_PREFIXES)]
    return group, case, "/".join(args)


def load(paths):
    """Every measured run as (name, nanoseconds or None when the case failed). A binary whose
    filter matched nothing leaves an empty file: it contributes no rows."""
    rows = []
    for path in paths:
        with open(path) as f:
            text = f.read()
        if not text.strip():
            continue
        for b in json.loads(text).get("benchmarks", []):
            if b.get("run_type") == "aggregate":
                continue
            if b.get("error_occurred"):
                rows.append((b["name"], None))
                continue
            rows.append((b["name"], b["real_time"] * TO_NS[b.get("time_unit", "ns")]))
    return rows


def fmt_time(ns):
    for unit, scale in (("s", 1e9), ("ms", 1e6), ("us", 1e3)):
        if ns >= scale:
            return f"{ns / scale:10.2f} {unit:<2}"
    return f"{ns:10.1f} ns"


def report(rows):
    baselines = defaultdict(dict)  # group -> args -> ns
    for name, ns in rows:
        group, case, args = split(name)
        if case.startswith("Baseline") and ns is not None:
            baselines[group].setdefault(args, ns)
    lines = [f"{'benchmark':<58} {'time':>13} {'ratio':>8}", "-" * 81]
    for name, ns in rows:
        group, case, args = split(name)
        if ns is None:
            lines.append(f"{name:<58} {'failed':>13} {'-':>8}")
            continue
        if case.startswith("Baseline"):
            ratio = "base"
        else:
            base = baselines[group].get(args)
            if base is None and args:
                base = baselines[group].get("")
            ratio = f"{ns / base:.2f}x" if base else "-"
        lines.append(f"{name:<58} {fmt_time(ns)} {ratio:>8}")
    return "\n".join(lines)


def main(paths):
    print(report(load(paths)))


if __name__ == "__main__":
    main(sys.argv[1:])
