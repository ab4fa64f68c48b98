"""Drives the page the way a person does: elements are found by their role and accessible name
(or visible text), clicked and typed into through WebDriver, and keys are pressed on the X
display. The library is then checked through the command line."""

import json
import os
import subprocess

from harness import STEP_TIMEOUT, wait_for
from webdriver import WebDriverError

# The tool that writes what a window shows to a PNG file.
WINDOW_SHOT = os.environ.get("QS_WINDOW_SHOT", "")

# Finds the visible elements of a role whose accessible name is the given one: an approximation
# of the accessible-name rules that is exact for the page's own markup (aria-labelledby,
# aria-label, the label of a field, the text of a button, the title, the placeholder).
FIND = r"""
const [role, name, withinSelector, exact] = arguments;
const implicit = {
  button: 'button:not([role]), input[type=button]:not([role]), input[type=submit]:not([role])',
  textbox: 'input:not([type]):not([role]), input[type=text]:not([role]), input[type=search]:not([role]), textarea:not([role])',
  checkbox: 'input[type=checkbox]:not([role])',
  dialog: 'dialog:not([role])',
  heading: 'h1:not([role]), h2:not([role]), h3:not([role]), h4:not([role])',
  navigation: 'nav:not([role])',
  banner: 'header:not([role])',
  main: 'main:not([role])',
  complementary: 'aside:not([role])',
  region: 'section[aria-label]:not([role]), section[aria-labelledby]:not([role])',
  group: 'fieldset:not([role])',
  form: 'form:not([role])',
  listitem: 'li:not([role])',
  link: 'a[href]:not([role])',
};
const text = el => (el.textContent || '').replace(/\s+/g, ' ').trim();
const accessibleName = el => {
  const by = el.getAttribute('aria-labelledby');
  if (by) return by.split(/\s+/).map(id => text(document.getElementById(id) || document.createElement('i'))).join(' ').trim();
  const label = el.getAttribute('aria-label');
  if (label) return label.trim();
  const labelled = el.labels ? [...el.labels].map(text).join(' ').trim() : '';
  if (labelled) return labelled;
  const own = text(el);
  if (own && !['INPUT', 'TEXTAREA', 'DIALOG', 'NAV', 'MAIN', 'ASIDE', 'SECTION', 'FORM', 'FIELDSET', 'DIV'].includes(el.tagName)) return own;
  return (el.getAttribute('title') || el.getAttribute('placeholder') || '').trim();
};
const visible = el => el.getClientRects().length > 0 && getComputedStyle(el).visibility !== 'hidden';
const root = withinSelector ? document.querySelector(withinSelector) : document;
if (!root) return [];
const candidates = [...root.querySelectorAll(`[role="${role}"]${implicit[role] ? ', ' + implicit[role] : ''}`)];
return candidates.filter(el => visible(el) && (name === null ||
  (exact ? accessibleName(el) === name : accessibleName(el).includes(name))));
"""


# The centre of an element in the window's pixels: page pixels times the page's zoom.
POINT = """
const element = arguments[0];
element.scrollIntoView({block: 'nearest', inline: 'nearest'});
const box = element.getBoundingClientRect();
const zoom = window.outerWidth / document.documentElement.clientWidth;
return [(box.left + box.width / 2) * zoom, (box.top + box.height / 2) * zoom];
"""


# Notes whether a press reaches the page (one on a disabled control counts as seen, since none
# ever reaches it), and whether a release came without it: the web view lost the press.
WATCH_PRESS = """
const element = arguments[0];
window.__pressed = element.disabled ? 'on it' : null;
document.addEventListener('mousedown', event => {
  window.__pressed = element.contains(event.target) ? 'on it' : (event.target.outerHTML || '').slice(0, 120);
}, {capture: true, once: true});
document.addEventListener('mouseup', () => {
  if (window.__pressed === null) window.__pressed = 'lost';
}, {capture: true, once: true});
"""

# Empties a text field as selecting its text and deleting it would, with the input event the page
# listens to. WebDriver's own clear fires none: the page would not know of it, and a render of the
# field before the next key (a toast leaving) would put the old text back.
CLEAR_FIELD = """
const field = arguments[0];
field.focus();
Object.getOwnPropertyDescriptor(Object.getPrototypeOf(field), 'value').set.call(field, '');
field.dispatchEvent(new Event('input', {bubbles: true}));
"""

