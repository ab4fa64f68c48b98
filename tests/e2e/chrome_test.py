"""The panel's frame end to end: the title bar, the application menu and its dialogs, the theme,
the interface sizes and the window's size per view, in the real program."""

import json
import sqlite3
import unittest

from harness import wait_for
from page_case import FOCUSED_BORDER, PageCase


# Each dialog element of the page: its heading and whether it is open.
DIALOGS = "return [...document.querySelectorAll('dialog')].map(d => [d.querySelector('h2').textContent, d.open])"


def stored(library, column):
    with sqlite3.connect(library) as connection:
        return connection.execute(f"SELECT {column} FROM preferences").fetchone()[0]


class MenuAndDialogsTest(PageCase):
    def test_the_menu_and_its_dialogs(self):
        page = self.start()
        bar = page.find("banner")
        wait_for(lambda: "v1.14.0" in page.text(bar), what="the version")
        self.assertEqual(page.text(bar)[:31], "quillstacksTestingv1.14.0UseMan")
        page.find("heading", "A little space for a good prompt")
        self.screenshot("use-light")

        # A new bank, then the same name again in another case: the error stays in the dialog.
        page.click("button", "Application menu")
        self.screenshot("menu-light")
        page.click("button", "New bank…")
        dialog = page.find("dialog", "New bank")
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

        # Escape with a changed name asks first; Cancel returns to the typed name. A dialog the
        # keyboard opened shows the ring on its focused button.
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
        self.assertEqual(len(self.cli("overview")["banks"]), 2)

        # Renaming a tag from the tags dialog comes back to the tags dialog.
        self.cli("save", json.dumps({"bank": "Work", "text": "Hello", "tags": ["draft"]}))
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

        # Prompt types: an unchanged form cannot be saved, another icon can; ten are the limit.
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

        # The theme button.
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
        # The mouse brings no ring: not on the focused button of a dialog it opened, nor on the
        # menu's button that the focus comes back to when the dialog closes.
        page.click("button", "Application menu")
        page.click("button", "Manage tags…")
        page.find("dialog", "Manage tags")
        self.assertEqual(page.focus_ring(), ["Done", False, "none"])
        self.screenshot("tags-dialog-dark")
        page.click("button", "Done")
        page.wait_gone("dialog")
        self.assertEqual(page.focus_ring(), ["Application menu", False, "none"])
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

        # The arrange dialog sends each choice at once; Escape in its menu closes only the menu.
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

        # Ctrl+K finds the Use view's search, and does nothing over an open prompt in Manage.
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


if __name__ == "__main__":
    unittest.main()
