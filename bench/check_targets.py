#!/usr/bin/env python3
"""Summarises benchmark runs (Google Benchmark's JSON, one file per program) and checks the
store's targets and the Double-Control detector's.

Each case is judged by its fastest repetition: other work on the machine only ever adds time.
Exits 1 when a target is missed."""
import json
import statistics
import sys

UNIT_MS = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}


def times(results):
    """The milliseconds of each case's repetitions, from a run's parsed JSON."""
    by_case = {}
    for run in results["benchmarks"]:
        if run.get("run_type") != "iteration" or "error_occurred" in run:
            continue
        name = run["run_name"].removesuffix("/real_time")
        by_case.setdefault(name, []).append(run["real_time"] * UNIT_MS[run["time_unit"]])
    return by_case


def main(paths):
    by_case = {}
    for path in paths:
        with open(path) as f:
            by_case.update(times(json.load(f)))
    best = {name: min(values) for name, values in by_case.items()}
    print(f"\n{'case':32} {'fastest ms':>11} {'median ms':>10}")
    for name, values in by_case.items():
        print(f"{name:32} {min(values):11.1f} {statistics.median(values):10.1f}")

    checks = []
    for case in sorted({name.split("/")[0] for name in best}):
        small, large = best.get(f"{case}/1000"), best.get(f"{case}/10000")
        if small and large and case != "SqliteShellJsonDump":
            checks.append((f"{case}: 10,000 prompts at most 12x 1,000", large / small, 12.0, "x"))
    read, shell = best.get("ReadAndWriteLibrary/10000"), best.get("SqliteShellJsonDump/10000")
    if read and shell:
        checks.append(("snapshot read and written at most 2x the sqlite3 shell's dump", read / shell, 2.0, "x"))
    for case, label in (("ApplyRecordCopy", "with its snapshot of every prompt"),
                        ("ApplyRecordCopyBankSelected", "with its snapshot, the first bank selected"),
                        ("RecordCopyWithoutRead", "its own part alone: transaction, arm, commit")):
        change = best.get(f"{case}/10000")
        if change:
            checks.append((f"one change on 10,000 prompts at most 16 ms, {label}", change, 16.0, " ms"))

    feed = best.get("FeedDoubleControlDetector")
    if feed:
        # ms for 1,000,000 events are ns for one.
        checks.append(("the Double-Control detector at most 20 ns an event", feed, 20.0, " ns"))

    missed = False
    print()
    for label, value, limit, unit in checks:
        ok = value <= limit
        missed |= not ok
        print(f"{'met   ' if ok else 'MISSED'} {label}: {value:.1f}{unit}")
    return 1 if missed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