# Records every event the native side delivers to the page, beside the page's own handling.
RECORD_EVENTS = """
if (!window.__recordedEvents) {
  window.__recordedEvents = [];
  const deliver = window.__quillstacksEvent;
  window.__quillstacksEvent = (name, payload) => {
    window.__recordedEvents.push([name, payload]);
    return deliver(name, payload);
  };
}
"""

# Keeps the watcher's "library-changed" from the page, as though its next look had not come yet:
# the page then learns of an outside change from nothing but its own calls.
HOLD_OUTSIDE_CHANGES = """
const deliver = window.__quillstacksEvent;
window.__heldOutside = {deliver, held: []};
window.__quillstacksEvent = (name, payload) =>
  name === 'library-changed' ? window.__heldOutside.held.push(payload) : deliver(name, payload);
"""
RELEASE_OUTSIDE_CHANGES = """
const {deliver, held} = window.__heldOutside;
window.__quillstacksEvent = deliver;
held.forEach(payload => deliver('library-changed', payload));
"""

# What a failed wait reports of the page: its open dialogs and popovers, the focused element and
# the error text.
SHOWN = """
const open = [...document.querySelectorAll('dialog[open], :popover-open')];
return {
  open: open.map(e => e.innerText.slice(0, 300)),
  fields: [...document.querySelectorAll('dialog[open] input')].map(e => e.value),
  focused: document.activeElement && document.activeElement.outerHTML.slice(0, 200),
  errors: [...document.querySelectorAll('[role=alert]')].map(e => e.textContent),
};
"""


# Focuses the field and tells of the ring that then shows around it, on the field or on the box
# drawn around it: outline style, width, offset and colour, the ground it is drawn on (the
# nearest opaque background around the box), and whether the whole ring is in view, inside every
# box around it that clips.
FIELD_RING = """
const field = arguments[0];
field.focus();
let box = field;
while (box.parentElement && getComputedStyle(box).outlineStyle === 'none' && box !== field.parentElement.parentElement)
  box = box.parentElement;
const style = getComputedStyle(box);
let ground = box.parentElement;
while (ground.parentElement && !/^rgb\\(/.test(getComputedStyle(ground).backgroundColor)) ground = ground.parentElement;
const reach = parseFloat(style.outlineWidth) + parseFloat(style.outlineOffset);
const r = box.getBoundingClientRect();
const ring = {left: r.left - reach, top: r.top - reach, right: r.right + reach, bottom: r.bottom + reach};
let inView = ring.left >= 0 && ring.top >= 0 && ring.right <= innerWidth && ring.bottom <= innerHeight;
for (let e = box.parentElement; e && inView; e = e.parentElement) {
  if (getComputedStyle(e).overflowX === 'visible' && getComputedStyle(e).overflowY === 'visible') continue;
  const c = e.getBoundingClientRect();
  inView = ring.left >= c.left - 0.5 && ring.top >= c.top - 0.5 && ring.right <= c.right + 0.5 && ring.bottom <= c.bottom + 0.5;
}
return [style.outlineStyle, style.outlineWidth, style.outlineOffset, style.outlineColor,
        getComputedStyle(ground).backgroundColor, inView];
"""


