"""Long names end to end: a label that does not fit ends in an ellipsis, carries its whole text as
its title and leaves the controls beside it in view, in the Use view (420 px) and in the Manage
view and its editors (1,360 and 900 px), at 80, 100 and 120 % and in both themes.

The cases share one program start; each begins on the library of long names."""

import json
import unittest

from harness import wait_for
from page_case import SharedStartCase

LONG_BANK = "Quarterly planning, research notes and the reviews of every release of the coming year"
LONG_TYPE = "Customer support replies for the enterprise accounts of the northern region"
LONG_NAME = "Board letter about the quarterly planning and the reviews of every release"
LONG_TAG = ("release notes for the quarterly planning and research cycle of every team, final draft for the board "
            "and the press")
LONG_OPTION = "A formal tone for the board of directors, the shareholders, the auditors and the press"
LONG_KEY = "audience-and-reader-profile-of-the-notes"
BOARD_LETTER = {
    "bank": LONG_BANK, "name": LONG_NAME, "type": LONG_TYPE, "tags": [LONG_TAG, "board"],
    "text": f"Write in {{{{tone}}}} to {{{{{LONG_KEY}}}}}.",
    "blocks": [
        {"key": "tone", "mode": "one", "options": [{"name": LONG_OPTION, "text": "formally"}, {"name": "Warm", "text": "warmly"}]},
        {"key": LONG_KEY, "mode": "one", "shared": True, "options": [{"name": "Board", "text": "the board"}]},
    ],
}
# A short bank beside the long type.
SUPPORT_REPLY = {"bank": "Work", "name": "Support reply", "type": LONG_TYPE, "text": "Answer the ticket."}

# A label: its text, its title, whether its text is wider than its box (is cut), how it is cut, and
# its box's width.
LABEL = """
const e = arguments[0], style = getComputedStyle(e);
const range = document.createRange();
range.selectNodeContents(e);
const box = e.getBoundingClientRect().width;
const room = box - ['paddingLeft', 'paddingRight', 'borderLeftWidth', 'borderRightWidth']
  .reduce((sum, side) => sum + parseFloat(style[side]), 0);
return [e.textContent, e.title, range.getBoundingClientRect().width > room + 0.5, style.textOverflow, box];
"""

# Whether the element shows whole: inside the viewport and every box around it that clips.
IN_VIEW = """
const box = arguments[0].getBoundingClientRect();
const inside = o => box.left >= o.left - 0.5 && box.right <= o.right + 0.5 && box.top >= o.top - 0.5 &&
  box.bottom <= o.bottom + 0.5;
if (box.width === 0 || !inside({left: 0, top: 0, right: innerWidth, bottom: innerHeight})) return false;
for (let e = arguments[0].parentElement; e; e = e.parentElement)
  if (getComputedStyle(e).overflowX !== 'visible' && !inside(e.getBoundingClientRect())) return false;
return true;
"""

# The innermost element, `within` or inside it, whose own text is exactly the text.
TEXT_ELEMENT = """
const [text, within] = [arguments[0], arguments[1]];
return [...within.querySelectorAll('*'), within].find(e => e.textContent === text &&
  ![...e.children].some(child => child.textContent === text)) ?? null;
"""


