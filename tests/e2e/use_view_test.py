"""The Use view end to end: a library prepared with the command line, shown in the real program,
searched, filtered, grouped, its choices made and its prompts copied to the X clipboard.

Needs QS_PROGRAM (the program built with WebDriver automation). Screenshots go to the folder
QS_SCREENSHOTS names, when it is set.

The cases share one program start; each begins on a library of its own.
"""

import json
import os
import unittest

from harness import wait_for
from webdriver import WebDriverError

from page_case import SCREENSHOTS, SharedStartCase

# Longer than the nine lines that a preview shows.
NEUTRAL = "\n".join(f"Neutral, line {n}." for n in range(1, 13))
RELEASE_NOTES = {
    "bank": "Work", "name": "Release notes", "type": "Writing", "flagged": True, "tags": ["team", "release"],
    "text": "Write release notes for {{version}} in a {{tone}} tone.\n{{audience}}",
    "blocks": [
        {"key": "tone", "mode": "one", "options": [
            {"name": "Formal", "text": "formal"}, {"name": "Casual", "text": "casual"},
            {"name": "", "text": NEUTRAL, "flagged": True}]},
        {"key": "version", "mode": "fixed", "options": [{"text": "v2.1"}]},
        {"key": "audience", "mode": "many", "shared": True, "options": [
            {"name": "Developers", "text": "For developers."}, {"name": "Users", "text": "For users."}]},
    ],
}
CODE_REVIEW = {"bank": "Work", "name": "Code review", "type": "Code", "tags": ["code"],
               "text": "Review this diff and list the risks."}
WEEK_PLAN = {"bank": "Home", "text": "\n  Plan my week.\n{{start}}", "blocks": [
    {"key": "start", "mode": "one", "options": [
        {"name": "Monday", "text": "Start on Monday."}, {"name": "Friday", "text": "Start on Friday."}]}]}

# The lines of the previewed text that show, and whether one shows only in part: a line shows
# above the nearest edge that clips it.
SHOWN_LINES = """
const tooltip = document.getElementById(arguments[0].getAttribute('aria-describedby'));
const walker = document.createTreeWalker(tooltip, NodeFilter.SHOW_TEXT);
let text = walker.nextNode();
while (text && !text.data.includes(arguments[1])) text = walker.nextNode();
let edge = Infinity;
for (let e = text.parentElement; tooltip.contains(e); e = e.parentElement) {
  if (getComputedStyle(e).overflowY !== 'visible')
    edge = Math.min(edge, e.getBoundingClientRect().top + e.clientTop + e.clientHeight);
}
const range = document.createRange();
range.selectNodeContents(text);
const lines = [...range.getClientRects()].filter(r => r.height > 0 && r.top < edge);
return [new Set(lines.map(r => Math.round(r.top))).size, lines.some(r => r.bottom > edge + 0.5)];
"""