class Page:
    def __init__(self, program):
        self.program = program
        self.driver = program.webdriver()

    def run(self, script, *args):
        return self.driver.execute(script, *args)

    def find_all(self, role, name=None, within=None, exact=True):
        # An element the page removes while WebDriver hands it over is stale: look again.
        for _ in range(5):
            try:
                return self.run(FIND, role, name, within, exact)
            except WebDriverError as failure:
                if "stale element" not in str(failure):
                    raise
        return self.run(FIND, role, name, within, exact)

    def find(self, role, name=None, within=None, exact=True, timeout=STEP_TIMEOUT):
        """The one visible element of that role and name; waits for it to appear."""
        return self._one(lambda: self.find_all(role, name, within, exact), f"{role} {name!r}", timeout)

    def find_starting(self, role, text, within=None):
        """The one visible element of that role whose text begins with `text` (the rest is a count
        or a detail); waits for it to appear, as the page may not show it yet."""
        def starting():
            try:
                return [e for e in self.find_all(role, text, within, exact=False) if self.text(e).startswith(text)]
            except WebDriverError as failure:
                # Removed by a render between finding it and reading its text: look again.
                if "stale element" not in str(failure):
                    raise
                return []

        return self._one(starting, f"{role} starting {text!r}", STEP_TIMEOUT)

    def _one(self, find_all, what, timeout):
        def one():
            found = find_all()
            if len(found) > 1:
                raise AssertionError(f"{len(found)} elements are {what}")
            return found[0] if found else None

        try:
            return wait_for(one, timeout, what=f"the {what}")
        except TimeoutError as failure:
            raise TimeoutError(f"{failure}; the page shows: {self.run(SHOWN)}") from None

    def absent(self, role, name=None, within=None):
        return not self.find_all(role, name, within)

    def wait_gone(self, role, name=None, within=None):
        wait_for(lambda: self.absent(role, name, within), what=f"the {role} {name!r} gone")

    def click(self, role, name=None, within=None):
        element = self.find(role, name, within)
        self.pointer_click(element)
        return element

    def pointer_click(self, element, button="1"):
        """Clicks the element's centre with the X pointer (WebDriver's own clicks miss under the
        page's zoom). On a loaded machine the web view now and then loses the press of a click
        and sees only its release; only such a click is made again, since one that is merely
        slow to arrive would then toggle twice."""
        # A person waits for a control that is busy to come back; one that stays off is clicked
        # as it is (a test may mean to).
        try:
            wait_for(lambda: not self.run("return !!arguments[0].disabled", element), timeout=5,
                     what="the control enabled")
        except TimeoutError:
            pass
        for _ in range(3):
            self.run(WATCH_PRESS, element)
            window, x, y = self.settled_point(element)
            # xdotool's --sync waits for the pointer to leave where it was, for a good while when
            # it is there already (a second click on the same button): it comes from a pixel away.
            self.program.desktop.x11("xdotool", "mousemove", "--window", window, str(round(x) + 1), str(round(y)),
                                     "mousemove", "--sync", "--window", window, str(round(x)), str(round(y)),
                                     "mousedown", button, "sleep", "0.03", "mouseup", button)
            try:
                pressed = wait_for(lambda: self.run("return window.__pressed"), what="the click to reach the page")
            except TimeoutError:
                continue
            if pressed == "lost":
                continue
            if pressed != "on it":
                raise AssertionError(f"the click meant for {self.run('return arguments[0].outerHTML.slice(0, 120)', element)} "
                                     f"pressed {pressed}")
            return
        raise AssertionError("the page never saw the press of the click")

    def settled_point(self, element):
        """The window and the element's centre in it, once neither the window (a layout resizes and
        moves it) nor the element moves any more."""
        window = self.program.window_id()
        readings = []

        def still():
            readings.append((self.program.desktop.x11("xdotool", "getwindowgeometry", window),
                             tuple(self.run(POINT, element))))
            return len(readings) > 1 and readings[-1] == readings[-2]

        wait_for(still, what="the window and the element to stand still")
        return (window, *readings[-1][1])

    def pointer_drag(self, element, target, below=0):
        """Presses the X pointer on the element's centre, moves it in steps to the target's centre
        (`below` page pixels lower) and releases it there."""
        x, y = self.run(POINT, element)
        to_x, to_y = self.run(POINT, target)
        zoom = self.run("return window.outerWidth / document.documentElement.clientWidth")
        to_y += below * zoom
        window = self.program.window_id()
        x11 = self.program.desktop.x11
        x11("xdotool", "mousemove", "--sync", "--window", window, str(round(x)), str(round(y)), "mousedown", "1")
        for step in range(1, 6):
            x11("xdotool", "mousemove", "--sync", "--window", window, str(round(x + (to_x - x) * step / 5)),
                str(round(y + (to_y - y) * step / 5)))
        x11("xdotool", "mouseup", "1")

    def fill(self, role, name, text, within=None):
        """Replaces the field's text with the given one, as typed."""
        element = self.find(role, name, within)
        self.run(CLEAR_FIELD, element)
        if text:
            self.driver.send_keys(element, text)
        # WebKit ignores the real pointer while it still plays simulated keys: the next click
        # waits until the page has taken every key.
        wait_for(lambda: self.run("return arguments[0].value", element) == text, what=f"{text!r} typed")
        self.run("return new Promise(done => requestAnimationFrame(() => requestAnimationFrame(done)))")
        return element

    def hover(self, element=None):
        """Moves the pointer onto the element, or without one to the top left corner."""
        self.driver.move_to(element, *(() if element else (1, 1)))

    def attribute(self, element, name):
        return self.run("return arguments[0].getAttribute(arguments[1])", element, name)

    def text(self, element):
        return self.run("return arguments[0].textContent", element)

    def texts(self, selector):
        return self.run("return [...document.querySelectorAll(arguments[0])].map(e => e.textContent)", selector)

    def scroll_to_end(self, scroller):
        self.run("const list = document.querySelector(arguments[0]); list.scrollTop = list.scrollHeight", scroller)

    def row_spans(self, rows):
        """The top and bottom of each element `rows` selects, in document order."""
        return self.run("return [...document.querySelectorAll(arguments[0])]"
                        ".map(row => row.getBoundingClientRect()).map(r => [r.top, r.bottom])", rows)

    def shows_rows(self, scroller, rows):
        """Whether some element `rows` selects lies in the visible part of the `scroller`."""
        return self.run("""
            const [scroller, rows] = arguments;
            const list = document.querySelector(scroller).getBoundingClientRect();
            return [...document.querySelectorAll(rows)].some(row => {
              const r = row.getBoundingClientRect();
              return r.bottom > list.top && r.top < list.bottom;
            })""", scroller, rows)

    def focused_border(self, role, name, within=None):
        """Focuses the field; the colour of its border then."""
        return self.run("arguments[0].focus(); return getComputedStyle(arguments[0]).borderTopColor",
                        self.find(role, name, within))

    def field_ring(self, field):
        """Focuses the field: the ring then around it (FIELD_RING)."""
        return self.run(FIELD_RING, field)

    def focused_name(self):
        """The accessible name (or text) of the element that has the focus."""
        return self.run("const e = document.activeElement; return e && (e.getAttribute('aria-label') || "
                        "(e.labels && e.labels[0] && e.labels[0].textContent) || e.textContent)")

    def focus_ring(self):
        """The focused element's accessible name (or text), whether the web view marks its focus
        visible, and the style of the outline it shows."""
        return [self.focused_name(), *self.run("const e = document.activeElement; "
                                               "return [e.matches(':focus-visible'), getComputedStyle(e).outlineStyle]")]

    def tab_to(self, name, limit=40):
        """Presses Tab until the element of that accessible name (or text) has the focus."""
        for _ in range(limit):
            if self.focused_name() == name:
                return
            self.key("Tab")
        raise AssertionError(f"{limit} presses of Tab never reached {name!r}; at {self.focused_name()!r}")

    def key(self, *keys, delay=30):
        """Presses keys (xdotool names, e.g. "Escape", "ctrl+k") on the panel, as the keyboard does,
        `delay` ms apart."""
        window = self.program.window_id()
        self.program.desktop.x11("xdotool", "mousemove", "--window", window, "200", "20")
        self.program.desktop.x11("xdotool", "key", "--delay", str(delay), *keys)

    def wait_text(self, selector, expected):
        wait_for(lambda: expected in (self.texts(selector) or []), what=f"{expected!r} in {selector}")

    def reload(self):
        """Loads the page again, as a new run of the page; answers once its document has loaded."""
        self.run("window.__beforeReload = true; setTimeout(() => location.reload())")

        def reloaded():
            try:
                return self.run("return !window.__beforeReload && document.readyState === 'complete'")
            except WebDriverError:
                return False

        wait_for(reloaded, what="the page loaded again")

    def screenshot(self, path):
        # Hover and focus fade in through short transitions.
        wait_for(lambda: self.run("return document.getAnimations().every(a => !(a instanceof CSSTransition)"
                                  " || a.playState !== 'running')"), what="the transitions ended")
        # The page has drawn what it shows once two frames have passed.
        self.driver.execute_async("const done = arguments[0]; "
                                  "requestAnimationFrame(() => requestAnimationFrame(() => done()))")
        # Taken from the X server: WebDriver's own shot waits for a frame of composited layers, which
        # a web view that paints without them never sends.
        os.makedirs(os.path.dirname(path), exist_ok=True)
        self.program.desktop.x11(WINDOW_SHOT, self.program.window_id(), path)


def cli(program_path, library, *args, env=None):
    """Runs the command line on the library; its answer as JSON."""
    done = subprocess.run([program_path, "cli", "--library", library, *args], env=env, capture_output=True,
                          text=True, timeout=STEP_TIMEOUT)
    if done.returncode != 0:
        raise AssertionError(f"cli {args} failed: {done.stderr}")
    return json.loads(done.stdout)
