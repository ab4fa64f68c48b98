#!/usr/bin/env python3
"""One prompt of many megabytes.

The page's reader of the library's answers (ui/src/native/answer_records.ts) beside a whole decode
and JSON.parse of the same answer, in the program's web view, with one prompt of 2, 10 and 40 MiB
of text (and, as it has no blocks, as much again composed) among 100 small ones, and beside them
10,000 small prompts alone: a first read, a read of the same answer again (every record found
unchanged) and one after the first prompt's copy count changed; each the median of RUNS, and the
longest that one piece of 256 KiB held the page.

Then the program on a library holding a prompt of 40 MiB: from its page's navigation to the
library shown, and from an agent's save of a new prompt to the page showing it, each beside a
whole fetch and JSON.parse of the same answer in the same page; from a click on the large prompt's
copy button until the page takes the next action, beside the same calls with their answers read
whole (the composed text to the clipboard, the copy recorded); target: 1.5 times. And the web
process's peak memory above what it held before, while the page reloads the library after the
agent's save and while a script reads it whole, taking turns (target: no more).

Usage: bench/large_prompt_bench.py [build folder]   (RUNS=<n> figures each, 5 by default; builds
what it needs there, build/bench by default, as bench/desktop_bench.py does). Exits 1 when a target
is missed.
"""

import json
import os
import statistics
import subprocess
import sys
import time

import desktop_bench
from desktop_bench import ROOT, helper_processes
from harness import BRIDGE_CALL, Desktop, wait_for
from page import Page, cli

# The reader's cases: one prompt of so many MiB among so many small ones; the last, without a
# large prompt, is the common library the reader must not read more slowly.
READER_CASES = ((2, 100), (10, 100), (40, 100), (0, 10000))
PROGRAM_MIB = 40
SMALL_PROMPTS = 100
TARGET = 1.5
# The prompt's text: lines as a person writes them, with markers, quotes and line breaks.
LINE = ('Write the release notes for {{version}} in a {{tone}} tone, with a "What changed" list.\n'
        "Keep each line short and plain; name every fix.\n")

BLOCKS = [{"key": "version", "mode": "fixed", "options": [{"name": "Version", "text": "v2.1"}]},
          {"key": "tone", "mode": "one", "options": [{"name": "Casual", "text": "casual"},
                                                     {"name": "Formal", "text": "formal"}]}]

READER_CASE = """
const [mib, smallCount, line, runs, done] = arguments;
const {createRecordMemory, recordReader} = window.__answerRecords;
const size = mib * 1048576;
const text = line.repeat(Math.ceil(size / line.length)).slice(0, size);
// Small prompts of about 2.5 KB, as a generated library's are with their blocks.
const smallText = line.repeat(12);
const small = Array.from({length: smallCount}, (_, n) =>
  ({id: n + 2, bankId: 1, name: `Prompt ${n}`, text: smallText, blocks: [], composed: smallText, copyCount: n}));
const answer = copies => new TextEncoder().encode(JSON.stringify({
  promptTypes: [], banks: [{id: 1, name: "Personal", promptCount: smallCount + 1}], tags: [],
  prompts: [{id: 1, bankId: 1, name: "Large", text, blocks: [], composed: text, copyCount: copies}, ...small],
  sharedBlocks: [], preferences: {}}));
const first = answer(0), copied = answer(1);
const partBytes = 256 * 1024;
const pause = () => new Promise(resolve => setTimeout(resolve, 100));
const whole = bytes => {
  const started = performance.now();
  JSON.parse(new TextDecoder().decode(bytes));
  const ms = performance.now() - started;
  return {ms, longest: ms};
};
const read = (memory, bytes) => {
  const started = performance.now();
  const reader = recordReader(memory);
  let longest = 0;
  const timed = step => { const t = performance.now(); step(); longest = Math.max(longest, performance.now() - t); };
  for (let at = 0; at < bytes.length; at += partBytes) timed(() => reader.read(bytes.subarray(at, at + partBytes)));
  timed(() => reader.finish());
  return {ms: performance.now() - started, longest};
};
(async () => {
  const figures = {whole: [], first: [], unchanged: [], changed: []};
  for (let run = 0; run < runs; run++) {
    figures.whole.push(whole(first)); await pause();
    const memory = createRecordMemory();
    figures.first.push(read(memory, first)); await pause();
    figures.unchanged.push(read(memory, first)); await pause();
    figures.changed.push(read(memory, copied)); await pause();
  }
  done({bytes: first.length, figures});
})().catch(failure => done({error: String(failure)}));
"""

