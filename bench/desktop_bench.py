#!/usr/bin/env python3
"""Times the desktop program on generated libraries of 1,000 and 10,000 prompts: start to library
shown, a later start's hand-over to the running program (target: within a second), the page's
round trip of load_library and of one change_library, and the memory of the program and of its
web process. Beside each round trip stands the store's own time for the same
work plus the page's JSON.parse of the same answer; the target is a round trip within 1.5 times
that sum. The store's time comes from the store benchmark: ReadAndWriteLibrary for the load,
ApplyRecordCopy plus WriteLibraryJson for the change (the change answers the whole library).

Usage: bench/desktop_bench.py [build folder]   (RUNS=<n> sets the round trips per figure, 20 by
default). Builds what it needs there (build/bench by default, Release with -DQS_BENCH=ON, as the
other benchmarks), runs under Xvfb like the end-to-end tests and exits 1 when a target is missed.
"""

import json
import os
import statistics
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))

from check_targets import times  # noqa: E402
from harness import BRIDGE_CALL, Desktop, wait_for  # noqa: E402

PROMPT_COUNTS = (1000, 10000)
TARGET = 1.5
LATER_START_TARGET_MS = 1000

# Calls one command from the page: the round trip of the call and the page's JSON.parse of its
# answer, in milliseconds, and the answer's length.
ROUND_TRIP = BRIDGE_CALL + """
const [command, args, done] = arguments;
const started = performance.now();
bridgeCall(command, args).then(answer => {
  const answered = performance.now();
  JSON.parse(answer);
  done({trip: answered - started, parse: performance.now() - answered, length: answer.length});
}, failure => done({error: String(failure)}));
"""


def build(folder):
    subprocess.run(["cmake", "-S", ROOT, "-B", folder, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Release", "-DQS_BENCH=ON"],
                   check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", folder, "-j", os.environ.get("QS_BENCH_JOBS", "4"), "--target",
                    "quillstacks_webdriver", "qs_generate_library", "qs_bench"], check=True, stdout=subprocess.DEVNULL)


def store_times(folder):
    """The store's own milliseconds per case and prompt count: the fastest of five repetitions."""
    out = subprocess.run([os.path.join(folder, "bench", "qs_bench"),
                          "--benchmark_filter=ReadAndWriteLibrary|ApplyRecordCopy|WriteLibraryJson", "--benchmark_repetitions=5",
                          "--benchmark_min_time=0.5", "--benchmark_format=json"],
                         check=True, capture_output=True, text=True).stdout
    by_case = times(json.loads(out))
    return {(name.split("/")[0], int(name.split("/")[1])): min(values) for name, values in by_case.items()}


