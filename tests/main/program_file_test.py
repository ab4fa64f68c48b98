"""The program file as linked: a command-line start maps no GUI library, and the desktop module
it carries is read-only data beside a stack that is not executable.

Usage: program_file_test.py <readelf> <program>
"""

import os
import re
import subprocess
import sys
import unittest

READELF, PROGRAM = sys.argv[1], sys.argv[2]
GUI_LIBRARY = r"^lib(gtk|gdk|webkit|javascriptcore|soup)"


def readelf(*options):
    return subprocess.run([READELF, "-W", *options, PROGRAM], check=True, capture_output=True, text=True).stdout


class ProgramFileTest(unittest.TestCase):
    def test_no_gui_library_is_needed(self):
        needed = re.findall(r"\(NEEDED\)\s+Shared library: \[(.+)\]", readelf("-d"))
        self.assertIn("libsqlite3.so.0", needed)
        for name in needed:
            with self.subTest(name=name):
                self.assertNotRegex(name, GUI_LIBRARY)

    def test_a_command_line_start_loads_no_gui_library(self):
        # The dynamic loader lists every library it would load, its dependencies' too, and stops.
        traced = subprocess.run([PROGRAM, "cli"], env=dict(os.environ, LD_TRACE_LOADED_OBJECTS="1"), check=True,
                                capture_output=True, text=True).stdout
        loaded = [line.split()[0] for line in traced.splitlines() if line.strip()]
        self.assertIn("libsqlite3.so.0", loaded)
        for name in loaded:
            with self.subTest(name=name):
                self.assertNotRegex(name, GUI_LIBRARY)

    def test_the_stack_is_not_executable(self):
        stack = re.search(r"^\s*GNU_STACK(?:\s+0x[0-9a-f]+){5}\s+(\S+)\s+0x", readelf("-l"), re.MULTILINE)
        self.assertIsNotNone(stack)
        self.assertEqual(stack.group(1), "RW")

    def test_the_desktop_module_is_read_only_data(self):
        symbol = re.search(r"\s(\d+) qs_desktop_module$", readelf("-s"), re.MULTILINE)
        self.assertIsNotNone(symbol)
        section = re.search(rf"^\s*\[\s*{symbol.group(1)}\] (\S+)\s+PROGBITS\s+\S+ \S+ \S+ \S+\s+([A-Z]*) ",
                            readelf("-S"), re.MULTILINE)
        self.assertIsNotNone(section)
        self.assertEqual(section.group(2), "A", section.group(1))


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
