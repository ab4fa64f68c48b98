#!/usr/bin/env python3
"""Times the desktop program on generated libraries of 1,000 and 10,000 prompts: start to library
shown, a later start's hand-over to the running program (target: within a second), the page's
round trip of load_library and of one change_library, and the memory of the program and of its
web process. Beside each round trip stands the store's own time for the same
work plus the page's JSON.parse of the same answer; the target is a round trip within 1.5 times
that sum, and the program's native answer (the call to its answer's headers) within 1.2 times the
store's time. Beside them, a short call made while the bridge takes a 48 MiB argument. The store's
time comes from the store benchmark: ReadAndWriteLibrary for the load, ApplyRecordCopy plus
WriteLibraryJson for the change (the change answers the whole library).

The Use view, driven as a person drives it: the list's first paint after a snapshot arrives, and
a keystroke in the search to the narrowed list painted, each beside the same rows' DOM built and
narrowed by plain script in the same web view (the floor; targets: 1.5 times the floor, and at
most 100 ms for the keystroke at 1,000 prompts); a click on a choice to its row painted, beside
the change's round trip with the page's parse (target: at most 150 ms more).

The prompt editor: a key typed into the prompt text to the typed text painted, at a typist's pace
(target: at most 30 ms) and back to back, each beside the same keys in a plain text area (the
floor); whether the Manage list's elements changed on those keys (they must not); and the
preview's compose_draft calls after a burst of keys (one, about 150 ms after the last key).

The agent case (--agent for it alone): the Use view showing every prompt of 1,000, 10,000 and
30,000, at rest and while a coding agent saves a prompt through the command line every 2.5 s: the
longest frame (at 1,000 and 10,000 at most 4 times the longest at rest), the share of the time in
frames over 50 ms (at most 2 %, at 30,000 10 %), the most library loads in flight at once (one),
the time from the last save to the page showing it (15 s), and clicks, keys and the wheel to their
next frame, at rest and beside the agent.

The start in parts (--start for it alone): from starting the program on 1,000 prompts to the frame
on screen that shows the library, beside a bare web view's start to its first frame (target: 1.5
times), and the program's start to its page's navigation, the script's run and its first paint.

Usage: bench/desktop_bench.py [build folder] [--typing | --agent | --start]   (RUNS=<n> sets the
round trips per figure, 20 by default, and the starts, a quarter of it and at least 3;
PROMPTS="1000" measures one library size only, AGENT_PROMPTS="10000" the agent case at one size;
AGENT_SAVES=<n> the agent's saves, 12 by default). Builds what it needs there (build/bench by
default, Release with -DQS_BENCH=ON, as the other benchmarks; QS_BENCH_BUILD_TYPE=RelWithDebInfo
for the build type that scripts/install.sh installs), runs under Xvfb like the end-to-end tests and
exits 1 when a target is missed.
"""

import json
import os
import statistics
import subprocess
import sys
import tempfile
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))

from check_targets import times  # noqa: E402
from harness import BRIDGE_CALL, Desktop, wait_for  # noqa: E402
from page import Page, cli  # noqa: E402

PROMPT_COUNTS = tuple(int(n) for n in os.environ.get("PROMPTS", "1000 10000").split())
TARGET = 1.5
NATIVE_TARGET = 1.2  # the program's answer, to its headers, at most this times the store's own time
LATER_START_TARGET_MS = 1000
USE_FLOOR_TARGET = 1.5
KEYSTROKE_TARGET_MS = 100  # at 1,000 prompts
CHOICE_BUDGET_MS = 150
TYPING_TARGET_MS = 30
TYPING_PAUSE_S = 0.3  # between two keys typed at a typist's pace, so each finds the page idle
PREVIEW_DELAY_MS = 150
LIBRARY_TYPING_TARGET = 1.3  # a key with 1,000 prompts at most this times the same key with 5
LONG_TEXT_TYPING_TARGET = 1.5  # a key in a 100 KB text at most this times a bare text area's
LONG_TEXT_BYTES = 100 * 1024
# One keystroke that narrows the generated library to its prompts tagged "Ästhetik" (about 7 %),
# lower-cased with the locale's rules.
SEARCH_KEY = "Ä"

# The agent case: a coding agent saves a prompt through the command line every 2.5 s while the
# Use view shows every prompt.
AGENT_PROMPT_COUNTS = tuple(int(n) for n in os.environ.get("AGENT_PROMPTS", "1000 10000 30000").split())
AGENT_SAVE_INTERVAL_S = 2.5
AGENT_SAVES = int(os.environ.get("AGENT_SAVES", "12"))
AGENT_REST_S = 10
AGENT_INPUT_ROUNDS = 6
SLOW_FRAME_MS = 50
AGENT_FRAME_TARGET = 4  # the longest frame with the agent at most this times the longest at rest
AGENT_SLOW_SHARE_TARGET = {1000: 0.02, 10000: 0.02, 30000: 0.10}  # of the time, in frames over 50 ms
AGENT_SHOWN_TARGET_S = 15  # from the last save to the page showing it
START_TARGET = 1.5  # start to the library painted at most this times a bare web view's start to its paint

# Calls one command from the page: the round trip of the call, the time to its answer's headers
# (the program has then written the whole answer: its native answer) and the page's JSON.parse of
# its answer, in milliseconds, and the answer's length.
ROUND_TRIP = BRIDGE_CALL + """
const [command, args, done] = arguments;
const pageFetch = window.fetch;
let headers = null;
window.fetch = (...call) => pageFetch(...call).then(response => { headers = performance.now(); return response; });
const started = performance.now();
bridgeCall(command, args).then(answer => {
  const answered = performance.now();
  window.fetch = pageFetch;
  JSON.parse(answer);
  done({trip: answered - started, native: headers - started, parse: performance.now() - answered,
        length: answer.length});
}, failure => { window.fetch = pageFetch; done({error: String(failure)}); });
"""

# A short call made while the bridge takes a 48 MiB argument: the short call's round trip, and the
# large one's, in milliseconds, both from the moment the large one is made; `issued` is what making
# it cost the page itself (building and handing over its body). Reading and parsing the large
# argument must not hold the short one.
BESIDE_LARGE = BRIDGE_CALL + """
const done = arguments[0];
const text = 'x'.repeat(48 << 20);
const started = performance.now();
const large = bridgeCall('compose_draft', {text, blocks: [], chosen: []});
const issued = performance.now() - started;
bridgeCall('runtime_info').then(() => {
  const short = performance.now() - started;
  large.then(() => done({issued, short, large: performance.now() - started}), failure => done({error: String(failure)}));
}, failure => done({error: String(failure)}));
"""

# Calls `then` once the page has read an answer's body to its last piece, for a page that reads
# its answers piece by piece from the body's reader.
ON_LAST_PIECE = """
function onLastPiece(response, then) {
  const body = response.body;
  if (!body) return response;
  const getReader = body.getReader;
  body.getReader = function (...args) {
    const reader = getReader.apply(this, args);
    const read = reader.read;
    reader.read = function () {
      return read.call(this).then(piece => { if (piece.done) then(); return piece; });
    };
    return reader;
  };
  return response;
}
"""

