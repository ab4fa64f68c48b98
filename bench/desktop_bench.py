#!/usr/bin/env python3
"""Times the desktop program on generated libraries of 1,000 and 10,000 prompts: start to library
shown, a later start's hand-over to the running program (target: within a second), the page's
round trip of load_library and of one change_library, and the memory of the program and of its
web process. Beside each round trip stands the store's own time for the same
work plus the page's JSON.parse of the same answer; the target is a round trip within 1.5 times
that sum. Beside them, a short call made while the bridge takes a 48 MiB argument. The store's time comes from the store benchmark: ReadAndWriteLibrary for the load,
ApplyRecordCopy plus WriteLibraryJson for the change (the change answers the whole library).

The Use view, driven as a person drives it: the list's first paint after a snapshot arrives, and
a keystroke in the search to the narrowed list painted, each beside the same rows' DOM built and
narrowed by plain script in the same web view (the floor; targets: 1.5 times the floor, and at
most 100 ms for the keystroke at 1,000 prompts); a click on a choice to its row painted, beside
the change's round trip with the page's parse (target: at most 150 ms more).

The prompt editor: a key typed into the prompt text to the typed text painted, at a typist's pace
(target: at most 30 ms) and back to back, each beside the same keys in a plain text area (the
floor); whether the Manage list's elements changed on those keys (they must not); and the
preview's compose_draft calls after a burst of keys (one, about 150 ms after the last key).

Usage: bench/desktop_bench.py [build folder]   (RUNS=<n> sets the round trips per figure, 20 by
default; PROMPTS="1000" measures one library size only). Builds what it needs there (build/bench by default, Release with -DQS_BENCH=ON, as the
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
from page import Page, cli  # noqa: E402

PROMPT_COUNTS = tuple(int(n) for n in os.environ.get("PROMPTS", "1000 10000").split())
TARGET = 1.5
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

# Probes of the Use view, installed once in the page. `parsedAt` is when the page last parsed a
# library (the bridge parses each answer with JSON.parse, looked up at each call); `after` arms a
# wait for a condition met by a DOM change, answered once the change has been painted (a task after
# the next animation frame); `start` marks the moment of a person's input.
USE_PROBES = """
if (!window.__bench) {
  const b = window.__bench = {parsedAt: 0, startedAt: 0, pending: null};
  const parse = JSON.parse;
  JSON.parse = function (text, reviver) {
    const value = parse.call(this, text, reviver);
    if (typeof text === 'string' && text.length > 100000) b.parsedAt = performance.now();
    return value;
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

def build(folder, typing_only):
    # The Node.js release that scripts/setup.sh fetched where the system's is too old.
    node = os.path.join(ROOT, ".tools", "node-v20.20.2-linux-x64", "bin")
    if os.path.isfile(os.path.join(node, "node")):
        os.environ["PATH"] = node + os.pathsep + os.environ["PATH"]
    subprocess.run(["cmake", "-S", ROOT, "-B", folder, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Release", "-DQS_BENCH=ON"],
                   check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", folder, "-j", os.environ.get("QS_BENCH_JOBS", "4"), "--target",
                    "quillstacks_webdriver", "qs_generate_library", *([] if typing_only else ["qs_bench"])],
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
    arguments = [argument for argument in arguments if argument != "--typing"]
    folder = arguments[0] if arguments else os.path.join(ROOT, "build", "bench")
    runs = int(os.environ.get("RUNS", "20"))
    build(folder, typing_only)
    program = os.path.join(folder, "src", "main", "quillstacks-webdriver")
    generator = os.path.join(folder, "bench", "qs_generate_library")
    typing = measure_typing(program, generator, runs)
    if typing_only:
        return 1 if print_typing(typing) else 0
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

    print(f"\n{'prompts':>7} memory (resident)")
    for prompts in PROMPT_COUNTS:
        parts = ", ".join(f"{name} {kib / 1024:.0f} MiB" for name, kib in results[prompts]["memory"].items())
        print(f"{prompts:>7} {parts}")
    return 1 if missed else 0


if __name__ == "__main__":
    sys.exit(main())
