"""The panel's frame end to end: the title bar, the application menu and its dialogs, the theme,
the interface sizes and the window's size per view, in the real program."""

import json
import os
import shutil
import sqlite3
import subprocess
import unittest

from harness import START_TIMEOUT, Desktop, wait_for
from page import HOLD_OUTSIDE_CHANGES, RELEASE_OUTSIDE_CHANGES
from page_case import FOCUSED_BORDER, SHOWS_LIBRARY, START_SIZE, PageCase, SharedStartCase, library_of

# The generator of large libraries (bench/), for a library whose changes take long enough that
# the page's busy state is drawn.
GENERATE_LIBRARY = os.environ.get("QS_GENERATE_LIBRARY", "")


# What the page shows when the library cannot be opened.
COULD_NOT_OPEN = ("return [...document.querySelectorAll('h2')]"
                  ".some(h => h.textContent === 'Could not open your library')")

# Each dialog element of the page: its heading and whether it is open.
DIALOGS = "return [...document.querySelectorAll('dialog')].map(d => [d.querySelector('h2').textContent, d.open])"


# The text of the menu's trigger of that name, and whether it shows whole or is cut by a box that
# clips it; the boxes are laid out in 1/64 px.
TEXT_SHOWN = """
const trigger = [...document.querySelectorAll('button')].find(b => b.getAttribute('aria-label') === arguments[0]);
const walker = document.createTreeWalker(trigger.querySelector('.select-value'), NodeFilter.SHOW_TEXT);
const node = walker.nextNode(), range = document.createRange();
range.selectNodeContents(node);
const text = range.getBoundingClientRect();
for (let box = node.parentElement; box; box = box.parentElement) {
  if (getComputedStyle(box).overflowX === 'visible') continue;
  const edges = box.getBoundingClientRect();
  if (text.left < edges.left - 0.02 || text.right > edges.right + 0.02) return [node.data, 'cut'];
}
return [node.data, 'whole'];
"""


# The focus ring of a field: the --accent of each theme.
FOCUS_RING = {"light": "rgb(229, 83, 45)", "dark": "rgb(255, 106, 61)"}


def contrast(first, second):
    """The contrast ratio of two "rgb(r, g, b)" colours, as WCAG computes it."""
    def luminance(colour):
        channels = [int(c) / 255 for c in colour[colour.index("(") + 1:colour.index(")")].split(",")[:3]]
        r, g, b = [c / 12.92 if c <= 0.03928 else ((c + 0.055) / 1.055) ** 2.4 for c in channels]
        return 0.2126 * r + 0.7152 * g + 0.0722 * b
    light, dark = sorted((luminance(first), luminance(second)), reverse=True)
    return (light + 0.05) / (dark + 0.05)


def stored(library, column):
    with sqlite3.connect(library) as connection:
        return connection.execute(f"SELECT {column} FROM preferences").fetchone()[0]