# Probes of the Use view, installed once in the page. `parsedAt` is when the page last had a
# library parsed: after a JSON.parse of a whole answer, or for a page that parses an answer record
# by record as it reads it, once it has read the answer's last piece; `after` arms a
# wait for a condition met by a DOM change, answered once the change has been painted (a task after
# the next animation frame); `start` marks the moment of a person's input.
USE_PROBES = ON_LAST_PIECE + """
if (!window.__bench) {
  const b = window.__bench = {parsedAt: 0, startedAt: 0, pending: null};
  const parse = JSON.parse;
  JSON.parse = function (text, reviver) {
    const value = parse.call(this, text, reviver);
    if (typeof text === 'string' && text.length > 100000) b.parsedAt = performance.now();
    return value;
  };
  const fetch = window.fetch;
  window.fetch = function (input, init) {
    const answer = fetch.call(this, input, init);
    if (!/\/(load|change)_library$/.test(String(input))) return answer;
    return answer.then(response => onLastPiece(response, () => { b.parsedAt = performance.now(); }));
  };
  b.painted = () => new Promise(resolve => requestAnimationFrame(() => setTimeout(resolve, 0)));
  b.footer = () => document.querySelector('.use-footer span')?.textContent ?? '';
  b.after = (condition) => {
    b.pending = new Promise(resolve => {
      const observer = new MutationObserver(() => {
        if (!condition()) return;
        observer.disconnect();
        b.painted().then(() => resolve(performance.now()));
      });
      observer.observe(document.body, {childList: true, subtree: true, characterData: true, attributes: true});
    });
  };
  for (const kind of ['keydown', 'click']) {
    document.addEventListener(kind, () => { b.startedAt = performance.now(); }, true);
  }
  // The floor: a tree of plain descriptions of the rows, and building it with DOM calls.
  const describe = node => node.nodeType === 3 ? node.nodeValue : {
    t: node.localName, ns: node.namespaceURI,
    a: [...node.attributes].map(a => [a.name, a.value]),
    c: [...node.childNodes].filter(c => c.nodeType === 1 || c.nodeType === 3).map(describe),
  };
  b.capture = () => { b.rows = [...document.querySelector('.prompt-list').children].map(describe); };
  const build = d => {
    if (typeof d === 'string') return document.createTextNode(d);
    const element = d.ns === 'http://www.w3.org/1999/xhtml' ? document.createElement(d.t) : document.createElementNS(d.ns, d.t);
    for (const [name, value] of d.a) element.setAttribute(name, value);
    for (const child of d.c) element.appendChild(build(child));
    return element;
  };
  b.floorPaint = async () => {
    b.floorHost?.remove();
    const host = b.floorHost = document.createElement('div');
    host.className = document.querySelector('.app').className;
    host.style.cssText = 'position: fixed; inset: 0; z-index: 5000';
    host.innerHTML = '<main class="workspace mode-use"><section class="library-content"></section></main>';
    document.body.appendChild(host);
    await b.painted();
    const started = performance.now();
    const list = document.createElement('div');
    list.className = 'prompt-list';
    for (const row of b.rows) list.appendChild(build(row));
    host.querySelector('.library-content').appendChild(list);
    await b.painted();
    return performance.now() - started;
  };
  // The floor's narrowing: the same search over the same texts, lower-cased once per snapshot, and
  // the shown rows that do not match taken out of the document.
  b.floorNarrow = async (library, typed) => {
    const started = performance.now();
    const lower = text => text.toLocaleLowerCase();
    const query = lower(typed.trim());
    b.texts ??= library.prompts.map(p => [lower(p.name), lower(p.composed),
      ...p.blocks.flatMap(block => block.options.flatMap(o => [lower(o.name), lower(o.text)]))]);
    const tagNames = new Map(library.tags.map(tag => [tag.id, lower(tag.name)]));
    // The rows the page showed are the first prompts of the library, in its order.
    const rows = [...b.floorHost.querySelectorAll('.prompt-item')];
    library.prompts.forEach((p, i) => {
      const match = b.texts[i].some(text => text.includes(query)) || p.tagIds.some(id => tagNames.get(id)?.includes(query));
      if (!match && i < rows.length) rows[i].remove();
    });
    await b.painted();
    return performance.now() - started;
  };
}
"""

# Probes of the prompt editor: every change of the Manage list's elements is counted, and the
# page's bridge calls of compose_draft are noted with their times. The floor: a plain text area
# over the page, whose typed text is painted as soon as the web view can.
EDITOR_PROBES = """
const b = window.__bench;
b.listChanges = 0;
new MutationObserver(records => { b.listChanges += records.length; })
  .observe(document.querySelector('.management-list'), {childList: true, subtree: true, characterData: true, attributes: true});
b.composeCalls = [];
const fetch = window.fetch;
window.fetch = function (input, init) {
  if (String(input).endsWith('/compose_draft')) b.composeCalls.push(performance.now());
  return fetch.call(this, input, init);
};
b.typedAt = [];
document.addEventListener('keydown', () => b.typedAt.push(performance.now()), true);
b.floorArea = () => {
  const area = document.createElement('textarea');
  area.style.cssText = 'position: fixed; left: 320px; top: 120px; width: 420px; height: 300px; z-index: 5000';
  area.addEventListener('input', () => b.painted().then(() => b.floorResolve?.(performance.now())));
  document.body.appendChild(area);
  return area;
};
b.afterFloorInput = () => { b.pending = new Promise(resolve => { b.floorResolve = resolve; }); };
"""

# Probes of the typing comparison, installed once in each page: a key's press, and a wait for a
# condition met by a DOM change, answered once that change has been painted (a task after the next
# animation frame). The floor is a bare text area laid exactly over the prompt text's own, with
# its font and spacing, holding the same text; its input counts as its change.
TYPING_PROBES = """
if (!window.__typing) {
  const t = window.__typing = {startedAt: 0, pending: null};
  document.addEventListener('keydown', () => { t.startedAt = performance.now(); }, true);
  t.painted = () => new Promise(resolve => requestAnimationFrame(() => setTimeout(resolve, 0)));
  t.after = (condition) => {
    t.pending = new Promise(resolve => {
      const observer = new MutationObserver(() => {
        if (!condition()) return;
        observer.disconnect();
        t.painted().then(() => resolve(performance.now()));
      });
      observer.observe(document.body, {childList: true, subtree: true, characterData: true});
    });
  };
  t.shown = () => document.querySelector('.template-backdrop').textContent;
  t.afterEditor = (length) => t.after(() => t.shown().length > length);
  t.floor = () => {
    const own = document.querySelector('.template-input textarea');
    const box = own.getBoundingClientRect();
    const style = getComputedStyle(own);
    const area = t.floorArea = document.createElement('textarea');
    for (const name of ['font', 'letterSpacing', 'lineHeight', 'padding', 'border', 'boxSizing', 'whiteSpace',
                        'tabSize', 'color', 'backgroundColor']) area.style[name] = style[name];
    Object.assign(area.style, {position: 'fixed', left: `${box.left}px`, top: `${box.top}px`,
                               width: `${box.width}px`, height: `${box.height}px`, zIndex: '5000', resize: 'none'});
    area.spellcheck = false;
    area.value = own.value;
    area.addEventListener('input', () => t.painted().then(() => t.floorResolve?.(performance.now())));
    document.body.appendChild(area);
    return area;
  };
  t.afterFloor = () => { t.pending = new Promise(resolve => { t.floorResolve = resolve; }); };
}
"""