def rss_kib(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def helper_processes(pid):
    """Every process below the program (its web and network processes), as (name, pid)."""
    parents = {}
    names = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as stat:
                parents[int(entry)] = int(stat.read().rsplit(")", 1)[1].split()[1])
            with open(f"/proc/{entry}/comm") as comm:
                names[int(entry)] = comm.read().strip()
        except OSError:
            continue
    found, below = [], {pid}
    for _ in range(8):
        below |= {child for child, parent in parents.items() if parent in below}
    for child in sorted(below - {pid}):
        found.append((names.get(child, "?"), child))
    return found


def measure(desktop, program_path, generator, prompts, runs):
    library = os.path.join(desktop.folder("data"), "quillstack", "library.testing.sqlite3")
    os.makedirs(os.path.dirname(library), exist_ok=True)
    subprocess.run([generator, library, str(prompts)], check=True)

    started_epoch_ms = time.time() * 1000
    started = time.monotonic()
    program = desktop.start_program([program_path])
    driver = program.webdriver()
    polls = 0

    def shown():
        nonlocal polls
        polls += 1
        return driver.execute("return !!document.querySelector('.workspace')")

    wait_for(shown, timeout=120, interval=0.005, what="the library")
    shown_ms = (time.monotonic() - started) * 1000
    # Seen at the first look, the library came up while WebDriver was still connecting: the figure
    # is then only an upper bound.
    bound = polls == 1
    navigation_ms = driver.execute("return performance.timeOrigin") - started_epoch_ms

    def round_trips(command, args):
        trips, parses = [], []
        for _ in range(runs):
            result = driver.execute_async(ROUND_TRIP, command, args)
            if "error" in result:
                raise RuntimeError(f"{command}: {result['error']}")
            trips.append(result["trip"])
            parses.append(result["parse"])
        return statistics.median(trips), statistics.median(parses), result["length"]

    load = round_trips("load_library", {})
    prompt = driver.execute_async(
        BRIDGE_CALL + "const done = arguments[arguments.length - 1];"
        "bridgeCall('load_library').then(text => done(JSON.parse(text).prompts[0].id));")
    change = round_trips("change_library", {"change": {"type": "recordCopy", "id": prompt}})
    # Each later start hands over and ends; an even number of them leaves the panel as it was.
    later_starts = []
    for _ in range(2 * max(1, runs // 2)):
        began = time.monotonic()
        subprocess.run([program_path], env=desktop.env, check=True, capture_output=True, timeout=30)
        later_starts.append((time.monotonic() - began) * 1000)
    memory = {"program": rss_kib(program.process.pid)}
    for name, pid in helper_processes(program.process.pid):
        memory[name] = memory.get(name, 0) + rss_kib(pid)
    program.end()
    return {"shown_ms": shown_ms, "bound": bound, "navigation_ms": navigation_ms, "load": load, "change": change,
            "later_start_ms": statistics.median(later_starts), "memory": memory}


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build", "bench")
    runs = int(os.environ.get("RUNS", "20"))
    build(folder)
    program = os.path.join(folder, "src", "main", "quillstacks-webdriver")
    generator = os.path.join(folder, "bench", "qs_generate_library")
    store = store_times(folder)

    missed = False
    print(f"{'prompts':>7} {'start to page load':>18} {'start to library shown':>22} {'later start':>11}")
    results = {}
    for prompts in PROMPT_COUNTS:
        with Desktop() as desktop:
            results[prompts] = measure(desktop, program, generator, prompts, runs)
        r = results[prompts]
        shown = f"{'<= ' if r['bound'] else ''}{r['shown_ms']:.0f} ms"
        later = r["later_start_ms"]
        missed |= later > LATER_START_TARGET_MS
        print(f"{prompts:>7} {r['navigation_ms']:>15.0f} ms {shown:>22} {later:>8.0f} ms"
              f"{'  MISSED' if later > LATER_START_TARGET_MS else ''}")

    print(f"\n{'prompts':>7} {'command':<15} {'answer KiB':>10} {'round trip':>10} {'store':>8} {'parse':>8} "
          f"{'ratio':>6}")
    for prompts in PROMPT_COUNTS:
        r = results[prompts]
        for command, cases, (trip, parse, length) in (
                ("load_library", ("ReadAndWriteLibrary",), r["load"]),
                ("change_library", ("ApplyRecordCopy", "WriteLibraryJson"), r["change"])):
            own = sum(store[(case, prompts)] for case in cases)
            ratio = trip / (own + parse)
            missed |= ratio > TARGET
            print(f"{prompts:>7} {command:<15} {length / 1024:>10.0f} {trip:>7.1f} ms {own:>5.1f} ms {parse:>5.1f} ms "
                  f"{ratio:>5.2f}x{'  MISSED' if ratio > TARGET else ''}")

    print(f"\n{'prompts':>7} memory (resident)")
    for prompts in PROMPT_COUNTS:
        parts = ", ".join(f"{name} {kib / 1024:.0f} MiB" for name, kib in results[prompts]["memory"].items())
        print(f"{prompts:>7} {parts}")
    return 1 if missed else 0


if __name__ == "__main__":
    sys.exit(main())
