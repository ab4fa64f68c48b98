"""Test cases that run the program under test with its page, driven as a person drives it.

Needs QS_PROGRAM (the program built with WebDriver automation). Screenshots are written to the
folder QS_SCREENSHOTS names, when it is set, and are skipped otherwise."""

import os
import shutil
import unittest

from harness import START_TIMEOUT, Desktop, wait_for
from page import RECORD_EVENTS, Page, cli

PROGRAM = os.environ.get("QS_PROGRAM", "")
SCREENSHOTS = os.environ.get("QS_SCREENSHOTS", "")
# A focused field's border: the --border-strong of each theme.
FOCUSED_BORDER = {"light": "rgb(201, 201, 194)", "dark": "rgb(69, 69, 76)"}

SHOWS_LIBRARY = "return !!document.querySelector('.workspace')"
# The window's size at a start: the Use view at 100 %.
START_SIZE = (420, 800)


def library_of(desktop):
    """The testing library of the program on that desktop."""
    return os.path.join(desktop.folder("data"), "quillstack", "library.testing.sqlite3")


class PageTestCase(unittest.TestCase):
    """What both kinds of case below have: the program's start, its library and its page."""

    def start(self, env=None, shown=SHOWS_LIBRARY):
        """The program, once the page's `shown` script answers true (by default: it shows the library)."""
        self.program = self.desktop.start_program([PROGRAM], env)
        self.page = Page(self.program)
        wait_for(lambda: self.page.run(shown), START_TIMEOUT, what="the page shown")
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


class PageCase(PageTestCase):
    """Each case on a desktop of its own, where it starts the program."""

    def setUp(self):
        self.desktop = self.enterContext(Desktop())
        self.library = library_of(self.desktop)


class SharedStartCase(PageTestCase):
    """The cases of a class share one desktop and one start of the program, cheaper than a start
    each; each case puts the library it begins on in place (`use_library`)."""

    # What the page shows once the program has started.
    shown_at_start = SHOWS_LIBRARY

    @classmethod
    def setUpClass(cls):
        cls.desktop = cls.enterClassContext(Desktop())
        cls.library = library_of(cls.desktop)
        cls.program = None

    def setUp(self):
        # The first case starts the program, and so does one after a case that ended it.
        if self.program is None or self.program.process.poll() is not None:
            self.start(shown=self.shown_at_start)

    def start(self, env=None, shown=SHOWS_LIBRARY):
        """The program, as for a case of its own; the later cases of the class drive it too."""
        page = super().start(env, shown)
        type(self).program, type(self).page = self.program, page
        return page

    @classmethod
    def prepared_library(cls, name, *commands):
        """A library file made by the command line (`commands` are the argument lists of its
        commands), to begin cases on."""
        path = os.path.join(cls.desktop.root, f"{name}.sqlite3")
        # The command line opens only a file that is there; an empty one it makes a new library of.
        os.close(os.open(path, os.O_CREAT | os.O_EXCL | os.O_WRONLY, 0o600))
        for args in commands or [("overview",)]:
            cli(PROGRAM, path, *args, env=cls.desktop.env)
        return path

    def use_library(self, prepared, shown=SHOWS_LIBRARY):
        """Puts a copy of the prepared library in place of the program's and loads the page again,
        until the page `shown` script answers true: the case begins on that library, with nothing
        left shown by the case before."""
        page = self.page
        was_open = page.run(SHOWS_LIBRARY)
        page.run(RECORD_EVENTS + "window.__recordedEvents.length = 0")
        copy = self.library + ".next"
        shutil.copyfile(prepared, copy)
        os.replace(copy, self.library)
        # The watcher tells of a file renamed over at its next look; the page is loaded again
        # after that, so that the reload this asks for does not land in the case. A library that
        # did not open has nothing to tell.
        if was_open:
            wait_for(lambda: ["library-changed", None] in page.run("return window.__recordedEvents"),
                     what="the library let go")
        page.reload()
        wait_for(lambda: page.run(shown), START_TIMEOUT, what="the page loaded on the prepared library")
        # A page loaded again takes the window as a start leaves it; one that a case left in
        # another shape is a start's again only with a new start.
        if self.window_size() != START_SIZE:
            self.program.end()
            self.start(shown=shown)

    def window_size(self):
        info = self.desktop.x11("xwininfo", "-id", self.program.window_id())
        return tuple(int(line.split(":")[1]) for line in info.splitlines()
                     if line.strip().startswith(("Width:", "Height:")))