WHOLE_FETCH = BRIDGE_CALL + """
const done = arguments[0];
const started = performance.now();
bridgeCall('load_library').then(text => { JSON.parse(text); done(performance.now() - started); },
                                failure => done({error: String(failure)}));
"""

# What a copy of the prompt does, with each answer read whole: its composed text to the clipboard,
# then the copy recorded, which answers the library.
WHOLE_COPY = BRIDGE_CALL + """
const [name, done] = arguments;
bridgeCall('load_library').then(async text => {
  const prompt = JSON.parse(text).prompts.find(p => p.name === name);
  const started = performance.now();
  await bridgeCall('shell:clipboard.writeText', {text: prompt.composed});
  const answer = await bridgeCall('change_library', {change: {type: 'recordCopy', id: prompt.id, createdAt: prompt.createdAt}});
  JSON.parse(answer);
  done(performance.now() - started);
}).catch(failure => done({error: String(failure)}));
"""

# A click on the prompt's copy button, to the moment the page is no longer busy (its New button
# enabled again).
COPY = """
const [label, done] = arguments;
const button = document.querySelector(`button[aria-label="${label}"]`);
const next = document.querySelector('.primary-button');
const observer = new MutationObserver(() => {
  if (next.disabled) return;
  observer.disconnect();
  done(performance.now() - started);
});
observer.observe(next, {attributes: true});
const started = performance.now();
button.click();
"""


def reader_bundle():
    """answer_records.ts as a script that sets window.__answerRecords."""
    esbuild = os.path.join(ROOT, "ui", "node_modules", ".bin", "esbuild")
    return subprocess.run([esbuild, os.path.join(ROOT, "ui", "src", "native", "answer_records.ts"), "--bundle",
                           "--format=iife", "--global-name=__bundle", "--log-level=warning"],
                          check=True, capture_output=True, text=True).stdout + "\nwindow.__answerRecords = __bundle;"


def status_kib(pid, key):
    with open(f"/proc/{pid}/status") as lines:
        return next(int(line.split()[1]) for line in lines if line.startswith(key))


def peak_kib(pid, during):
    """The process's peak resident memory while `during` runs, above what it held before; and
    what `during` answered."""
    with open(f"/proc/{pid}/clear_refs", "w") as clear:
        clear.write("5")  # the peak starts again from what is resident now
    before = status_kib(pid, "VmRSS:")
    answer = during()
    return status_kib(pid, "VmHWM:") - before, answer


def measure_reader(program_path, runs):
    figures = {}
    with Desktop() as desktop:
        program = desktop.start_program([program_path])
        page = Page(program)
        page.run(reader_bundle())
        for mib, small in READER_CASES:
            result = page.driver.execute_async(READER_CASE, mib, small, LINE, runs)
            if "error" in result:
                raise RuntimeError(result["error"])
            figures[(mib, small)] = {"bytes": result["bytes"], **{
                kind: (statistics.median(f["ms"] for f in values), max(f["longest"] for f in values))
                for kind, values in result["figures"].items()}}
        program.end()
    return figures


def print_reader(figures):
    print(f"{'prompt':>7} {'beside':>6} {'answer':>8} {'whole parse':>11} {'read':>21} {'again, unchanged':>21}"
          f" {'after a copy':>21}  (median; ratio; longest piece)")
    for (mib, small), f in figures.items():
        whole = f["whole"][0]
        cells = " ".join(f"{f[kind][0]:>6.0f} ms {f[kind][0] / whole:>4.2f}x {f[kind][1]:>3.0f} ms"
                         for kind in ("first", "unchanged", "changed"))
        print(f"{mib:>3} MiB {small:>6} {f['bytes'] / 1048576:>4.0f} MiB {whole:>8.0f} ms {cells}")