# Probes of the agent case, installed once in the page: every animation frame's time while
# `recording` is set; every load_library from the call until its answer has been read whole
# (the most in flight at once); and each input's time from its event's time stamp to the frame
# after it.
AGENT_PROBES = ON_LAST_PIECE + """
if (!window.__agent) {
  const a = window.__agent = {recording: false, frames: [], loads: [], inFlight: 0, mostInFlight: 0, inputs: []};
  const frame = now => { if (a.recording) a.frames.push(now); requestAnimationFrame(frame); };
  requestAnimationFrame(frame);
  const fetch = window.fetch;
  window.fetch = function (input, init) {
    const answer = fetch.call(this, input, init);
    if (!String(input).endsWith('/load_library')) return answer;
    const load = {sent: performance.now(), answered: null, read: null};
    a.loads.push(load);
    a.mostInFlight = Math.max(a.mostInFlight, ++a.inFlight);
    const done = () => {
      if (load.read !== null) return;
      load.read = performance.now();
      a.inFlight--;
    };
    return answer.then(response => {
      load.answered = performance.now();
      if (!response.body) done();
      return onLastPiece(response, done);
    }, failure => { done(); throw failure; });
  };
  for (const kind of ['keydown', 'wheel', 'pointerdown']) {
    document.addEventListener(kind, event => {
      // The event's time stamp, from the display server's clock, may lie a few ms after the
      // page's own clock: the earlier of it and the dispatch.
      const since = Math.min(event.timeStamp, performance.now());
      requestAnimationFrame(() => setTimeout(() => a.inputs.push({kind, ms: performance.now() - since})));
    }, {capture: true, passive: true});
  }
}
"""


# The floor's change of the list: shifted down by its first row's height, or back.
SHIFT_LIST = """
const list = document.querySelector('.prompt-list');
list.style.paddingTop = list.style.paddingTop ? '' : `${list.querySelector('.prompt-item').offsetHeight}px`;
"""