class UseViewTest(SharedStartCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.empty = cls.prepared_library("empty")
        cls.three_prompts = cls.prepared_library(
            "three-prompts", ("bank-delete", "1", "--yes"), ("bank-create", "Work"), ("bank-create", "Home"),
            ("type-create", "Writing", "pen-line"),
            *[("save", json.dumps(prompt)) for prompt in (RELEASE_NOTES, CODE_REVIEW, WEEK_PLAN)])

    def rows(self):
        """The names of the prompts listed, from their copy buttons."""
        return self.page.run("return [...document.querySelectorAll('.prompt-copy')].map(e => e.getAttribute('aria-label'))")

    def wait_rows(self, *names):
        expected = [f"Copy {name}" for name in names]
        wait_for(lambda: self.rows() == expected, what=f"the rows {expected} (shown: {self.rows()})")

    def footer(self):
        return self.page.texts(".use-footer span")

    def empty_state(self):
        return self.page.run("const e = document.querySelector('.library-content .empty-state');"
                             "return e && [e.querySelector('h2').textContent, e.querySelector('p').textContent,"
                             " e.querySelector('button').textContent]")

    def wait_attribute(self, role, name, attribute, value):
        wait_for(lambda: self.page.attribute(self.page.find(role, name), attribute) == value,
                 what=f"{attribute}={value!r} on the {role} {name!r}")

    def prompt(self, name):
        found = [row for row in self.cli("list")["prompts"] if row["label"] == name]
        return self.cli("get", str(found[0]["id"]))

    def screenshot(self, name, previewed=None):
        """Without a previewed element, with the pointer and the focus away from the rows."""
        if SCREENSHOTS:
            self.page.run("document.activeElement?.blur()")
            self.page.hover(previewed)
            if previewed:
                wait_for(lambda: self.page.find_all("tooltip"), what="the preview")
            self.page.screenshot(os.path.join(SCREENSHOTS, f"use_{name}.png"))

    def choose_casual_for_users(self):
        """Opens the choices of Release notes and makes two: Casual and Users."""
        page = self.page
        page.click("button", "Show the 2 choices of Release notes")
        page.click("radio", "Casual")
        self.wait_attribute("radio", "Casual", "aria-checked", "true")
        page.click("switch", "Users")
        self.wait_attribute("switch", "Users", "aria-checked", "true")

    def group_by_type(self):
        page = self.page
        page.click("button", "Arrange prompts: No groups · Date added")
        page.click("button", "Grouping")
        page.click("option", "Type")
        page.click("button", "Done")
        page.wait_gone("dialog")
        wait_for(lambda: page.texts(".prompt-group-toggle") == ["Code1", "Writing1", "No type1"], what="the groups")

    def test_the_empty_states(self):
        self.use_library(self.empty)
        page = self.page
        self.assertEqual(self.empty_state(), ["A little space for a good prompt",
                                              "Add a prompt, or change the bank, type, or search.", "Create a prompt"])
        self.assertEqual(self.footer(), ["0 prompts", "Click to copy · hover to preview · Date added"])
        page.find("button", "New prompt")
        # A search of spaces filters nothing, but the list is empty anyway.
        page.fill("textbox", "Search prompts and tags", "   ")
        wait_for(lambda: self.empty_state() == ["No prompts match", "Try another word, or clear the bank and type filters.",
                                                "Create a prompt"], what="no match for spaces")
        page.click("button", "Clear search")

        self.cli("bank-delete", "1", "--yes")
        wait_for(lambda: self.empty_state() == ["A place for your prompts", "Create a bank to start your local library.",
                                                "Create a bank"], what="the empty state without banks")
        page.find("button", "New bank")
        page.click("button", "Create a bank")
        page.find("dialog")
        page.key("Escape")
        page.wait_gone("dialog")

    def test_the_list_and_a_prompts_choices(self):
        self.use_library(self.three_prompts)
        page = self.page
        self.wait_rows("Plan my week.", "Code review", "Release notes")
        self.assertEqual(self.footer()[0], "3 prompts")
        self.assertEqual(page.texts(".prompt-tags-inline"), ["code", "releaseteam"])
        self.assertEqual(page.texts(".prompt-parts-toggle"), ["1", "2"])

        page.click("button", "Show the 2 choices of Release notes")
        page.find("radiogroup", "tone")
        self.assertEqual([page.attribute(e, "aria-label") for e in page.find_all("radio", None, within=".prompt-sub")],
                         ["Formal", "Casual", "Option 3"])
        self.assertEqual([page.attribute(e, "aria-label") for e in page.find_all("switch")], ["Developers", "Users"])
        page.click("radio", "Formal")
        self.wait_attribute("radio", "Formal", "aria-checked", "true")
        page.find("button", "Hide the 2 choices of Release notes")
        self.assertEqual(page.texts(".prompt-parts-toggle"), ["1", "1/2"])
        self.assertEqual(page.texts(".prompt-chosen"), ["Formal"])

        page.click("radio", "Formal")
        self.wait_attribute("radio", "Formal", "aria-checked", "false")
        self.assertEqual(page.texts(".prompt-parts-toggle"), ["1", "2"])
        self.assertEqual(page.texts(".prompt-chosen"), [])
        self.assertEqual(self.prompt("Release notes")["chosenOptionIds"], [])

        page.click("radio", "Casual")
        self.wait_attribute("radio", "Casual", "aria-checked", "true")
        page.click("switch", "Users")
        self.wait_attribute("switch", "Users", "aria-checked", "true")
        self.assertEqual(page.texts(".prompt-chosen"), ["Casual · Users"])

    def test_a_prompt_whose_only_block_is_a_one_block(self):
        # Chosen, "1/1", and chosen again to clear it.
        self.use_library(self.three_prompts)
        page = self.page
        plan = ".prompt-item:has([aria-label='Copy Plan my week.'])"
        page.click("button", "Show the 1 choice of Plan my week.")
        page.find("radiogroup", "start", within=plan)
        page.click("radio", "Monday", within=plan)
        wait_for(lambda: page.texts(".prompt-parts-toggle") == ["1/1", "2"], what="the one choice made")
        self.assertEqual(page.texts(".prompt-chosen"), ["Monday"])
        stored = self.prompt("Plan my week.")
        self.assertEqual(stored["chosenOptionIds"], [stored["blocks"][0]["options"][0]["id"]])
        page.click("radio", "Monday", within=plan)
        wait_for(lambda: page.texts(".prompt-parts-toggle") == ["1", "2"], what="the one choice cleared")
        self.assertEqual(page.texts(".prompt-chosen"), [])
        self.assertEqual(self.prompt("Plan my week.")["chosenOptionIds"], [])
        page.click("button", "Hide the 1 choice of Plan my week.")
        page.wait_gone("radiogroup", "start")

    def test_the_previews_of_a_prompt_and_an_option(self):
        self.use_library(self.three_prompts)
        page = self.page
        self.choose_casual_for_users()
        tooltip_of = "return document.getElementById(arguments[0].getAttribute('aria-describedby'))?.textContent ?? null"
        copy = page.find("button", "Copy Release notes")
        page.hover(copy)
        wait_for(lambda: page.run(tooltip_of, copy), what="the preview of the copy button")
        self.assertEqual(page.run(tooltip_of, copy), "CopiesWrite release notes for v2.1 in a casual tone.\nFor users.")
        neutral = page.find("radio", "Option 3")
        page.hover(neutral)
        wait_for(lambda: page.run(tooltip_of, neutral), what="the preview of the option")
        self.assertEqual(page.run(SHOWN_LINES, neutral, "Neutral, line 1."), [9, False])
        self.screenshot("light_preview", neutral)

    def test_copying_a_prompt(self):
        self.use_library(self.three_prompts)
        page = self.page
        self.choose_casual_for_users()
        self.assertEqual(self.prompt("Release notes")["copyCount"], 0)
        page.click("button", "Copy Release notes")
        page.wait_text(".feedback-toast[role=status]", "Copied to clipboard")
        self.assertEqual(self.desktop.x11("xclip", "-o", "-selection", "clipboard"),
                         "Write release notes for v2.1 in a casual tone.\nFor users.")
        wait_for(lambda: self.prompt("Release notes")["copyCount"] == 1, what="the copy recorded")

    def test_searching(self):
        self.use_library(self.three_prompts)
        page = self.page
        page.run("document.activeElement?.blur()")
        page.key("ctrl+k")
        wait_for(lambda: page.focused_name() == "Search prompts and tags", what="the search field focused")
        page.fill("textbox", "Search prompts and tags", "FORMAL")
        self.wait_rows("Release notes")
        self.assertEqual(self.footer()[0], "1 prompt")
        # The options of shared blocks are not searched, and Developers is not chosen.
        page.fill("textbox", "Search prompts and tags", "developers")
        wait_for(lambda: self.empty_state() == ["No prompts match", "Try another word, or clear the bank and type filters.",
                                                "Create a prompt"], what="no match")
        self.assertEqual(self.footer()[0], "0 prompts")
        page.fill("textbox", "Search prompts and tags", "TEAM")
        self.wait_rows("Release notes")
        page.click("button", "Clear search")
        self.wait_rows("Plan my week.", "Code review", "Release notes")
        self.assertEqual(page.focused_name(), "Search prompts and tags")
        page.wait_gone("button", "Clear search")

    def test_the_bank_and_type_filters(self):
        self.use_library(self.three_prompts)
        page = self.page
        page.click("button", "Bank filter")
        page.click("option", "Home1")
        self.wait_rows("Plan my week.")
        self.assertEqual(page.text(page.find("button", "Bank filter")), "Home")
        page.click("button", "Bank filter")
        page.click("option", "All banks3")
        self.wait_rows("Plan my week.", "Code review", "Release notes")

        page.click("button", "Writing", within=".type-chips")
        self.wait_rows("Release notes")
        self.wait_attribute("button", "Writing", "aria-pressed", "true")
        page.click("button", "Code", within=".type-chips")
        self.wait_rows("Code review", "Release notes")
        self.assertEqual(self.footer()[0], "2 prompts")
        page.click("button", "Clear", within=".type-chips")
        self.wait_rows("Plan my week.", "Code review", "Release notes")
        page.wait_gone("button", "Clear", within=".type-chips")

    def test_showing_every_prompts_choices(self):
        self.use_library(self.three_prompts)
        page = self.page
        page.click("button", "Show the 2 choices of Release notes")
        page.click("button", "Show every prompt’s choices")
        self.wait_attribute("button", "Hide every prompt’s choices", "aria-pressed", "true")
        toggle = page.find("button", "Hide the 1 choice of Plan my week.")
        self.assertTrue(page.run("return arguments[0].disabled", toggle))
        self.assertEqual(page.attribute(toggle, "title"),
                         "Choices are shown for every prompt (use the header button to change)")
        page.find("radiogroup", "start")
        page.click("button", "Hide every prompt’s choices")
        # Release notes was opened by itself and stays open.
        page.find("button", "Show the 1 choice of Plan my week.")
        page.wait_gone("radiogroup", "start")
        page.find("button", "Hide the 2 choices of Release notes")

    def test_groups_counted_and_kept_after_a_restart(self):
        self.use_library(self.three_prompts)
        page = self.page
        self.group_by_type()
        arrange = page.find("button", "Arrange prompts: Type · Date added")
        self.assertEqual(page.attribute(arrange, "data-active"), "true")

        page.click("button", "No type1")
        self.wait_attribute("button", "No type1", "aria-expanded", "false")
        self.wait_rows("Code review", "Release notes")
        self.assertEqual(self.footer()[0], "3 prompts")

        # A group's header counts only the prompts the search leaves in it.
        review = self.prompt("Code review")
        self.cli("save", json.dumps({**CODE_REVIEW, "id": review["id"], "type": "Writing"}))
        wait_for(lambda: page.texts(".prompt-group-toggle") == ["Writing2", "No type1"], what="two prompts of Writing")
        page.fill("textbox", "Search prompts and tags", "review")
        wait_for(lambda: page.texts(".prompt-group-toggle") == ["Writing1"], what="the search's count in the group")
        page.click("button", "Clear search")

        page.click("button", "Application menu")
        try:
            page.click("button", "Quit")
        except WebDriverError:
            pass  # the program may end before WebDriver has answered the click
        self.assertEqual(self.program.wait(), 0)
        page = self.start()
        wait_for(lambda: page.texts(".prompt-group-toggle") == ["Writing2", "No type1"], what="the groups")
        self.assertEqual(page.attribute(page.find("button", "No type1"), "aria-expanded"), "false")
        self.wait_rows("Code review", "Release notes")

    def test_the_list_in_both_themes_at_each_size(self):
        self.use_library(self.three_prompts)
        page = self.page
        self.group_by_type()
        page.click("button", "Show the 2 choices of Release notes")
        self.screenshot("light_100")
        page.click("button", "Use dark theme")
        page.find("button", "Use light theme")
        self.screenshot("dark_100")
        self.screenshot("dark_preview", page.find("button", "Copy Release notes"))
        self.screenshot("dark_option_preview", page.find("radio", "Option 3"))

        def set_scale(scale):
            page.click("button", "Application menu")
            page.click("button", scale)
            # The zoom keeps the page 420 page pixels wide at every size.
            wait_for(lambda: page.texts(".menu-scale [aria-pressed=true]") == [scale]
                     and page.run("return document.documentElement.clientWidth") == 420, what=f"the scale {scale}")

        for scale in ("80%", "120%"):
            set_scale(scale)
            self.screenshot(f"dark_{scale[:-1]}")
        page.click("button", "Use light theme")
        page.find("button", "Use dark theme")
        for scale in ("120%", "80%", "100%"):
            set_scale(scale)
            self.screenshot(f"light_{scale[:-1]}")

    def test_a_long_list(self):
        # A list of more than 250 rows keeps only the rows near its visible part in the document,
        # placed where the whole list would have them: scrolled to its end, its last row shows and
        # copies.
        self.use_library(self.three_prompts)
        page = self.page
        self.group_by_type()
        page.click("button", "No type1")
        self.wait_attribute("button", "No type1", "aria-expanded", "false")
        for n in range(1, 301):
            self.cli("save", json.dumps({"bank": "Work", "type": "Writing", "name": f"Row {n:03}", "text": f"Text {n}"}))
        wait_for(lambda: page.texts(".prompt-group-toggle") == ["Code1", "Writing301", "No type1"],
                 what="301 prompts of Writing")
        page.run("arguments[0].focus()", page.find("button", "Copy Row 300"))
        page.scroll_to_end(".prompt-list")
        wait_for(lambda: self.rows()[-3:] == ["Copy Row 002", "Copy Row 001", "Copy Release notes"],
                 what=f"the list's last rows shown (shown: {self.rows()[-3:]})")
        # The focused row stays, far above the rows shown.
        self.assertEqual(page.focused_name(), "Copy Row 300")
        self.assertEqual(self.rows()[0], "Copy Row 300")
        shown = page.row_spans(".prompt-item")
        self.assertLess(len(shown), 302)
        self.assertTrue(all(bottom <= next_top for (_, bottom), (next_top, _) in zip(shown, shown[1:])), shown)
        self.screenshot("light_scrolled")
        page.click("button", "Copy Release notes")
        wait_for(lambda: self.prompt("Release notes")["copyCount"] == 1, what="the copy recorded")

        # Narrowed to 100 rows while scrolled to the end, the list holds every row and shows rows
        # where it is scrolled to.
        page.fill("textbox", "Search prompts and tags", "row 1")
        wait_for(lambda: self.footer()[:1] == ["100 prompts"], what="the rows narrowed")
        self.assertEqual(self.rows(), [f"Copy Row {n}" for n in range(199, 99, -1)])
        wait_for(lambda: page.shows_rows(".prompt-list", ".prompt-item"), what="rows in the list's visible part")
        # Long again, it keeps the rows near where it is scrolled to.
        page.click("button", "Clear search")
        wait_for(lambda: self.footer()[:1] == ["303 prompts"], what="the search cleared")
        wait_for(lambda: page.shows_rows(".prompt-list", ".prompt-item"), what="rows in the list's visible part")
        self.assertLess(len(self.rows()), 302)


if __name__ == "__main__":
    unittest.main()