class MenuAndDialogsTest(SharedStartCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.new_library = cls.prepared_library("new")
        cls.with_a_prompt = cls.prepared_library("with-a-prompt", ("save", json.dumps({
            "bank": "Personal", "name": "Letter", "text": "Write in a {{tone}} voice.", "tags": ["mail"],
            "blocks": [{"key": "tone", "mode": "one", "options": [{"name": "Warm", "text": "warm"}]}]})))

    def test_the_title_bar(self):
        self.use_library(self.new_library)
        page = self.page
        bar = page.find("banner")
        wait_for(lambda: "v1.14.0" in page.text(bar), what="the version")
        self.assertEqual(page.text(bar)[:31], "quillstacksTestingv1.14.0UseMan")
        page.find("heading", "A little space for a good prompt")
        self.screenshot("use-light")

    def test_a_new_bank_and_one_whose_name_is_taken(self):
        # The error of a name taken in another case stays in the dialog.
        self.use_library(self.new_library)
        page = self.page
        page.click("button", "Application menu")
        self.screenshot("menu-light")
        page.click("button", "New bank…")
        page.find("dialog", "New bank")
        self.assertEqual(page.focused_name(), "Name")
        self.assertEqual(page.focused_border("textbox", "Name", within="dialog"), FOCUSED_BORDER["light"])
        page.fill("textbox", "Name", "Work", within="dialog")
        self.screenshot("name-dialog-light")
        page.click("button", "Save name")
        page.wait_gone("dialog", "New bank")
        self.assertEqual([b["name"] for b in self.cli("overview")["banks"]], ["Personal", "Work"])

        page.click("button", "Application menu")
        page.click("button", "New bank…")
        page.fill("textbox", "Name", "personal", within="dialog")
        page.click("button", "Save name")
        alert = page.find("alert", within="dialog")
        self.assertEqual(page.text(alert), "Changes were not saved: A bank with that name already exists.")
        self.screenshot("name-dialog-error-light")

    def test_escape_with_a_changed_name_asks_first(self):
        # Cancel returns to the typed name. A dialog the keyboard opened shows the ring on its
        # focused button.
        self.use_library(self.new_library)
        page = self.page
        page.click("button", "Application menu")
        page.click("button", "New bank…")
        page.fill("textbox", "Name", "personal", within="dialog")
        page.key("Escape")
        page.find("dialog", "Discard name changes?")
        self.assertEqual(page.focus_ring(), ["Cancel", True, "solid"])
        self.screenshot("confirm-light")
        page.click("button", "Cancel")
        field = page.find("textbox", "Name", within="dialog")
        self.assertEqual(page.run("return arguments[0].value", field), "personal")
        # Two presses with no click between: the question, then back. The web view lets the page
        # prevent a cancel without a user activation since the last one, so it closes no dialog
        # by itself behind the page's back.
        page.run("window.__cancels = []; "
                 "document.addEventListener('cancel', e => window.__cancels.push(e.cancelable), true)")
        page.key("Escape", "Escape")
        wait_for(lambda: len(page.run("return window.__cancels")) == 2, what="both presses seen")
        self.assertEqual(page.run("return window.__cancels"), [True, True])
        self.assertEqual(page.run(DIALOGS), [["New bank", True]])
        self.assertEqual(page.run("return arguments[0].value", page.find("textbox", "Name", within="dialog")), "personal")
        page.key("Escape")
        page.click("button", "Discard changes")
        page.wait_gone("dialog")
        self.assertEqual([b["name"] for b in self.cli("overview")["banks"]], ["Personal"])

    def test_renaming_a_tag_comes_back_to_the_tags_dialog(self):
        self.use_library(self.new_library)
        page = self.page
        self.cli("save", json.dumps({"bank": "Personal", "text": "Hello", "tags": ["draft"]}))
        page.click("button", "Application menu")
        page.click("button", "Manage tags…")
        page.find("dialog", "Manage tags")
        page.click("button", "Rename draft")
        page.find("dialog", "Rename tag")
        page.fill("textbox", "Name", "final", within="dialog")
        page.click("button", "Save name")
        page.find("dialog", "Manage tags")
        wait_for(lambda: page.find_all("button", "Rename final"), what="the renamed tag listed")
        self.screenshot("tags-dialog-light")
        self.assertEqual([t["name"] for t in self.cli("overview")["tags"]], ["final"])
        page.click("button", "Done")
        page.wait_gone("dialog")

    def test_prompt_types(self):
        # An unchanged form cannot be saved, another icon can; ten are the limit.
        self.use_library(self.new_library)
        page = self.page
        page.click("button", "Application menu")
        page.click("button", "Manage prompt types…")
        page.find("dialog", "Prompt types")
        # The Use view behind the dialog has type chips of the same names. Opening another type
        # in the open form also puts the focus on its name.
        page.click("button", "Video", within=".prompt-type-list")
        page.click("button", "Code", within=".prompt-type-list")
        self.assertEqual(page.focused_name(), "Name")
        save = page.find("button", "Save type")
        self.assertFalse(page.run("return arguments[0].disabled === false", save))
        page.click("button", "Music")
        self.assertTrue(page.run("return arguments[0].disabled === false", save))
        self.assertEqual(page.focused_border("textbox", "Name", within="dialog"), FOCUSED_BORDER["light"])
        self.screenshot("prompt-types-light")
        # Escape asks first; cancelling the question brings the changed form back, focused.
        page.key("Escape")
        page.find("dialog", "Discard prompt type changes?")
        page.click("button", "Cancel")
        page.find("dialog", "Prompt types")
        self.assertEqual(page.focused_name(), "Name")
        page.click("button", "Save type")
        wait_for(lambda: page.absent("button", "Save type"), what="the form closed")
        self.assertIn({"icon": "music", "id": 1, "name": "Code"}, self.cli("overview")["types"])
        for n in range(7):
            self.cli("type-create", f"Type {n}", "sparkles")
        wait_for(lambda: page.find_all("button", "Type 6", within="dialog"), what="ten types listed")
        self.assertTrue(page.run("return arguments[0].disabled", page.find("button", "New type")))
        page.click("button", "Done")
        page.wait_gone("dialog")

    def test_the_dark_theme(self):
        self.use_library(self.new_library)
        page = self.page
        self.cli("save", json.dumps({"bank": "Personal", "text": "Hello", "tags": ["final"]}))
        wait_for(lambda: page.texts(".prompt-tags-inline") == ["final"], what="the prompt listed")
        page.click("button", "Use dark theme")
        self.wait_class(".app.theme-dark")
        self.assertEqual(stored(self.library, "theme"), "dark")
        self.screenshot("use-dark")
        page.click("button", "Application menu")
        self.screenshot("menu-dark")
        page.click("button", "New bank…")
        self.assertEqual(page.focused_border("textbox", "Name", within="dialog"), FOCUSED_BORDER["dark"])
        page.fill("textbox", "Name", "Home", within="dialog")
        self.screenshot("name-dialog-dark")
        page.key("Escape")
        page.find("dialog", "Discard name changes?")
        self.screenshot("confirm-dark")
        page.click("button", "Discard changes")
        page.wait_gone("dialog")
        page.click("button", "Application menu")
        page.click("button", "Manage tags…")
        page.find("dialog", "Manage tags")
        wait_for(lambda: page.find_all("button", "Rename final"), what="the tag listed")
        self.screenshot("tags-dialog-dark")
        page.click("button", "Done")
        page.wait_gone("dialog")
        page.click("button", "Application menu")
        page.click("button", "Manage prompt types…")
        page.click("button", "Code", within=".prompt-type-list")
        page.find("button", "Save type")
        self.screenshot("prompt-types-dark")
        page.click("button", "Cancel")
        page.click("button", "Done")
        page.wait_gone("dialog")
        page.click("button", "Arrange prompts: No groups · Date added")
        page.click("button", "Prompt order")
        page.find("option", "Most used")
        self.screenshot("arrange-dialog-dark")
        page.key("Escape")
        wait_for(lambda: page.absent("option", "Most used"), what="the menu closed")
        page.click("button", "Done")
        page.wait_gone("dialog")
        page.click("button", "Use light theme")
        self.wait_class(".app.theme-light")
        self.assertEqual(stored(self.library, "theme"), "light")

    def assert_field_rings(self, theme, fields):
        """Each field, focused, shows a 2 px ring in the theme's accent just outside it, whole in
        view, at least 3:1 against the ground it is drawn on."""
        for name, field in fields:
            style, width, offset, colour, ground, in_view = self.page.field_ring(field)
            self.assertEqual((style, width, offset, colour, in_view), ("solid", "2px", "1px", FOCUS_RING[theme], True),
                             f"{name} in the {theme} theme")
            self.assertGreaterEqual(contrast(colour, ground), 3, f"{name} in the {theme} theme on {ground}")
            self.screenshot(f"field-ring-{name.lower().replace(' ', '-')}-{theme}")

    def test_every_text_field_shows_a_focus_ring(self):
        self.use_library(self.with_a_prompt)
        page = self.page
        for theme in ("light", "dark"):
            if theme == "dark":
                page.click("button", "Use dark theme")
                self.wait_class(".app.theme-dark")
            self.assert_field_rings(theme, [("Search", page.find("textbox", "Search prompts and tags"))])
            page.click("button", "Application menu")
            page.click("button", "New bank…")
            self.assert_field_rings(theme, [("Bank name", page.find("textbox", "Name", within="dialog"))])
            page.key("Escape")
            page.wait_gone("dialog")

            page.click("button", "Manage")
            self.wait_class("main.workspace.mode-manage")
            self.assert_field_rings(theme, [("Manage search", page.find("textbox", "Search prompts and tags"))])
            page.click("checkbox", "Select all")
            page.click("button", "Add a tag to selected prompts")
            self.assert_field_rings(theme, [("Bulk tag", page.find("textbox", "Find or create a tag"))])
            page.key("Escape")
            page.wait_gone("textbox", "Find or create a tag")
            page.click("checkbox", "Select all")
            page.pointer_click(page.find("button", "Letter", within=".management-list", exact=False))
            page.click("button", "toneOneWarm")
            self.assert_field_rings(theme, [(name, page.find(role, name)) for role, name in (
                ("textbox", "Name"), ("textbox", "Prompt text"), ("combobox", "Add tag"), ("textbox", "Block name"),
                ("textbox", "Option 1 name"), ("textbox", "Option 1 text"))])
            page.click("button", "Cancel")
            page.click("tab", "Shared blocks0")
            page.click("button", "New shared block")
            self.assert_field_rings(theme, [("Shared block name", page.find("textbox", "Block name"))])
            page.click("button", "Cancel")
            page.click("tab", "Prompts1")
            page.click("button", "Use")
            self.wait_class("main.workspace:not(.mode-manage)")
        page.click("button", "Use light theme")
        self.wait_class(".app.theme-light")

    def test_the_mouse_brings_no_focus_ring(self):
        # Not on the focused button of a dialog it opened, nor on the menu's button that the focus
        # comes back to when the dialog closes.
        self.use_library(self.new_library)
        page = self.page
        page.click("button", "Application menu")
        page.click("button", "Manage tags…")
        page.find("dialog", "Manage tags")
        self.assertEqual(page.focus_ring(), ["Done", False, "none"])
        page.click("button", "Done")
        page.wait_gone("dialog")
        self.assertEqual(page.focus_ring(), ["Application menu", False, "none"])

    def test_tab_goes_round_a_dialog_and_never_rests_on_the_dialog_itself(self):
        # Two rounds of Tab from where each dialog puts the focus. A click on a dialog's empty part
        # focuses the dialog, and a key pressed then shows the page's ring on it, in either theme.
        self.use_library(self.new_library)
        page = self.page
        for item, title, round_of_tab in [("New bank…", "New bank", ["Cancel", "Close dialog", "Name"]),
                                          ("Manage tags…", "Manage tags", ["Close dialog", "Done"])]:
            page.click("button", "Application menu")
            page.click("button", item)
            page.find("dialog", title)
            stops = []
            for _ in range(2 * len(round_of_tab)):
                before = stops[-1] if stops else page.focused_name()
                page.key("Tab")
                stops.append(wait_for(lambda: (name := page.focused_name()) != before and name,
                                      what="the focus moved on"))
            self.assertEqual(stops, 2 * round_of_tab, title)
            page.key("Escape")
            page.wait_gone("dialog")
        for theme in ("light", "dark"):
            if theme == "dark":
                page.click("button", "Use dark theme")
                self.wait_class(".app.theme-dark")
            page.click("button", "Application menu")
            page.click("button", "Manage tags…")
            page.pointer_click(page.run("return arguments[0].querySelector('p')", page.find("dialog", "Manage tags")))
            wait_for(lambda: page.run("return document.activeElement.tagName") == "DIALOG", what="the dialog focused")
            page.key("Down")
            wait_for(lambda: page.run("return document.activeElement.matches(':focus-visible')"),
                     what="the dialog's focus marked")
            self.assertEqual(page.run("const style = getComputedStyle(document.activeElement);"
                                      "return [style.outlineStyle, style.outlineWidth, style.outlineColor]"),
                             ["solid", "2px", FOCUS_RING[theme]])
            self.screenshot(f"tags-dialog-focused-{theme}")
            page.click("button", "Done")
            page.wait_gone("dialog")
        page.click("button", "Use light theme")
        self.wait_class(".app.theme-light")

    def test_the_arrange_dialog(self):
        # It sends each choice at once; Escape in its menu closes only the menu.
        self.use_library(self.new_library)
        page = self.page
        page.click("button", "Arrange prompts: No groups · Date added")
        page.find("dialog", "Arrange prompts")
        page.click("button", "Prompt order")
        page.find("option", "Most used")
        self.screenshot("arrange-dialog-light")
        # The arrow keys mark the option they move to, also in a menu the mouse opened.
        wait_for(lambda: page.focus_ring()[:2] == ["Date added", False], what="the chosen order focused")
        page.key("Down")
        wait_for(lambda: page.focus_ring()[:2] == ["Recently copied", True], what="the next order marked")
        page.key("Escape")
        wait_for(lambda: page.absent("option", "Most used"), what="the menu closed")
        page.find("dialog", "Arrange prompts")
        page.click("button", "Prompt order")
        page.click("option", "Most used")
        wait_for(lambda: stored(self.library, "order_by") == "usage", what="the order stored")
        self.assertIsNone(stored(self.library, "group_by"))
        page.find("dialog", "Arrange prompts")
        page.click("button", "Done")
        page.wait_gone("dialog")
        page.find("button", "Arrange prompts: No groups · Most used")

    def test_ctrl_k_finds_the_search_only_in_use(self):
        # It does nothing over an open prompt in Manage.
        self.use_library(self.new_library)
        page = self.page
        page.key("ctrl+k")
        wait_for(lambda: page.focused_name() == "Search prompts and tags", what="the search focused")
        page.click("button", "Manage")
        page.click("button", "New prompt", within=".management-detail-empty")
        page.find("textbox", "Prompt text")
        page.key("ctrl+k")
        self.assertNotEqual(page.focused_name(), "Search prompts and tags")


class WindowLayoutTest(PageCase):
    def geometry(self):
        window = self.program.window_id()
        info = self.desktop.x11("xwininfo", "-id", window)
        size = tuple(int(line.split(":")[1]) for line in info.splitlines()
                     if line.strip().startswith(("Width:", "Height:")))
        hints = self.desktop.x11("xprop", "-id", window, "WM_NORMAL_HINTS")
        minimum = next(line for line in hints.splitlines() if "minimum size" in line).split(":")[1].strip()
        return size, minimum

    def inner_width(self):
        return self.page.run("return document.documentElement.clientWidth")

    def screenshot_both_themes(self, name):
        """Shots in the current theme and then in the other, which stays on."""
        dark = self.page.run("return !!document.querySelector('.app.theme-dark')")
        self.screenshot(f"{name}-{'dark' if dark else 'light'}")
        self.page.click("button", "Use light theme" if dark else "Use dark theme")
        self.wait_class(".app.theme-light" if dark else ".app.theme-dark")
        self.screenshot(f"{name}-{'light' if dark else 'dark'}")

    def test_interface_sizes_and_the_size_of_each_view(self):
        page = self.start()
        self.assertEqual(self.geometry(), ((420, 800), "320 by 460"))
        # Each size chosen with the mouse or the keyboard; the focus comes back to the menu's
        # button, with the ring only after the keyboard.
        for scale, size, minimum, keyboard in [(120, (504, 960), "384 by 552", False),
                                               (110, (462, 880), "352 by 506", True),
                                               (90, (378, 720), "288 by 414", False),
                                               (80, (336, 640), "256 by 368", False),
                                               (100, (420, 800), "320 by 460", True)]:
            if keyboard:
                page.tab_to("Application menu")
                page.key("Return")
                page.find("button", f"{scale}%")
                page.tab_to(f"{scale}%")
                page.key("Return")
            else:
                page.click("button", "Application menu")
                page.click("button", f"{scale}%")
            wait_for(lambda: self.geometry() == (size, minimum), what=f"the window at {scale} %")
            self.assertEqual(page.focus_ring(), ["Application menu", keyboard, "solid" if keyboard else "none"])
            # The page shows the same content at every size: its width in page pixels stays.
            wait_for(lambda: self.inner_width() == 420, what=f"the zoom at {scale} %")
            self.assertEqual(stored(self.library, "interface_scale"), scale)
            if scale in (80, 120):
                self.screenshot_both_themes(f"use-{scale}")

        # A size given by hand comes back after a visit to Manage.
        self.desktop.x11("xdotool", "windowsize", "--sync", self.program.window_id(), "500", "760")
        page.click("button", "Manage")
        wait_for(lambda: self.geometry() == ((1360, 900), "860 by 560"), what="the manage size")
        page.click("button", "Use")
        wait_for(lambda: self.geometry() == ((500, 760), "320 by 460"), what="the hand-made size again")

        # The Manage sidebar's two filters show their texts whole at every size.
        page.click("button", "Manage")
        wait_for(lambda: self.geometry() == ((1360, 900), "860 by 560"), what="the manage size again")
        page.click("button", "Bank filter")
        page.click("option", "All banks0")
        for scale, size in [(80, (1088, 720)), (90, (1224, 810)), (100, (1360, 900)), (110, (1496, 990)),
                            (120, (1632, 1080))]:
            page.click("button", "Application menu")
            page.click("button", f"{scale}%")
            wait_for(lambda: self.geometry()[0] == size and self.inner_width() == 1360, what=f"Manage at {scale} %")
            self.assertEqual([page.run(TEXT_SHOWN, name) for name in ("Bank filter", "Type filter")],
                             [["All banks", "whole"], ["All types", "whole"]], f"at {scale} %")
            if scale in (80, 90, 120):
                self.screenshot_both_themes(f"manage-filters-{scale}")

    def test_the_first_show_fits_the_work_area_beside_a_panel(self):
        self.desktop = self.enterContext(Desktop(width=1280, height=800))
        self.library = library_of(self.desktop)
        area_x, area_y, area_width, area_height = self.desktop.start_window_manager_with_panel(33)
        self.assertLess(area_height, 800)
        page = self.start()
        window = self.program.window_id()

        def frame():
            return self.desktop.window_frame(window)

        # The window manager places the window it was asked to show once it is mapped.
        x, y, width, height = wait_for(lambda: frame() if frame()[1] >= area_y else None,
                                       what="the panel placed below the panel of the desktop")
        self.assertEqual((width, height), (420, area_height))
        self.assertGreaterEqual(x, area_x)
        self.assertLessEqual(x + width, area_x + area_width)
        self.assertLessEqual(y + height, area_y + area_height)
        self.assertEqual(self.geometry(), ((420, area_height), "320 by 460"))
        # The view's footer ends inside the window, so on the screen.
        self.assertLessEqual(page.run("return document.querySelector('.use-footer').getBoundingClientRect().bottom"),
                             area_height)
        self.screenshot_both_themes("use-beside-a-panel")

    def test_the_edges_resize_the_window(self):
        page = self.start()
        window = self.program.window_id()
        self.desktop.x11("xdotool", "mousemove", "--window", window, "418", "798", "mousedown", "1")
        self.desktop.x11("xdotool", "mousemove_relative", "--sync", "--", "60", "40")
        self.desktop.x11("xdotool", "mousemove_relative", "--sync", "--", "20", "10")
        self.desktop.x11("xdotool", "mouseup", "1")
        wait_for(lambda: self.geometry()[0] == (500, 850), what="the window resized from its corner")
        # The middle of the page still takes clicks.
        page.click("button", "Application menu")
        page.find("button", "Quit")


# Notes whether the element is disabled at any moment from now on.
WATCH_DISABLED = """
const element = arguments[0];
window.__wasDisabled = element.disabled;
new MutationObserver(() => { window.__wasDisabled ||= element.disabled; })
  .observe(element, {attributes: true, attributeFilter: ['disabled']});
"""

# The element's box, and the box of the nearest ancestor that clips it.
BOX_AND_CLIP = """
const element = arguments[0];
const box = r => [r.left, r.top, r.right, r.bottom];
let clip = element.parentElement;
while (getComputedStyle(clip).overflowX === 'visible') clip = clip.parentElement;
return [box(element.getBoundingClientRect()), box(clip.getBoundingClientRect())];
"""


# The title bar's wordmark after the logo as a person sees it: each part's text and whether it
# shows whole inside the box that clips the line, is cut at its end, or lies beyond it; whether the
# line overflows the box, and then whether it ends in an ellipsis that has room.
WORDMARK_LINE = """
const line = document.querySelector('.wordmark-text'), clip = line.getBoundingClientRect();
const parts = [...line.children].map(e => {
  const box = e.getBoundingClientRect();
  if (box.top < clip.top - 0.5 || box.bottom > clip.bottom + 0.5) return [e.textContent, 'off the line'];
  return [e.textContent, box.right <= clip.right + 0.5 ? 'whole' : box.left < clip.right - 0.5 ? 'cut' : 'beyond'];
});
if (line.scrollWidth <= line.clientWidth) return [parts, 'fits'];
const probe = document.createElement('span');
probe.textContent = '\u2026';
line.append(probe);
const ellipsis = probe.getBoundingClientRect().width;
probe.remove();
return [parts, getComputedStyle(line).textOverflow === 'ellipsis' && ellipsis <= clip.width ? 'ends in an ellipsis' : 'cut short'];
"""


class LargeLibraryTest(SharedStartCase):
    """A program that starts without a library it can open, and a library of 3,000 prompts: the
    menu before there is a library, the testing copy's title bar in the narrow panel, the type
    chips, and the keyboard's focus through the page's busy state, which such a library draws."""

    shown_at_start = COULD_NOT_OPEN

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.garbage = os.path.join(cls.desktop.root, "garbage.sqlite3")
        with open(cls.garbage, "w", encoding="utf-8") as garbage:
            garbage.write("not a library")
        os.makedirs(os.path.dirname(cls.library), mode=0o700)
        shutil.copyfile(cls.garbage, cls.library)
        cls.large = os.path.join(cls.desktop.root, "large.sqlite3")
        subprocess.run([GENERATE_LIBRARY, cls.large, "3000"], check=True, timeout=120)
        cls.small = cls.prepared_library("small", ("bank-create", "Work"),
                                         ("save", json.dumps({"bank": "Personal", "text": "Hello"})))

    def use_large_library(self):
        self.use_library(self.large)
        wait_for(lambda: self.page.texts(".use-footer span")[:1] == ["3000 prompts"], what="3,000 prompts listed")

    def screenshot(self, name):
        super().screenshot(f"large-{name}")

    def test_the_first_menu_after_a_start_takes_its_keys(self):
        # Enter, ArrowDown and Enter on the bank filter, 150 ms apart, as soon as a start shows the
        # list (the web view then still draws its first frames, for a second on the large library):
        # the menu takes the focus at once and the keys choose the bank after the shown one.
        for library, shown, chosen in ((self.small, "1 prompt", "Work"), (self.large, "3000 prompts", "Code reviews")):
            self.program.end()
            shutil.copyfile(library, self.library)
            page = self.start(shown="return document.querySelector('.use-footer span')?.textContent === "
                                    f"{json.dumps(shown)}")
            trigger = page.find("button", "Bank filter")
            page.run("arguments[0].focus()", trigger)
            page.key("Return", "Down", "Return", delay=150)
            wait_for(lambda: page.text(trigger) == chosen, what=f"{chosen} chosen")
            self.assertEqual(stored(self.library, "bank_id"),
                             next(bank["id"] for bank in self.cli("overview")["banks"] if bank["name"] == chosen))
            page.wait_gone("listbox", "Bank filter")
            wait_for(lambda: page.focused_name() == "Bank filter", what="the focus back on the menu's button")

    def test_the_menu_without_a_library_and_a_retry(self):
        self.use_library(self.garbage, COULD_NOT_OPEN)
        page = self.page
        page.click("button", "Application menu")
        menu = page.find("navigation", "Application menu")
        # No separator stands before, after or beside nothing.
        self.assertEqual(page.run("return [...arguments[0].children].map(e => [e.tagName, e.textContent])", menu),
                         [["BUTTON", "Hide to tray"], ["BUTTON", "Quit"]])
        self.screenshot("menu-without-library-light")
        page.key("Escape")
        page.wait_gone("navigation", "Application menu")

        # A library put in its place opens on a retry. The watcher would follow it too: its word
        # is held back until it has come, so the retry alone opens it.
        page.run(HOLD_OUTSIDE_CHANGES)
        shutil.copyfile(self.large, self.library + ".next")
        os.replace(self.library + ".next", self.library)
        wait_for(lambda: page.run("return window.__heldOutside.held.length") > 0, what="the watcher's event held")
        page.click("button", "Retry opening library")
        wait_for(lambda: page.run(SHOWS_LIBRARY), START_TIMEOUT, what="the large library shown")
        wait_for(lambda: page.texts(".use-footer span")[:1] == ["3000 prompts"], what="3,000 prompts listed")
        page.run(RELEASE_OUTSIDE_CHANGES)

    def set_scale_and_width(self, scale, width):
        """The interface size, then the window made `width` page pixels wide."""
        page = self.page
        if page.texts(".menu-scale [aria-pressed=true]") != [f"{scale}%"]:
            page.click("button", "Application menu")
            page.click("button", f"{scale}%")
            wait_for(lambda: page.texts(".menu-scale [aria-pressed=true]") == [f"{scale}%"], what=f"the scale {scale} %")
            page.key("Escape")
            page.wait_gone("navigation", "Application menu")
            wait_for(lambda: not page.run("return arguments[0].disabled", page.find("button", "Manage")),
                     what="the layout done")
        self.desktop.x11("xdotool", "windowsize", "--sync", self.program.window_id(), str(width * scale // 100),
                         str(self.window_size()[1]))
        wait_for(lambda: page.run("return document.documentElement.clientWidth") == width, what=f"{width} page pixels")

    def test_the_title_bar_at_the_narrowest_widths(self):
        self.use_library(self.small)
        page = self.page
        wordmark = page.run("return document.querySelector('.wordmark')")
        wait_for(lambda: "v1.14.0" in page.text(wordmark), what="the version")
        self.assertEqual(page.attribute(wordmark, "title"), "quillstacks Testing v1.14.0")
        # At each width the line shows the name, the tag and the version as far as they fit and
        # ends in an ellipsis: at 380 px the tag, which is drawn whole or not at all, gives way to it.
        expected = {
            420: [["quillstacks", "whole"], ["Testing", "whole"], ["v1.14.0", "cut"]],
            380: [["quillstacks", "whole"], ["Testing", "cut"], ["v1.14.0", "beyond"]],
            320: [["quillstacks", "cut"], ["Testing", "beyond"], ["v1.14.0", "beyond"]],
        }
        for scale in (100, 80, 120):
            for width, parts in expected.items():
                self.set_scale_and_width(scale, width)
                self.assertEqual(page.run(WORDMARK_LINE), [parts, "ends in an ellipsis"], f"{width} px at {scale} %")
                self.assertEqual(page.run("return document.querySelector('.titlebar').offsetHeight"), 48)
                if scale != 100:
                    page.run("document.activeElement?.blur()")
                    for theme, other in (("light", "dark"), ("dark", "light")):
                        self.screenshot(f"titlebar-{width}-{scale}-{theme}")
                        page.click("button", f"Use {other} theme")
                        toggle = page.find("button", f"Use {theme} theme")
                        wait_for(lambda: not page.run("return arguments[0].disabled", toggle), what="the theme stored")
                        page.run("document.activeElement?.blur()")
        # As a start leaves the window, for the cases after this one.
        self.set_scale_and_width(100, 420)
        self.desktop.x11("xdotool", "windowsize", "--sync", self.program.window_id(), *map(str, START_SIZE))

    def keyboard_focus(self, element):
        """Brings the keyboard's focus to the element: back from the one after it. (The web view
        keeps a focus that a script gave on a control while it is disabled, which the keys then
        leave: the busy state of a change before, a new view's layout, is waited out.)"""
        wait_for(lambda: not self.page.run("return arguments[0].disabled", element), what="the control enabled")
        self.page.run("arguments[0].focus()", element)
        self.page.key("Tab", "shift+Tab")
        wait_for(lambda: self.page.run("return document.activeElement === arguments[0]", element),
                 what="the focus brought by the keyboard")

    def press(self, element, key):
        """Presses the key on the focused element, once it has been watched for its busy state."""
        self.page.run(WATCH_DISABLED, element)
        self.page.key(key)

    def assert_focused_after_busy(self, element, name):
        """The keyboard's focus, with its ring, is on `name` once the page is no longer busy, and
        `element` was disabled meanwhile: the busy state was drawn."""
        page = self.page
        try:
            wait_for(lambda: page.focus_ring()[0] == name and not page.run("return arguments[0].disabled", element),
                     what=f"the focus on {name!r}")
        except TimeoutError:
            self.fail(f"the focus is not back on {name!r} but on {page.focused_name()!r}")
        self.assertTrue(page.run("return window.__wasDisabled"), f"{name!r} was never disabled")
        self.assertEqual(page.focus_ring(), [name, True, "solid"])

    def test_the_keyboard_keeps_its_place_through_the_busy_state(self):
        self.use_large_library()
        page = self.page
        # The title bar's theme button, twice.
        theme = page.find("button", "Use dark theme")
        self.keyboard_focus(theme)
        self.press(theme, "Return")
        self.assert_focused_after_busy(theme, "Use light theme")
        self.press(theme, "space")
        self.assert_focused_after_busy(theme, "Use dark theme")

        # An option chosen in the bank filter with the keys: the focus comes back to the trigger.
        trigger = page.find("button", "Bank filter")
        page.tab_to("Bank filter")
        page.key("Return")
        wait_for(lambda: page.focused_name() == "All banks3000", what="the chosen option focused")
        page.key("Down")
        wait_for(lambda: page.focused_name() == "Code reviews621", what="the next bank focused")
        self.press(trigger, "Return")
        self.assert_focused_after_busy(trigger, "Bank filter")
        self.assertEqual(page.text(trigger), "Code reviews")
        page.key("Return")
        wait_for(lambda: page.focused_name() == "Code reviews621", what="the chosen bank focused")
        page.key("Home")
        self.press(trigger, "space")
        self.assert_focused_after_busy(trigger, "Bank filter")
        self.assertEqual(page.text(trigger), "All banks")

        # The type chip whose press brings "Clear" and takes it away, then "Clear" itself, which
        # goes away and leaves the focus on the chip before it.
        chips = page.texts(".type-chip")
        code = page.find("button", chips[0], within=".type-chips")
        page.tab_to(chips[0])
        for clear_shown in (True, False, True):
            self.press(code, "space")
            self.assert_focused_after_busy(code, chips[0])
            wait_for(lambda: page.absent("button", "Clear", within=".type-chips") != clear_shown,
                     what=f"Clear {'shown' if clear_shown else 'gone'}")
        clear = page.find("button", "Clear", within=".type-chips")
        page.tab_to("Clear")
        self.press(clear, "Return")
        last = page.find("button", chips[-1], within=".type-chips")
        self.assert_focused_after_busy(last, chips[-1])
        page.wait_gone("button", "Clear", within=".type-chips")

        # "Use" in the view switch, pressed in Manage.
        page.click("button", "Manage")
        wait_for(lambda: page.run("return window.innerWidth") == 1360, what="the manage layout")
        use = page.find("button", "Use")
        self.keyboard_focus(use)
        self.press(use, "Return")
        self.assert_focused_after_busy(use, "Use")
        wait_for(lambda: page.run("return window.innerWidth") == 420, what="the use layout")
        self.assertEqual(page.focus_ring(), ["Use", True, "solid"])

    def test_the_type_chips_row(self):
        self.use_large_library()
        page = self.page
        row = page.find("group", "Filter by type")
        chips = page.texts(".type-chip")
        first = page.find("button", chips[0], within=".type-chips")
        # A focused chip's ring shows whole: the row that clips it leaves room around the chip.
        page.run("arguments[0].scrollLeft = 0; arguments[1].focus()", row, page.find("button", "Bank filter"))
        page.tab_to(chips[0])
        ring = page.run("const s = getComputedStyle(arguments[0]);"
                        "return parseFloat(s.outlineWidth) + parseFloat(s.outlineOffset)", first)
        self.assertEqual(ring, 3)
        (left, top, right, bottom), clip = page.run(BOX_AND_CLIP, first)
        self.assertTrue(clip[0] <= left - ring and clip[1] <= top - ring and bottom + ring <= clip[3],
                        [left, top, bottom, clip])
        self.screenshot("type-chip-focused-light")

        # "Clear" comes last, beyond the row's end here, and is brought into view when it appears.
        self.assertGreater(page.run("return arguments[0].scrollWidth - arguments[0].clientWidth", row), 100)
        page.pointer_click(first)
        clear = page.find("button", "Clear", within=".type-chips")
        wait_for(lambda: page.run(BOX_AND_CLIP, clear)[0][2] <= page.run(BOX_AND_CLIP, clear)[1][2],
                 what="Clear in view")
        (left, _, right, _), clip = page.run(BOX_AND_CLIP, clear)
        self.assertTrue(clip[0] <= left < right <= clip[2], [left, right, clip])
        self.screenshot("type-chips-clear-light")

        # A vertical wheel moves the row sideways, and the list under it stays.
        page.run("arguments[0].scrollLeft = 0", row)
        list_scrolled = "return document.querySelector('.prompt-list').scrollTop"
        before = page.run(list_scrolled)
        window, x, y = page.settled_point(row)
        self.desktop.x11("xdotool", "mousemove", "--window", window, str(round(x)), str(round(y)), "click", "5")
        wait_for(lambda: page.run("return arguments[0].scrollLeft", row) > 0, what="the row moved by the wheel")
        self.assertEqual(page.run(list_scrolled), before)
        page.click("button", "Use dark theme")
        page.find("button", "Use light theme")
        self.screenshot("type-chips-clear-dark")
        page.pointer_click(clear)
        page.wait_gone("button", "Clear", within=".type-chips")


if __name__ == "__main__":
    unittest.main()