def build(folder, typing_only):
    # The Node.js release that scripts/setup.sh fetched where the system's is too old.
    node = os.path.join(ROOT, ".tools", "node-v20.20.2-linux-x64", "bin")
    if os.path.isfile(os.path.join(node, "node")):
        os.environ["PATH"] = node + os.pathsep + os.environ["PATH"]
    build_type = os.environ.get("QS_BENCH_BUILD_TYPE", "Release")
    subprocess.run(["cmake", "-S", ROOT, "-B", folder, "-G", "Ninja", f"-DCMAKE_BUILD_TYPE={build_type}", "-DQS_BENCH=ON"],
                   check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", folder, "-j", os.environ.get("QS_BENCH_JOBS", "4"), "--target",
                    "quillstacks_webdriver", "qs_generate_library", "qs_paint_watch", "qs_bare_web_view",
                    *([] if typing_only else ["qs_bench"])],
                   check=True, stdout=subprocess.DEVNULL)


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
        trips, natives, parses = [], [], []
        for _ in range(runs):
            result = driver.execute_async(ROUND_TRIP, command, args)
            if "error" in result:
                raise RuntimeError(f"{command}: {result['error']}")
            trips.append(result["trip"])
            natives.append(result["native"])
            parses.append(result["parse"])
        return (statistics.median(trips), statistics.median(natives), statistics.median(parses),
                result["length"])

    load = round_trips("load_library", {})
    prompt = driver.execute_async(
        BRIDGE_CALL + "const done = arguments[arguments.length - 1];"
        "bridgeCall('load_library').then(text => done(JSON.parse(text).prompts[0].id));")
    change = round_trips("change_library", {"change": {"type": "recordCopy", "id": prompt}})
    beside = driver.execute_async(BESIDE_LARGE)
    if "error" in beside:
        raise RuntimeError(f"a call beside a large argument: {beside['error']}")
    # Each later start hands over and ends; an even number of them leaves the panel as it was.
    later_starts = []
    for _ in range(2 * max(1, runs // 2)):
        began = time.monotonic()
        subprocess.run([program_path], env=desktop.env, check=True, capture_output=True, timeout=30)
        later_starts.append((time.monotonic() - began) * 1000)
    use_view = measure_use_view(desktop, program, library, prompts, runs)
    editor = measure_editor(program, runs)
    memory = {"program": rss_kib(program.process.pid)}
    for name, pid in helper_processes(program.process.pid):
        memory[name] = memory.get(name, 0) + rss_kib(pid)
    program.end()
    return {"shown_ms": shown_ms, "bound": bound, "navigation_ms": navigation_ms, "load": load, "change": change,
            "later_start_ms": statistics.median(later_starts), "use_view": use_view, "editor": editor,
            "beside": beside,
            "memory": memory}


def measure_use_view(desktop, program, library, prompts, runs):
    """The Use view's first paint, keystroke and choice, with their floors and round trips."""
    page = Page(program)
    driver = page.driver
    driver.execute(USE_PROBES)
    everything = f"{prompts} prompts"
    wait_for(lambda: page.texts(".use-footer span")[:1] == [everything], timeout=120, what="the whole list")

    # First paint: from a bank without prompts to all banks, timed from the parse of the answer.
    subprocess.run([program.argv[0], "cli", "--library", library, "bank-create", "Empty"], check=True,
                   env=desktop.env, stdout=subprocess.DEVNULL)
    bank_filter = page.find("button", "Bank filter")
    wait_for(lambda: page.run("return [...document.querySelectorAll('.bank-selector [role=option]')]"
                              ".some(o => o.textContent === 'Empty0')"), what="the new bank listed")
    paints = []
    for _ in range(max(3, runs // 4)):
        page.driver.click(bank_filter)
        page.click("option", "Empty0")
        wait_for(lambda: page.texts(".use-footer span")[:1] == ["0 prompts"], what="the empty bank")
        driver.execute("window.__bench.after(() => window.__bench.footer() === arguments[0])", everything)
        page.driver.click(bank_filter)
        page.click("option", f"All banks{prompts}")
        painted = driver.execute_async("const done = arguments[0]; window.__bench.pending.then(done)")
        paints.append(painted - driver.execute("return window.__bench.parsedAt"))
    driver.execute("window.__bench.capture()")
    floor_paints = [driver.execute_async("const done = arguments[0]; window.__bench.floorPaint().then(done)")
                    for _ in range(max(3, runs // 4))]
    driver.execute("window.__bench.floorHost.remove()")

    # A keystroke that narrows the whole list, from the key's press; the field is cleared between.
    search = page.find("textbox", "Search prompts and tags")
    keystrokes = []
    for _ in range(max(3, runs // 4)):
        driver.execute("window.__bench.after(() => window.__bench.footer() !== arguments[0])", everything)
        driver.send_keys(search, SEARCH_KEY)
        painted = driver.execute_async("const done = arguments[0]; window.__bench.pending.then(done)")
        keystrokes.append(painted - driver.execute("return window.__bench.startedAt"))
        narrowed = page.texts(".use-footer span")[0]
        page.click("button", "Clear search")
        wait_for(lambda: page.texts(".use-footer span")[:1] == [everything], timeout=120, what="the whole list again")
    # The floor searches the same library the page shows.
    driver.execute_async(BRIDGE_CALL + "const done = arguments[0];"
                         "bridgeCall('load_library').then(text => { window.__bench.library = JSON.parse(text); done(); })")
    floor_narrowings = []
    for _ in range(max(3, runs // 4)):
        driver.execute_async("const done = arguments[0]; window.__bench.floorPaint().then(done)")
        floor_narrowings.append(driver.execute_async(
            "const [key, done] = arguments; window.__bench.floorNarrow(window.__bench.library, key).then(done)",
            SEARCH_KEY))
    driver.execute("window.__bench.floorHost.remove()")

    # A choice: the first prompt's first option that is off, chosen and cleared in turn (an even
    # number of times, so the library ends as it began).
    turns = 2 * max(2, runs // 2)
    page.driver.click(page.run("return document.querySelector('.prompt-parts-toggle')"))
    wait_for(lambda: page.run("return !!document.querySelector('.prompt-sub .part-toggle')"), what="the choices shown")
    option = page.run("return document.querySelector('.prompt-sub .part-toggle[aria-checked=false]')")
    clicks = []
    for n in range(turns):
        expected = "true" if n % 2 == 0 else "false"
        driver.execute("const [option, expected] = arguments;"
                       "window.__bench.after(() => option.getAttribute('aria-checked') === expected)", option, expected)
        driver.click(option)
        painted = driver.execute_async("const done = arguments[0]; window.__bench.pending.then(done)")
        clicks.append(painted - driver.execute("return window.__bench.startedAt"))
    # The same changes straight through the bridge: the first option without a choice of the first
    # prompt's choice blocks, as the row lists them.
    prompt_id, option_id = driver.execute("""
        const {prompts, sharedBlocks} = window.__bench.library;
        const p = prompts[0];
        const chosen = new Set(p.chosenOptionIds);
        for (const id of p.usedBlockIds) {
          const block = p.blocks.find(b => b.id === id) ?? sharedBlocks.find(b => b.id === id);
          if (!block || block.mode === 'fixed') continue;
          const option = block.options.find(o => o.id != null && !chosen.has(o.id));
          if (option) return [p.id, option.id];
        }""")
    trips = []
    for n in range(turns):
        result = driver.execute_async(ROUND_TRIP, "change_library", {"change": {
            "type": "setChoice", "id": prompt_id, "optionId": option_id, "chosen": n % 2 == 0}})
        trips.append(result["trip"] + result["parse"])
    return {
        "paint": statistics.median(paints), "floor_paint": statistics.median(floor_paints),
        "keystroke": statistics.median(keystrokes), "floor_narrowing": statistics.median(floor_narrowings),
        "narrowed": narrowed, "choice": statistics.median(clicks),
        "choice_trip": statistics.median(trips),
    }


def measure_editor(program, runs):
    """Keys typed into the prompt editor's text: each key's press to its text painted, typed at a
    typist's pace (each key into an idle page) and back to back, each beside the same keys in a
    plain text area over the page (the floor); the Manage list's element changes while typing; and
    the preview's compose_draft calls after a burst of keys.

    The first key makes the draft unsaved, which locks the list's rows once (as it must); the keys
    measured come after it."""
    page = Page(program)
    driver = page.driver
    page.click("button", "Manage")
    wait_for(lambda: page.run("return !!document.querySelector('main.workspace.mode-manage .management-list')"),
             timeout=120, what="the Manage view")
    page.driver.click(page.run("return document.querySelector('.management-list .management-prompt-row')"))
    area = page.find("textbox", "Prompt text", timeout=120)
    page.run("arguments[0].focus(); arguments[0].setSelectionRange(1e9, 1e9)", area)
    driver.send_keys(area, " ")
    wait_for(lambda: page.run("return !!document.querySelector('.editor .unsaved-chip')"), what="the draft unsaved")
    driver.execute(EDITOR_PROBES)
    # The bench's own copies of the library are dropped, so that they cost the page nothing here.
    driver.execute("for (const name of ['rows', 'texts', 'library']) delete window.__bench[name]")

    def typed(target, arm, pause, count=max(10, runs)):
        keys = []
        for n in range(count):
            time.sleep(pause)
            arm()
            driver.send_keys(target, "abcdefghij"[n % 10])
            painted = driver.execute_async("const done = arguments[0]; window.__bench.pending.then(done)")
            keys.append(painted - driver.execute("return window.__bench.startedAt"))
        return keys

    def arm_editor():
        driver.execute("const length = arguments[0];"
                       "window.__bench.after(() => document.querySelector('.template-backdrop').textContent.length"
                       " > length)", len(page.run("return arguments[0].value", area)) + 1)

    # The first keys after switching views find the garbage of the view left behind, and code the
    # engine has yet to compile; they are typed before the measured ones.
    typed(area, arm_editor, TYPING_PAUSE_S, count=8)
    time.sleep(1.0)
    paced = typed(area, arm_editor, TYPING_PAUSE_S)
    back_to_back = typed(area, arm_editor, 0)
    list_changes = driver.execute("return window.__bench.listChanges")
    floor = driver.execute("return window.__bench.floorArea()")
    driver.execute("arguments[0].focus()", floor)
    floor_paced = typed(floor, lambda: driver.execute("window.__bench.afterFloorInput()"), TYPING_PAUSE_S)
    floor_back_to_back = typed(floor, lambda: driver.execute("window.__bench.afterFloorInput()"), 0)
    driver.execute("arguments[0].remove()", floor)
    # With the preview shown, a burst of keys, then a wait well past the preview's delay: the calls
    # made after the burst's first key, timed from its last key.
    page.click("tab", "Preview")
    time.sleep(1.0)
    page.run("arguments[0].focus(); arguments[0].setSelectionRange(1e9, 1e9)", area)
    driver.execute("window.__bench.composeCalls = []; window.__bench.typedAt = []")
    driver.send_keys(area, "burst")
    time.sleep(1.0)
    calls, typed_at = driver.execute("return [window.__bench.composeCalls, window.__bench.typedAt]")
    median = statistics.median
    return {"key": median(paced), "slowest": max(paced), "floor": median(floor_paced),
            "back_to_back": median(back_to_back), "floor_back_to_back": median(floor_back_to_back),
            "list_changes": list_changes, "compose_after_ms": [call - typed_at[-1] for call in calls]}


class PaintWatch:
    """What a window of that name shows, frame by frame, from its mapping on: qs_paint_watch writes
    each frame after a damage to it into a folder."""

    def __init__(self, watch_path, desktop, name):
        self.folder = tempfile.mkdtemp(dir=desktop.root)
        self.process = subprocess.Popen([watch_path, name, self.folder], env=desktop.env, stdout=subprocess.PIPE,
                                        text=True, start_new_session=True)
        self.frames = []  # (index, monotonic ms)
        if self.process.stdout.readline().strip() != "ready":
            raise RuntimeError("qs_paint_watch did not start")
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.process.stdout:
            _, index, ms = line.split()
            self.frames.append((int(index), float(ms)))

    def settled(self, quiet_s=1.5):
        """Waits until no frame has come for a while; ends the watch."""
        wait_for(lambda: self.frames and time.monotonic() * 1000 - self.frames[-1][1] > quiet_s * 1000,
                 timeout=120, interval=0.1, what="the window still")
        self.process.kill()
        self.process.wait()

    def first_like_last(self):
        """The time of the first frame that shows what the last one shows, but for 2 % of its
        pixels (a caret, a scroll bar fading)."""
        def pixels(index):
            with open(os.path.join(self.folder, f"{index}.raw"), "rb") as raw:
                return memoryview(raw.read()).cast("I")
        last = pixels(self.frames[-1][0])
        for index, ms in self.frames:
            frame = pixels(index)
            if len(frame) == len(last) and sum(a != b for a, b in zip(frame, last)) <= len(last) // 50:
                return ms
        return self.frames[-1][1]


def measure_start(program_path, bare_path, watch_path, generator, runs):
    """Start to painted, taking turns: the bare web view to the frame with its line, the program on
    a library of 1,000 prompts to the frame with the library, and the program's start in parts
    (to its page's navigation, its script run, its first paint)."""
    bare, program, parts = [], [], []
    for _ in range(runs):
        with Desktop() as desktop:
            watch = PaintWatch(watch_path, desktop, "bare web view")
            began = time.monotonic() * 1000
            started = subprocess.Popen([bare_path], env=desktop.env, stdout=subprocess.DEVNULL,
                                       stderr=subprocess.DEVNULL, start_new_session=True)
            watch.settled()
            bare.append(watch.first_like_last() - began)
            started.kill()
            started.wait()
        with Desktop() as desktop:
            library = os.path.join(desktop.folder("data"), "quillstack", "library.testing.sqlite3")
            os.makedirs(os.path.dirname(library), exist_ok=True)
            subprocess.run([generator, library, "1000"], check=True)
            watch = PaintWatch(watch_path, desktop, "quillstacks")
            began, began_epoch = time.monotonic() * 1000, time.time() * 1000
            started = desktop.start_program([program_path])
            watch.settled()
            program.append(watch.first_like_last() - began)
            # Asked once the start is over, so that WebDriver costs it nothing.
            origin, loaded, painted = Page(started).run(
                "const [navigation] = performance.getEntriesByType('navigation');"
                "const paint = performance.getEntriesByType('paint').find(p => p.name === 'first-contentful-paint');"
                "return [performance.timeOrigin, navigation.domContentLoadedEventEnd, paint ? paint.startTime : null]")
            if not Page(started).run("return !!document.querySelector('.workspace')"):
                raise RuntimeError("the program's start did not end with the library shown")
            parts.append({"navigation": origin - began_epoch, "script": loaded, "first_paint": painted})
            started.end()
    median = statistics.median
    return {"bare": median(bare), "program": median(program),
            "navigation": median(p["navigation"] for p in parts), "script": median(p["script"] for p in parts),
            "first_paint": median(p["first_paint"] for p in parts if p["first_paint"] is not None)}


def print_start(start):
    """Prints the start in parts; True when the target is missed."""
    ratio = start["program"] / start["bare"]
    missed = ratio > START_TARGET
    print(f"\n{'start to painted, 1,000 prompts':<34} {'program':>9} {'bare web view':>14} {'ratio':>6} {'target':>7}")
    print(f"{'':<34} {start['program']:>6.0f} ms {start['bare']:>11.0f} ms {ratio:>5.2f}x {START_TARGET:>6.1f}x"
          f"{'  MISSED' if missed else ''}")
    print(f"  in parts: start to the page's navigation {start['navigation']:.0f} ms; from the navigation to its"
          f" script run {start['script']:.0f} ms, its first paint {start['first_paint']:.0f} ms, the library on"
          f" screen {start['program'] - start['navigation']:.0f} ms")
    return missed


class Agent(threading.Thread):
    """Saves a new prompt through the command line every 2.5 s, as a coding agent does; each names
    a shared block, so its users change too. `saved` holds when each save ended."""

    def __init__(self, program_path, library, env, first, count):
        super().__init__(daemon=True)
        self.program_path, self.library, self.env = program_path, library, env
        self.numbers = range(first, first + count)
        self.saved = []
        self.failure = None

    def run(self):
        began = time.monotonic()
        for n, number in enumerate(self.numbers):
            time.sleep(max(0.0, began + n * AGENT_SAVE_INTERVAL_S - time.monotonic()))
            prompt = {"bank": "Work", "name": f"Agent note {number}",
                      "text": f"Agent note {number} for the {{{{persona}}}} reader.\n\nKeep it {{{{length}}}}."}
            done = subprocess.run([self.program_path, "cli", "--library", self.library, "save", "-"], env=self.env,
                                  input=json.dumps(prompt), text=True, capture_output=True, timeout=120)
            if done.returncode != 0:
                self.failure = done.stderr
                return
            self.saved.append(time.monotonic())


def frame_figures(frames):
    """The longest frame and the share of the time in frames over 50 ms, from the frames' times."""
    gaps = [later - earlier for earlier, later in zip(frames, frames[1:])]
    return {"longest": max(gaps), "slow_share": sum(g for g in gaps if g > SLOW_FRAME_MS) / (frames[-1] - frames[0]),
            "frames": len(gaps)}


def measure_agent(program_path, generator, prompts):
    """The Use view showing every prompt, at rest and while an agent saves a prompt every 2.5 s:
    the longest frame and the share of the time in frames over 50 ms, the most library loads in
    flight at once, the time from the last save to the page showing it, and how long typing,
    scrolling and a click take to their next frame, at rest and beside the agent."""
    with Desktop() as desktop:
        library = os.path.join(desktop.folder("data"), "quillstack", "library.testing.sqlite3")
        os.makedirs(os.path.dirname(library), exist_ok=True)
        subprocess.run([generator, library, str(prompts)], check=True)
        program = desktop.start_program([program_path])
        page = Page(program)
        driver = page.driver
        count = [prompts]

        def shows_all():
            return page.texts(".use-footer span")[:1] == [f"{count[0]} prompts"]

        wait_for(shows_all, timeout=300, what="the whole list")
        driver.execute(AGENT_PROBES)
        search = page.find("textbox", "Search prompts and tags")
        search_at = page.settled_point(search)
        list_at = page.settled_point(page.run("return document.querySelector('.prompt-list')"))
        footer_at = page.settled_point(page.run("return document.querySelector('.use-footer')"))
        x11 = desktop.x11

        def record(seconds=None, until=None):
            """The frames for that long, or until the condition holds; the page is asked what it
            shows every 0.1 s either way, as the agent's figure needs, so that both figures carry
            those calls."""
            driver.execute("window.__agent.frames = []; window.__agent.recording = true")
            ends = time.monotonic() + (seconds if seconds is not None else 600)
            while (until or shows_all)() is False or until is None:
                if time.monotonic() >= ends:
                    if until is not None:
                        raise TimeoutError("the agent's last save was never shown")
                    break
                time.sleep(0.1)
            driver.execute("window.__agent.recording = false")
            return frame_figures(driver.execute("return window.__agent.frames"))

        def settle():
            # The page goes on for a while after what it was last given (a second-long frame after
            # the start at 1,000 prompts): it is at rest once two seconds pass without a frame over
            # 50 ms.
            wait_for(lambda: record(seconds=2)["longest"] <= SLOW_FRAME_MS, timeout=120, interval=0,
                     what="the page at rest")

        def inputs():
            """Rounds of a click into the search, a key typed and taken back, the list scrolled down
            and up with the wheel, and a click on the footer; each input's time to its next frame,
            by kind. The pointer leaves the list before a row's preview shows, and the search gives
            up the focus, so that the page is as still after the rounds as before them."""
            driver.execute("window.__agent.inputs = []")
            for _ in range(AGENT_INPUT_ROUNDS):
                window, x, y = search_at
                x11("xdotool", "mousemove", "--window", window, str(round(x)), str(round(y)), "click", "1")
                time.sleep(0.3)
                x11("xdotool", "key", "z")
                time.sleep(0.3)
                x11("xdotool", "key", "BackSpace")
                time.sleep(0.3)
                window, x, y = list_at
                x11("xdotool", "mousemove", "--window", window, str(round(x)), str(round(y)),
                    "click", "5", "sleep", "0.3", "click", "5", "sleep", "0.3", "click", "4", "sleep", "0.3", "click", "4")
                time.sleep(0.3)
                window, x, y = footer_at
                x11("xdotool", "mousemove", "--window", window, str(round(x)), str(round(y)), "click", "1")
                time.sleep(0.3)
            wait_for(lambda: driver.execute("return window.__agent.inputs.length") >= AGENT_INPUT_ROUNDS * 8,
                     what="every input answered")
            by_kind = {}
            for entry in driver.execute("return window.__agent.inputs"):
                by_kind.setdefault(entry["kind"], []).append(entry["ms"])
            return {kind: {"median": statistics.median(ms), "longest": max(ms)} for kind, ms in by_kind.items()}

        def run_agent(first, saves, during):
            agent = Agent(program_path, library, desktop.env, first, saves)
            agent.start()
            measured = during()
            agent.join()
            if agent.failure:
                raise RuntimeError(f"the agent's save failed: {agent.failure}")
            count[0] += saves
            wait_for(shows_all, timeout=600, interval=0.1, what="the agent's last save shown")
            return measured, time.monotonic() - agent.saved[-1]

        def shifted():
            """The floor: the frames while plain script shifts the list by a row every 2.5 s, as a
            save of a new prompt does, and the page has nothing else to do; asked what it shows
            every 0.1 s as well."""
            driver.execute("window.__agent.frames = []; window.__agent.recording = true")
            began = time.monotonic()
            for n in range(AGENT_SAVES + 1):
                while time.monotonic() < began + n * AGENT_SAVE_INTERVAL_S:
                    shows_all()
                    time.sleep(0.1)
                if n < AGENT_SAVES:
                    driver.execute(SHIFT_LIST)
            driver.execute("window.__agent.recording = false")
            frames = frame_figures(driver.execute("return window.__agent.frames"))
            driver.execute("document.querySelector('.prompt-list').style.paddingTop = ''")
            return frames

        # The inputs first, so that the page has been through them before the figures of frames.
        settle()
        rest_inputs = inputs()
        settle()
        rest = record(seconds=AGENT_REST_S)
        floor = shifted()
        settle()
        driver.execute("window.__agent.loads = []; window.__agent.mostInFlight = 0")
        agent_frames, shown_s = run_agent(1, AGENT_SAVES, lambda: record(
            until=lambda: page.texts(".use-footer span")[:1] == [f"{count[0] + AGENT_SAVES} prompts"]))
        agent_inputs, _ = run_agent(1 + AGENT_SAVES, AGENT_SAVES // 2, inputs)
        loads = driver.execute("return window.__agent.loads")
        most_in_flight = driver.execute("return window.__agent.mostInFlight")
        program.end()
    read = [load["read"] - load["sent"] for load in loads if load["read"] is not None]
    return {"rest": rest, "floor": floor, "agent": agent_frames, "shown_s": shown_s, "loads": len(loads),
            "most_in_flight": most_in_flight, "load_ms": (min(read), max(read)) if read else None,
            "rest_inputs": rest_inputs, "agent_inputs": agent_inputs}


def print_agent(agent):
    """Prints the agent case; True when a target is missed."""
    missed = False
    print(f"\n{'prompts':>7} {'agent saving every 2.5 s':<22} {'longest frame':>13} {'at rest':>8} {'ratio':>6}"
          f" {'floor':>8} {'over 50 ms':>10} {'at rest':>8} {'floor':>6} {'loads':>6} {'in flight':>9} {'load':>15}"
          f" {'last save shown':>15}")
    for prompts, a in agent.items():
        ratio = a["agent"]["longest"] / a["rest"]["longest"]
        share, share_target = a["agent"]["slow_share"], AGENT_SLOW_SHARE_TARGET.get(prompts, 0.02)
        misses = []
        if prompts < 30000 and ratio > AGENT_FRAME_TARGET:
            misses.append("longest frame")
        if share > share_target:
            misses.append("time over 50 ms")
        if a["most_in_flight"] > 1:
            misses.append("loads in flight")
        if a["shown_s"] > AGENT_SHOWN_TARGET_S:
            misses.append("last save shown")
        missed |= bool(misses)
        load = f"{a['load_ms'][0] / 1000:.1f}-{a['load_ms'][1] / 1000:.1f} s" if a["load_ms"] else "none"
        print(f"{prompts:>7} {'':<22} {a['agent']['longest']:>10.0f} ms {a['rest']['longest']:>5.0f} ms {ratio:>5.1f}x"
              f" {a['floor']['longest']:>5.0f} ms {share:>9.1%} {a['rest']['slow_share']:>7.1%}"
              f" {a['floor']['slow_share']:>5.1%} {a['loads']:>6} {a['most_in_flight']:>9} {load:>15}"
              f" {a['shown_s']:>13.1f} s{'  MISSED: ' + ', '.join(misses) if misses else ''}")
    print(f"\n{'prompts':>7} {'input to its next frame':<24} {'at rest':>17} {'beside the agent':>17}  (median, longest)")
    for prompts, a in agent.items():
        for kind in ("pointerdown", "keydown", "wheel"):
            rest, busy = a["rest_inputs"].get(kind), a["agent_inputs"].get(kind)
            if rest and busy:
                print(f"{prompts:>7} {kind:<24} {rest['median']:>6.0f} ms {rest['longest']:>5.0f} ms"
                      f" {busy['median']:>6.0f} ms {busy['longest']:>5.0f} ms")
    return missed


class TypingSession:
    """One program on a display of its own with one prompt open in the editor: the library's first
    listed prompt, or the one named `opened`. Its draft is unsaved (the first key locks the list's
    rows once, as it must) and the caret is at the end of the text."""

    def __init__(self, desktop, program_path, opened=None):
        self.program = desktop.start_program([program_path])
        page = self.page = Page(self.program)
        wait_for(lambda: page.run("return !!document.querySelector('.workspace')"), timeout=120, what="the library")
        page.click("button", "Manage")
        wait_for(lambda: page.run("return !!document.querySelector('main.workspace.mode-manage .management-list')"),
                 timeout=120, what="the Manage view")
        row = page.run("const name = arguments[0];"
                       "return [...document.querySelectorAll('.management-list .management-prompt-row')]"
                       ".find(row => name === null || row.textContent.startsWith(name))", opened)
        page.driver.click(row)
        self.area = page.find("textbox", "Prompt text", timeout=120)
        self.opened_text = page.run("return arguments[0].value", self.area)
        self.typed = ""
        self.focus()
        self.type_keys(" ")
        wait_for(lambda: page.run("return !!document.querySelector('.editor .unsaved-chip')"), what="the draft unsaved")
        page.run(TYPING_PROBES)

    def focus(self, area=None):
        self.page.run("arguments[0].focus(); arguments[0].setSelectionRange(1e9, 1e9)", area or self.area)

    def type_keys(self, keys, area=None):
        self.page.driver.send_keys(area or self.area, keys)
        if area is None:
            self.typed += keys

    def key_to_paint(self, area=None):
        """One key typed at a typist's pace: from its press to the frame that shows it, in ms."""
        driver = self.page.driver
        time.sleep(TYPING_PAUSE_S)
        if area is None:
            driver.execute("window.__typing.afterEditor(arguments[0].value.length + 1)", self.area)
        else:
            driver.execute("window.__typing.afterFloor()")
        self.type_keys("abcdefghij"[len(self.typed) % 10], area)
        painted = driver.execute_async("const done = arguments[0]; window.__typing.pending.then(done)")
        return painted - driver.execute("return window.__typing.startedAt")

    def check_typed(self):
        """Every key typed arrived, in order, in the text and in its backdrop."""
        wanted = self.opened_text + self.typed
        value, shown = self.page.run("return [arguments[0].value, window.__typing.shown()]", self.area)
        if value != wanted or shown != wanted + "\u200b":
            raise RuntimeError(f"typed {self.typed!r}, but the text ends {value[-40:]!r} and shows {shown[-40:]!r}")


def long_prompt(program_path, library, env):
    """A prompt of 100 KB of text built from the library's prompts, markers and all, with their own
    blocks."""
    ids = [row["id"] for row in cli(program_path, library, "list", env=env)["prompts"][:5]]
    prompts = [cli(program_path, library, "get", str(id), env=env) for id in ids]
    blocks = {}
    for prompt in prompts:
        for block in prompt["blocks"]:
            blocks.setdefault(block["key"], {"key": block["key"], "mode": block["mode"], "options": [
                {"name": option["name"], "text": option["text"]} for option in block["options"]]})
    text, n = "", 0
    while len(text.encode()) < LONG_TEXT_BYTES:
        text += prompts[n % len(prompts)]["text"] + "\n\n"
        n += 1
    return {"bank": "Personal", "name": "Long text", "text": text, "blocks": list(blocks.values())}


def measure_typing(program_path, generator, runs):
    """Keys typed at a typist's pace into the prompt editor's text, each from its press to the
    frame that shows it, side by side in one run: a library of 5 prompts beside one of 1,000 (two
    programs, their keys taking turns), and in the 5-prompt program a prompt of 100 KB beside a
    bare text area over the page holding the same text. Medians, in ms."""
    keys = max(10, runs)
    with Desktop() as small_desktop, Desktop() as large_desktop:
        sessions = {}
        for prompts, desktop in ((5, small_desktop), (1000, large_desktop)):
            library = os.path.join(desktop.folder("data"), "quillstack", "library.testing.sqlite3")
            os.makedirs(os.path.dirname(library), exist_ok=True)
            subprocess.run([generator, library, str(prompts)], check=True)
            sessions[prompts] = TypingSession(desktop, program_path)
        # The first keys find code the engine has not compiled yet.
        for session in sessions.values():
            for _ in range(8):
                session.key_to_paint()
        library_keys = {5: [], 1000: []}
        for _ in range(keys // 5):
            for prompts, session in sessions.items():
                library_keys[prompts] += [session.key_to_paint() for _ in range(5)]
        for session in sessions.values():
            session.check_typed()
            session.program.end()

        library = os.path.join(small_desktop.folder("data"), "quillstack", "library.testing.sqlite3")
        subprocess.run([program_path, "cli", "--library", library, "save", "-"], env=small_desktop.env, check=True,
                       input=json.dumps(long_prompt(program_path, library, small_desktop.env)),
                       text=True, stdout=subprocess.DEVNULL)
        long = TypingSession(small_desktop, program_path, opened="Long text")
        floor = long.page.run("return window.__typing.floor()")
        long_keys, floor_keys = [], []
        for round in range(keys // 5 + 2):
            long.focus()
            editor = [long.key_to_paint() for _ in range(5)]
            long.focus(floor)
            bare = [long.key_to_paint(floor) for _ in range(5)]
            if round >= 2:  # the first rounds warm up
                long_keys += editor
                floor_keys += bare
        # Keys sent as fast as WebDriver sends them: none may be lost or come out of order.
        long.focus()
        long.type_keys("a quick fox.")
        wait_for(lambda: long.page.run("return window.__typing.shown().length") ==
                 len(long.opened_text) + len(long.typed) + 1, what="the burst shown")
        long.check_typed()
        long.program.end()
    median = statistics.median
    return {"library": {prompts: median(values) for prompts, values in library_keys.items()},
            "long": median(long_keys), "floor": median(floor_keys), "long_bytes": len(long.opened_text.encode())}


def print_typing(typing):
    """Prints the typing comparison; True when a target is missed."""
    small, large = typing["library"][5], typing["library"][1000]
    library_ratio, long_ratio = large / small, typing["long"] / typing["floor"]
    missed_library, missed_long = library_ratio > LIBRARY_TYPING_TARGET, long_ratio > LONG_TEXT_TYPING_TARGET
    print(f"\n{'prompt editor, key to painted frame':<44} {'page':>9} {'beside':>9} {'ratio':>6} {'target':>7}")
    print(f"{'1,000 prompts beside 5 prompts':<44} {large:>6.0f} ms {small:>6.0f} ms {library_ratio:>5.2f}x "
          f"{LIBRARY_TYPING_TARGET:>6.1f}x{'  MISSED' if missed_library else ''}")
    long_case = f"a {typing['long_bytes'] // 1024} KB text beside a bare text area"
    print(f"{long_case:<44} {typing['long']:>6.0f} ms "
          f"{typing['floor']:>6.0f} ms {long_ratio:>5.2f}x {LONG_TEXT_TYPING_TARGET:>6.1f}x"
          f"{'  MISSED' if missed_long else ''}")
    return missed_library or missed_long


def main():
    arguments = sys.argv[1:]
    typing_only = "--typing" in arguments
    agent_only = "--agent" in arguments
    start_only = "--start" in arguments
    arguments = [argument for argument in arguments if argument not in ("--typing", "--agent", "--start")]
    folder = arguments[0] if arguments else os.path.join(ROOT, "build", "bench")
    runs = int(os.environ.get("RUNS", "20"))
    build(folder, typing_only or agent_only or start_only)
    program = os.path.join(folder, "src", "main", "quillstacks-webdriver")
    generator = os.path.join(folder, "bench", "qs_generate_library")
    bare, watch = (os.path.join(folder, "bench", name) for name in ("qs_bare_web_view", "qs_paint_watch"))
    start_runs = max(3, runs // 4)
    if agent_only:
        return 1 if print_agent({n: measure_agent(program, generator, n) for n in AGENT_PROMPT_COUNTS}) else 0
    if start_only:
        return 1 if print_start(measure_start(program, bare, watch, generator, start_runs)) else 0
    typing = measure_typing(program, generator, runs)
    if typing_only:
        return 1 if print_typing(typing) else 0
    agent = {n: measure_agent(program, generator, n) for n in AGENT_PROMPT_COUNTS}
    start = measure_start(program, bare, watch, generator, start_runs)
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
          f"{'ratio':>6} {'native answer':>13} {'ratio':>6}")
    for prompts in PROMPT_COUNTS:
        r = results[prompts]
        for command, cases, (trip, native, parse, length) in (
                ("load_library", ("ReadAndWriteLibrary",), r["load"]),
                ("change_library", ("ApplyRecordCopy", "WriteLibraryJson"), r["change"])):
            own = sum(store[(case, prompts)] for case in cases)
            ratio, native_ratio = trip / (own + parse), native / own
            misses = [what for what, miss in (("round trip", ratio > TARGET),
                                              ("native answer", native_ratio > NATIVE_TARGET)) if miss]
            missed |= bool(misses)
            print(f"{prompts:>7} {command:<15} {length / 1024:>10.0f} {trip:>7.1f} ms {own:>5.1f} ms {parse:>5.1f} ms "
                  f"{ratio:>5.2f}x {native:>10.1f} ms {native_ratio:>5.2f}x"
                  f"{'  MISSED: ' + ', '.join(misses) if misses else ''}")

    print(f"\n{'prompts':>7} runtime_info made while a 48 MiB compose_draft is read (round trips)")
    for prompts in PROMPT_COUNTS:
        b = results[prompts]["beside"]
        print(f"{prompts:>7} {b['short']:>7.1f} ms beside {b['large']:>7.1f} ms; making the large call took the page"
              f" {b['issued']:.1f} ms")

    print(f"\n{'prompts':>7} {'Use view':<26} {'page':>9} {'floor or trip':>13} {'ratio':>6}")
    for prompts in PROMPT_COUNTS:
        u = results[prompts]["use_view"]
        paint_ratio = u["paint"] / u["floor_paint"]
        key_ratio = u["keystroke"] / u["floor_narrowing"]
        missed_paint = paint_ratio > USE_FLOOR_TARGET
        missed_key = (u["keystroke"] > KEYSTROKE_TARGET_MS) if prompts == 1000 else key_ratio > USE_FLOOR_TARGET
        missed_choice = u["choice"] > u["choice_trip"] + CHOICE_BUDGET_MS
        missed |= missed_paint or missed_key or missed_choice
        print(f"{prompts:>7} {'first list paint':<26} {u['paint']:>6.0f} ms {u['floor_paint']:>10.0f} ms {paint_ratio:>5.2f}x"
              f"{'  MISSED' if missed_paint else ''}")
        print(f"{prompts:>7} {'keystroke, ' + u['narrowed']:<26} {u['keystroke']:>6.0f} ms {u['floor_narrowing']:>10.0f} ms "
              f"{key_ratio:>5.2f}x{'  MISSED' if missed_key else ''}")
        print(f"{prompts:>7} {'choice to row painted':<26} {u['choice']:>6.0f} ms {u['choice_trip']:>10.0f} ms "
              f"{u['choice'] - u['choice_trip']:>+5.0f}{'  MISSED' if missed_choice else ''}")

    print(f"\n{'prompts':>7} {'prompt editor, key to text':<28} {'page':>9} {'slowest':>9} {'floor':>9}"
          f"  {'list changes':>12}  compose_draft after the last key")
    for prompts in PROMPT_COUNTS:
        e = results[prompts]["editor"]
        calls = e["compose_after_ms"]
        missed_key = e["key"] > TYPING_TARGET_MS
        missed_list = e["list_changes"] > 0
        missed_preview = len(calls) != 1 or calls[0] < PREVIEW_DELAY_MS
        missed |= missed_key or missed_list or missed_preview
        print(f"{prompts:>7} {'at a typist pace':<28} {e['key']:>6.0f} ms {e['slowest']:>6.0f} ms {e['floor']:>6.0f} ms"
              f"  {e['list_changes']:>12}  {', '.join(f'{c:.0f} ms' for c in calls) or 'none'}"
              f"{'  MISSED' if missed_key or missed_list or missed_preview else ''}")
        print(f"{prompts:>7} {'back to back':<28} {e['back_to_back']:>6.0f} ms {'':>9} {e['floor_back_to_back']:>6.0f} ms")

    missed |= print_typing(typing)
    missed |= print_agent(agent)
    missed |= print_start(start)

    print(f"\n{'prompts':>7} memory (resident)")
    for prompts in PROMPT_COUNTS:
        parts = ", ".join(f"{name} {kib / 1024:.0f} MiB" for name, kib in results[prompts]["memory"].items())
        print(f"{prompts:>7} {parts}")
    return 1 if missed else 0


if __name__ == "__main__":
    sys.exit(main())