def measure_program(program_path, generator, runs):
    with Desktop() as desktop:
        library = os.path.join(desktop.folder("data"), "quillstack", "library.testing.sqlite3")
        os.makedirs(os.path.dirname(library), exist_ok=True)
        subprocess.run([generator, library, str(SMALL_PROMPTS)], check=True)
        text = (LINE * (PROGRAM_MIB * 1048576 // len(LINE) + 1))[:PROGRAM_MIB * 1048576]
        subprocess.run([program_path, "cli", "--library", library, "save", "-"], env=desktop.env, check=True, text=True,
                       input=json.dumps({"bank": "Personal", "name": "Large", "text": text, "blocks": BLOCKS}),
                       stdout=subprocess.DEVNULL)
        count = [SMALL_PROMPTS + 1]
        started_epoch_ms = time.time() * 1000
        started = time.monotonic()
        program = desktop.start_program([program_path])
        page = Page(program)

        def shown():
            return page.texts(".use-footer span")[:1] == [f"{count[0]} prompts"]

        wait_for(shown, timeout=300, interval=0.01, what="the library")
        shown_s = time.monotonic() - started
        navigation_s = (page.run("return performance.timeOrigin") - started_epoch_ms) / 1000
        web = next(pid for name, pid in helper_processes(program.process.pid) if name.startswith("WebKitWebProc"))
        start_kib = status_kib(web, "VmHWM:")

        def agent_save():
            cli(program_path, library, "save", json.dumps({"bank": "Personal", "name": f"Agent {count[0]}", "text": "x"}),
                env=desktop.env)
            saved = time.monotonic()
            count[0] += 1
            wait_for(shown, timeout=300, interval=0.01, what="the agent's prompt")
            return time.monotonic() - saved

        def script(*args):
            answer = page.driver.execute_async(*args)
            if isinstance(answer, dict):
                raise RuntimeError(answer["error"])
            return answer

        # Taking turns, each from what the other left resident.
        figures = {"whole": [], "agent": [], "whole_copy": [], "copy": []}
        memory = {"whole": [], "agent": []}
        for _ in range(runs):
            for kind, during in (("whole", lambda: script(WHOLE_FETCH)), ("agent", agent_save)):
                kib, answer = peak_kib(web, during)
                memory[kind].append(kib)
                figures[kind].append(answer)
            figures["whole_copy"].append(script(WHOLE_COPY, "Large"))
            figures["copy"].append(script(COPY, "Copy Large"))
        program.end()
    median = statistics.median
    return {"shown_s": shown_s, "navigation_s": navigation_s, "start_kib": start_kib,
            **{kind: median(values) for kind, values in figures.items()},
            **{f"{kind}_kib": median(values) for kind, values in memory.items()}}


def print_program(p):
    whole, whole_copy = p["whole"] / 1000, p["whole_copy"] / 1000
    missed = False
    print(f"\n{PROGRAM_MIB} MiB prompt among {SMALL_PROMPTS} (medians): a whole fetch and parse {whole:.2f} s;"
          f" the start {p['shown_s']:.2f} s to the library shown, {p['navigation_s']:.2f} s of it to the page's"
          f" navigation")
    for what, seconds, beside in (("the page's navigation to the library shown", p["shown_s"] - p["navigation_s"], whole),
                                  ("an agent's save to the page showing it", p["agent"], whole),
                                  ("a copy to the next action taken", p["copy"] / 1000, whole_copy)):
        ratio = seconds / beside
        missed |= ratio > TARGET
        print(f"  {what:<44} {seconds:>6.2f} s beside {beside:>5.2f} s {ratio:>5.2f}x{'  MISSED' if ratio > TARGET else ''}")
    more = p["agent_kib"] > p["whole_kib"]
    missed |= more
    print(f"  web process's peak above what it held: the page's reload {p['agent_kib'] / 1024:.0f} MiB, a whole read"
          f" {p['whole_kib'] / 1024:.0f} MiB{'  MISSED' if more else ''}; its peak by the library shown"
          f" {p['start_kib'] / 1024:.0f} MiB")
    return missed


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build", "bench")
    runs = int(os.environ.get("RUNS", "5"))
    desktop_bench.build(folder, True)
    program = os.path.join(folder, "src", "main", "quillstacks-webdriver")
    generator = os.path.join(folder, "bench", "qs_generate_library")
    print_reader(measure_reader(program, runs))
    return 1 if print_program(measure_program(program, generator, runs)) else 0


if __name__ == "__main__":
    sys.exit(main())
