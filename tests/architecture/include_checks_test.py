"""The include checks on small trees of their own: they find an include however it names the
header, beside the including file or from src/, as the compiler does.

Usage: include_checks_test.py
"""
import contextlib
import io
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import include_cycles  # noqa: E402
import module_uses  # noqa: E402

# Two modules, the lower one using none.
TABLE = """| module | holds | may use |
|---|---|---|
| `src/platform/` | the lower one | none |
| `src/shell/` | the upper one | platform |
"""


def run_check(main, *args):
    """The check's exit status and the lines it printed."""
    printed = io.StringIO()
    with contextlib.redirect_stdout(printed):
        status = main(*args)
    return status, printed.getvalue().splitlines()


class Tree:
    """A source tree in a temporary folder: each file of `files`, a path under src/, holds its
    text."""

    def __init__(self, files):
        self.folder = tempfile.TemporaryDirectory()
        self.root = self.folder.name
        for path, text in {**files, "../docs/architecture.md": TABLE}.items():
            full = os.path.normpath(os.path.join(self.root, "src", path))
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w", encoding="utf-8") as file:
                file.write(text)
        self.targets = os.path.join(self.root, "targets.tsv")
        open(self.targets, "w", encoding="utf-8").close()

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.folder.cleanup()


def includes(*headers):
    return "".join(f'#include "{header}"\n' for header in headers)


class IncludeCycles(unittest.TestCase):
    def test_a_cycle_is_found_however_its_includes_are_written(self):
        cases = {
            "from src/": {"platform/fd_io.h": includes("platform/os_error.h"),
                          "platform/os_error.h": includes("platform/fd_io.h")},
            "beside the file": {"platform/fd_io.h": includes("os_error.h"),
                                "platform/os_error.h": includes("fd_io.h")},
            "one way each": {"platform/fd_io.h": includes("os_error.h"),
                             "platform/os_error.h": includes("platform/fd_io.h")},
            "through ../": {"platform/fd_io.h": includes("../shell/os_error.h"),
                            "shell/os_error.h": includes("../platform/fd_io.h")},
            "from a source file": {"platform/fd_io.h": "", "platform/fd_io.cpp": includes("os_error.h"),
                                   "platform/os_error.h": includes("./fd_io.h")},
        }
        for name, files in cases.items():
            with self.subTest(name), Tree(files) as tree:
                status, lines = run_check(include_cycles.main, tree.root)
                self.assertEqual(status, 1)
                self.assertEqual(len(lines), 1, lines)
                self.assertRegex(lines[0], r"^platform/fd_io -> \S+/os_error -> platform/fd_io: ")

    def test_the_cycle_names_the_file_that_includes_each_step(self):
        files = {"platform/fd_io.h": "", "platform/fd_io.cpp": includes("os_error.h"),
                 "platform/os_error.h": includes("fd_io.h")}
        with Tree(files) as tree:
            self.assertEqual(run_check(include_cycles.main, tree.root)[1],
                             ["platform/fd_io -> platform/os_error -> platform/fd_io: platform/fd_io.cpp includes "
                              "platform/os_error.h; platform/os_error.h includes platform/fd_io.h"])

    def test_units_in_layers_pass(self):
        cases = {
            "a chain": {"platform/a.h": includes("b.h"), "platform/b.h": includes("../shell/c.h"),
                        "shell/c.h": "#include <vector>\n" + includes("generated_version.h")},
            # Beside the file comes first: platform/text.h, not the text.h at the top, which
            # includes platform/a.h.
            "a name beside the file before one under src/": {
                "platform/a.h": includes("text.h"), "platform/text.h": "", "text.h": includes("platform/a.h")},
            "a header that includes itself by another name": {"platform/a.h": includes("../platform/a.h")},
        }
        for name, files in cases.items():
            with self.subTest(name), Tree(files) as tree:
                self.assertEqual(run_check(include_cycles.main, tree.root), (0, []))


class ModuleUses(unittest.TestCase):
    def test_an_include_of_a_module_not_listed_is_found_however_it_is_written(self):
        for written in ("shell/window.h", "../shell/window.h", "./../shell/window.h"):
            with self.subTest(written), Tree({"platform/fd_io.h": includes(written), "shell/window.h": ""}) as tree:
                self.assertEqual(run_check(module_uses.main, tree.root, tree.targets),
                                 (1, ["src/platform/fd_io.h includes shell/window.h of shell"]))

    def test_an_include_of_a_module_listed_passes(self):
        files = {"shell/window.h": includes("../platform/fd_io.h", "window_size.h"), "shell/window_size.h": "",
                 "platform/fd_io.h": ""}
        with Tree(files) as tree:
            self.assertEqual(run_check(module_uses.main, tree.root, tree.targets), (0, []))


if __name__ == "__main__":
    unittest.main()
