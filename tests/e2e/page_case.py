"""A test case that runs the program under test with its page, driven as a person drives it.

Needs QS_PROGRAM (the program built with WebDriver automation). Screenshots are written to the
folder QS_SCREENSHOTS names, when it is set, and are skipped otherwise."""

import os
import unittest

from harness import Desktop, wait_for
from page import Page, cli

PROGRAM = os.environ.get("QS_PROGRAM", "")
SCREENSHOTS = os.environ.get("QS_SCREENSHOTS", "")
# A focused field's border: the --border-strong of each theme.
FOCUSED_BORDER = {"light": "rgb(201, 201, 194)", "dark": "rgb(69, 69, 76)"}


class PageCase(unittest.TestCase):
    def setUp(self):
        self.desktop = self.enterContext(Desktop())
        self.library = os.path.join(self.desktop.folder("data"), "quillstack", "library.testing.sqlite3")

    def start(self, env=None):
        """The program, once its page shows the library."""
        self.program = self.desktop.start_program([PROGRAM], env)
        self.page = Page(self.program)
        wait_for(lambda: self.page.run("return !!document.querySelector('.workspace')"), what="the library shown")
        return self.page

    def cli(self, *args):
        return cli(PROGRAM, self.library, *args, env=self.desktop.env)

    def preferences(self):
        return self.cli("overview")["preferences"]

    def wait_class(self, selector):
        wait_for(lambda: self.page.run("return !!document.querySelector(arguments[0])", selector),
                 what=f"an element {selector}")

    def screenshot(self, name):
        if SCREENSHOTS:
            self.page.screenshot(os.path.join(SCREENSHOTS, f"{name}.png"))