class LongLabelsTest(SharedStartCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.long_names = cls.prepared_library(
            "long-names", ("bank-delete", "1", "--yes"), ("bank-create", LONG_BANK), ("bank-create", "Work"),
            ("type-create", LONG_TYPE, "megaphone"),
            *[("save", json.dumps(prompt)) for prompt in (SUPPORT_REPLY, BOARD_LETTER)])

    def text_element(self, text, within):
        """The element that shows the text, inside the element `within`."""
        return wait_for(lambda: self.page.run(TEXT_ELEMENT, text, within), what=f"the text {text!r}")

    def assert_cut_with_title(self, element, text):
        self.assertEqual(self.page.run(LABEL, element)[:4], [text, text, True, "ellipsis"], text)

    def assert_whole_with_title(self, element, text):
        self.assertEqual(self.page.run(LABEL, element)[:3], [text, text, False], text)

    def assert_in_view(self, *elements):
        for element in elements:
            self.assertTrue(self.page.run(IN_VIEW, element), self.page.run("return arguments[0].outerHTML", element)[:200])

    def width(self, element):
        return self.page.run(LABEL, element)[4]

    def icon_width(self, element, selector):
        return self.page.run("return arguments[0].querySelector(arguments[1]).getBoundingClientRect().width",
                             element, selector)

    def set_scale(self, scale):
        page = self.page
        page.click("button", "Application menu")
        page.click("button", f"{scale}%")
        wait_for(lambda: page.texts(".menu-scale [aria-pressed=true]") == [f"{scale}%"], what=f"the scale {scale} %")
        page.wait_gone("navigation", "Application menu")

    def wait_inner_width(self, width):
        """Waits until the page is `width` page pixels wide and the window stays put."""
        def settled():
            before = self.desktop.x11("xdotool", "getwindowgeometry", self.program.window_id())
            return (self.page.run("return document.documentElement.clientWidth") == width and
                    self.page.run("return new Promise(done => setTimeout(() => done(true), 200))") and
                    self.desktop.x11("xdotool", "getwindowgeometry", self.program.window_id()) == before)

        wait_for(settled, what=f"the page {width} px wide")

    def screenshots(self, name, dialog=None):
        """Shots in the light theme and in the dark one, which stays on; with the dialog that
        `dialog` opens shown, when it is given (Done closes it)."""
        for theme, other in (("light", "dark"), ("dark", "light")):
            if self.page.run(f"return !!document.querySelector('.app.theme-{other}')"):
                self.page.click("button", f"Use {theme} theme")
            self.wait_class(f".app.theme-{theme}")
            # The page is no longer busy with the change of theme.
            toggle = self.page.find("button", f"Use {other} theme")
            wait_for(lambda: not self.page.run("return arguments[0].disabled", toggle), what="the theme stored")
            if dialog:
                dialog()
            self.screenshot(f"{name}-{theme}")
            if dialog:
                self.page.click("button", "Done")
                self.page.wait_gone("dialog")

    def open_tags_dialog(self):
        self.page.click("button", "Application menu")
        self.page.click("button", "Manage tags…")
        return self.page.find("dialog", "Manage tags")

    def check_a_new_long_tag(self, shot):
        """The suggestion that creates a long tag ends in an ellipsis with its title."""
        page = self.page
        new_tag = "notes of the planning group about the research and the reviews of the coming quarter"
        page.fill("combobox", "Add tag", new_tag)
        entry = page.find("option", f"Create “{new_tag}”")
        self.assert_cut_with_title(self.text_element(f"“{new_tag}”", entry), f"“{new_tag}”")
        self.assert_in_view(entry)
        self.screenshot(shot)
        # Typed away, so that leaving the field adds nothing.
        page.key("ctrl+a", "BackSpace", "Escape")
        wait_for(lambda: page.run("return document.activeElement.value") == "", what="the tag field empty")

    def test_the_use_rows(self):
        self.use_library(self.long_names)
        page = self.page
        row = page.run("return arguments[0].closest('.prompt-item')", page.find("button", f"Copy {LONG_NAME}"))
        page.click("button", f"Show the 2 choices of {LONG_NAME}")
        page.click("radio", LONG_OPTION)
        wait_for(lambda: page.attribute(page.find("radio", LONG_OPTION), "aria-checked") == "true", what="the choice made")
        for scale in (100, 80, 120):
            if scale != 100:
                self.set_scale(scale)
            self.wait_inner_width(420)
            # The tag, the chosen option's name and the option's label, each cut in its own box.
            self.assert_cut_with_title(self.text_element(LONG_TAG, row), LONG_TAG)
            self.assert_whole_with_title(self.text_element("board", row), "board")
            self.assert_cut_with_title(page.run("return arguments[0].querySelector('.prompt-chosen')", row), LONG_OPTION)
            option = page.find("radio", LONG_OPTION)
            self.assert_cut_with_title(self.text_element(LONG_OPTION, option), LONG_OPTION)
            self.assert_in_view(option, page.find("radio", "Warm"), page.find("button", f"Edit {LONG_NAME}"),
                                page.find("button", f"Hide the 2 choices of {LONG_NAME}"))
            if scale != 100:
                page.run("document.activeElement?.blur()")
                self.screenshots(f"long-use-{scale}")
        # The Tags dialog: a long tag ends in an ellipsis with its title, beside its buttons.
        dialog = self.open_tags_dialog()
        self.assert_cut_with_title(self.text_element(LONG_TAG, dialog), LONG_TAG)
        self.assert_in_view(page.find("button", f"Rename {LONG_TAG}"), page.find("button", f"Delete {LONG_TAG}"))
        page.click("button", "Done")
        page.wait_gone("dialog")
        self.screenshots("long-tags-dialog-120", self.open_tags_dialog)
        self.set_scale(100)

    def test_the_manage_rows_and_the_editors(self):
        self.use_library(self.long_names)
        page = self.page
        page.click("button", "Manage")
        self.wait_class("main.workspace.mode-manage")
        self.wait_inner_width(1360)
        page.pointer_click(page.find("button", LONG_NAME, within=".management-list", exact=False))
        wait_for(lambda: page.run("return document.querySelector('.editor-crumb strong')?.textContent") == LONG_NAME,
                 what="the long prompt open")
        # A long tag's chip ends in an ellipsis and keeps its remove button, in the box of tags.
        remove = page.find("button", f"Remove tag {LONG_TAG}")
        chip = page.run("return arguments[0].parentElement", remove)
        self.assert_cut_with_title(self.text_element(LONG_TAG, chip), LONG_TAG)
        self.assert_in_view(remove, chip)
        self.check_a_new_long_tag("long-tag-suggestion-light")

        self.desktop.x11("xdotool", "windowsize", "--sync", self.program.window_id(), "900",
                         str(page.run("return window.outerHeight")))
        for scale in (100, 80, 120):
            if scale != 100:
                self.set_scale(scale)
            self.wait_inner_width(900)
            self.check_the_editor_and_the_rows(scale)

        # The Shared blocks list keeps a long key's mode in view; the block's editor names it whole.
        page.click("tab", "Shared blocks1")
        entry = page.find("button", LONG_KEY, within=".management-list", exact=False)
        self.assert_cut_with_title(self.text_element(LONG_KEY, entry), LONG_KEY)
        self.assert_in_view(self.text_element("One", entry))
        page.pointer_click(entry)
        crumb = page.run("return document.querySelector('.editor-crumb')")
        self.assert_whole_with_title(self.text_element(LONG_KEY, crumb), LONG_KEY)
        self.screenshots("long-shared-block-120")
        page.click("button", "Cancel")
        page.find("heading", "No shared block open")
        page.click("tab", "Prompts2")
        self.set_scale(100)
        # The Use view takes its own size again, as a start leaves the window.
        page.click("button", "Use")
        self.wait_inner_width(420)

    def check_the_editor_and_the_rows(self, scale):
        page = self.page
        crumb = page.run("return document.querySelector('.editor-crumb')")
        # The bank and the name share the header's room; the copy count and, once there is an
        # unsaved change, its mark stay in view.
        bank, name = self.text_element(LONG_BANK, crumb), self.text_element(LONG_NAME, crumb)
        self.assert_cut_with_title(bank, LONG_BANK)
        self.assert_cut_with_title(name, LONG_NAME)
        self.assertAlmostEqual(self.width(bank), self.width(name), delta=1)
        page.click("button", "Flag prompt")
        unsaved = self.text_element("Unsaved changes", crumb)
        self.assert_in_view(unsaved, self.text_element("0 copies", crumb))
        remove = page.find("button", f"Remove tag {LONG_TAG}")
        self.assert_cut_with_title(self.text_element(LONG_TAG, page.run("return arguments[0].parentElement", remove)),
                                   LONG_TAG)
        self.assert_in_view(remove)
        # A closed block's summary.
        tone = page.find("button", f"toneOne{LONG_OPTION} · Warm")
        self.assert_cut_with_title(self.text_element(f"{LONG_OPTION} · Warm", tone), f"{LONG_OPTION} · Warm")
        # The type menu's long name, in its button and in its list, beside an icon of its own size.
        trigger = page.find("button", "Prompt type")
        self.assert_cut_with_title(self.text_element(LONG_TYPE, trigger), LONG_TYPE)
        self.assertAlmostEqual(self.icon_width(trigger, ".select-value svg"), 14, delta=0.5)
        page.click("button", "Prompt type")
        option = page.find("option", LONG_TYPE)
        self.assert_cut_with_title(self.text_element(LONG_TYPE, option), LONG_TYPE)
        self.assertAlmostEqual(self.icon_width(option, ".select-option-label svg"), 14, delta=0.5)
        page.key("Escape")
        page.wait_gone("listbox", "Prompt type")

        # Each part of a Manage row's line keeps a share: the short bank shows whole beside the
        # long type, and a long bank and a long type share alike.
        support = page.find("button", "Support reply", within=".management-list", exact=False)
        self.assert_whole_with_title(self.text_element("Work", support), "Work")
        self.assert_cut_with_title(self.text_element(LONG_TYPE, support), LONG_TYPE)
        board = page.find("button", LONG_NAME, within=".management-list", exact=False)
        bank, kind = self.text_element(LONG_BANK, board), self.text_element(LONG_TYPE, board)
        self.assert_cut_with_title(bank, LONG_BANK)
        self.assert_cut_with_title(kind, LONG_TYPE)
        self.assertAlmostEqual(self.width(bank), self.width(kind), delta=1)
        self.assert_in_view(self.text_element("2 blocks", board))
        if scale != 100:
            self.screenshots(f"long-editor-{scale}")
        if scale == 120:
            self.check_a_new_long_tag("long-tag-suggestion-120-dark")
        page.click("button", "Flag prompt")
        wait_for(lambda: "Unsaved changes" not in page.text(crumb), what="the draft as saved")


if __name__ == "__main__":
    unittest.main()
