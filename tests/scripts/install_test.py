"""scripts/install.sh in a temporary home: it installs the program, without its debugging
sections, where the installed copy lives, with a desktop entry and the icon at each size, updates
them when run again, and removes them again with --uninstall without touching the library or the
log, which it names.

Usage: install_test.py <build folder>
"""

import os
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
BUILD = ""

# Holds the file named first in the way named second until its standard input closes.
HOLDER = r"""
import fcntl, mmap, os, sys
path, way = sys.argv[1], sys.argv[2]
fd = os.open(path, os.O_RDWR)
if way == "posix":
    fcntl.lockf(fd, fcntl.LOCK_EX)
elif way == "flock":
    fcntl.flock(fd, fcntl.LOCK_SH)
elif way == "mapped":
    mapped = mmap.mmap(fd, 1)
    os.close(fd)
print("holding", flush=True)
sys.stdin.read()
"""


ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)


def debug_sections(path):
    """The names of the file's ELF sections that hold debugging information."""
    listed = subprocess.run(["readelf", "--sections", "--wide", path], capture_output=True, text=True, check=True)
    return [word for line in listed.stdout.splitlines() for word in line.split() if word.startswith(".debug_")]


class InstallTest(unittest.TestCase):
    def setUp(self):
        self.home = tempfile.mkdtemp(prefix="qs-install-")
        self.addCleanup(shutil.rmtree, self.home, ignore_errors=True)

    def install(self, *args, data=None):
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": self.home, "QS_BUILD_DIR": BUILD}
        if data is not None:
            env["XDG_DATA_HOME"] = data
        done = subprocess.run(["bash", os.path.join(ROOT, "scripts", "install.sh"), *args], env=env,
                              capture_output=True, text=True, timeout=600)
        self.assertEqual(done.returncode, 0, done.stderr)
        return done.stdout

    def run_installed(self, program, *args):
        """The installed program run with the arguments, without a display."""
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": self.home,
               "XDG_DATA_HOME": os.path.join(self.home, "data"), "XDG_RUNTIME_DIR": self.runtime}
        return subprocess.run([program, *args], env=env, capture_output=True, text=True, timeout=60)

    def test_installs_updates_and_uninstalls_without_touching_the_library(self):
        data = os.path.join(self.home, "data")
        program = os.path.join(data, "quillstacks", "quillstacks")
        entry = os.path.join(data, "applications", "quillstacks.desktop")
        icons = [os.path.join(data, "icons", "hicolor", f"{n}x{n}", "apps", "quillstacks.png") for n in ICON_SIZES]
        built = os.path.join(BUILD, "src", "main", "quillstacks")

        self.assertEqual(self.install(data=data),
                         f"quillstacks is installed in {program} and in the desktop's menu.\n")
        self.assertEqual(os.stat(program).st_mode & 0o777, 0o755)
        # The build keeps its debugging information; the installed copy has none, and is the
        # smaller for it.
        self.assertNotEqual(debug_sections(built), [])
        self.assertEqual(debug_sections(program), [])
        self.assertLess(os.path.getsize(program), os.path.getsize(built))
        with open(program, "rb") as installed:
            first_install = installed.read()
        # The installed copy runs: its command line makes a library of an empty file, and a
        # desktop start loads the desktop module it carries, which then finds no display.
        self.runtime = os.path.join(self.home, "runtime")
        os.mkdir(self.runtime, 0o700)
        new_library = os.path.join(self.home, "new.sqlite3")
        open(new_library, "w", encoding="utf-8").close()
        done = self.run_installed(program, "cli", "--library", new_library, "list")
        self.assertEqual((done.returncode, done.stdout, done.stderr), (0, '{"prompts":[]}\n', ""))
        done = self.run_installed(program)
        self.assertEqual(done.returncode, 101, done.stderr)
        self.assertTrue(done.stderr.startswith("could not build quillstacks: "), done.stderr)
        with open(entry, encoding="utf-8") as text:
            lines = text.read().splitlines()
        self.assertEqual(lines[0], "[Desktop Entry]")
        self.assertIn(f'Exec="{program}"', lines)
        self.assertIn("Icon=quillstacks", lines)
        self.assertIn("Name=quillstacks", lines)
        for size, icon in zip(ICON_SIZES, icons):
            with open(icon, "rb") as png:
                header = png.read(24)
            self.assertEqual(header[:8], b"\x89PNG\r\n\x1a\n", icon)
            self.assertEqual(struct.unpack(">II", header[16:24]), (size, size), icon)
            self.assertEqual(os.stat(icon).st_mode & 0o777, 0o644, icon)

        library = os.path.join(data, "quillstack", "library.sqlite3")
        os.makedirs(os.path.dirname(library))
        with open(library, "w", encoding="utf-8") as kept:
            kept.write("the user's library")
        with open(program, "w", encoding="utf-8") as stale:
            stale.write("an older program")
        # What a killed run left is taken over.
        with open(os.path.join(os.path.dirname(program), ".quillstacks.install"), "w", encoding="utf-8") as killed:
            killed.write("half a program")
        self.install(data=data)
        with open(program, "rb") as installed:
            self.assertEqual(installed.read(), first_install)
        self.assertEqual(sorted(os.listdir(os.path.dirname(program))), ["quillstacks"])

        # Uninstalling takes what a killed run or an update left beside the program with it.
        for leftover in (".quillstacks.install", ".quillstacks.update-Ab12Cd"):
            with open(os.path.join(os.path.dirname(program), leftover), "w", encoding="utf-8") as left:
                left.write("left behind")
        log = os.path.join(data, "local.quillstack", "logs", "updater.jsonl")
        os.makedirs(os.path.dirname(log))
        with open(log, "w", encoding="utf-8") as kept:
            kept.write("the log\n")
        self.assertEqual(self.install("--uninstall", data=data),
                         f"quillstacks is uninstalled; your library in {data}/quillstack and its log in "
                         f"{data}/local.quillstack/logs stay.\n")
        for removed in (program, os.path.dirname(program), entry, *icons):
            self.assertFalse(os.path.exists(removed), removed)
        for kept_file, text in ((library, "the user's library"), (log, "the log\n")):
            with open(kept_file, encoding="utf-8") as kept:
                self.assertEqual(kept.read(), text)

    def test_uninstalling_names_what_stays(self):
        data = os.path.join(self.home, "data")
        library = os.path.join(data, "quillstack", "library.sqlite3")
        testing_library = os.path.join(data, "quillstack", "library.testing.sqlite3")
        log = os.path.join(data, "local.quillstack", "logs", "updater.jsonl")
        both = (f"quillstacks is uninstalled; your library in {data}/quillstack and its log in "
                f"{data}/local.quillstack/logs stay.\n")
        # Files, and folders (a name ending in "/"), there before --uninstall; what it says.
        cases = [
            ((), "quillstacks is uninstalled.\n"),
            ((library,), f"quillstacks is uninstalled; your library in {data}/quillstack stays.\n"),
            ((log,), f"quillstacks is uninstalled; its log in {data}/local.quillstack/logs stays.\n"),
            ((library, log), both),
            # A testing copy's library is not the installed program's; a folder is no file.
            ((testing_library, library + "/", log + "/"), "quillstacks is uninstalled.\n"),
        ]
        for present, message in cases:
            shutil.rmtree(data, ignore_errors=True)
            for path in present:
                os.makedirs(path if path.endswith("/") else os.path.dirname(path), exist_ok=True)
                if not path.endswith("/"):
                    open(path, "w", encoding="utf-8").close()
            self.assertEqual(self.install("--uninstall", data=data), message, present)

    def test_uninstalling_removes_exactly_the_programs_leftovers_and_none_in_use(self):
        data = os.path.join(self.home, "data")
        self.install(data=data)
        folder = os.path.join(data, "quillstacks")
        users = [".quillstacks.update-my-fix", ".quillstacks.update-a.b-c_", ".quillstacks.update-Ab12C",
                 ".quillstacks.update-Ab12Cd7", "quillstacks.update-Ab12Cd", ".other.update-Ab12Cd", "notes.txt"]
        ours = [".quillstacks.update-Ab12Cd", ".quillstacks.update-000000", ".quillstacks.install"]
        held = {".quillstacks.update-Open00": "", ".quillstacks.update-Posix0": "posix",
                ".quillstacks.update-Flock0": "flock", ".quillstacks.update-Mapped": "mapped"}
        for name in users + ours + list(held):
            with open(os.path.join(folder, name), "w", encoding="utf-8") as out:
                out.write("bytes")
        os.mkdir(os.path.join(folder, ".quillstacks.update-Folder"))
        os.symlink("quillstacks", os.path.join(folder, ".quillstacks.update-Linked"))
        # Other processes hold some: open, under a POSIX or a flock lock, or mapped with no
        # descriptor left, as a program running from it.
        holders = [subprocess.Popen([sys.executable, "-c", HOLDER, os.path.join(folder, name), way],
                                    stdin=subprocess.PIPE, stdout=subprocess.PIPE) for name, way in held.items()]
        for holder in holders:
            self.assertEqual(holder.stdout.readline(), b"holding\n")
        try:
            self.install("--uninstall", data=data)
            self.assertEqual(sorted(os.listdir(folder)),
                             sorted(users + list(held) + [".quillstacks.update-Folder", ".quillstacks.update-Linked"]))
        finally:
            for holder in holders:
                holder.communicate(b"")
        self.install("--uninstall", data=data)
        self.assertEqual(sorted(os.listdir(folder)),
                         sorted(users + [".quillstacks.update-Folder", ".quillstacks.update-Linked"]))

    def test_a_program_installed_through_a_link_is_updated_beside_the_links_target(self):
        data = os.path.join(self.home, "data")
        releases = os.path.join(self.home, "releases")
        os.makedirs(os.path.join(data, "quillstacks"))
        os.makedirs(releases)
        target = os.path.join(releases, "qs-1.14")
        shutil.copy(os.path.join(BUILD, "src", "main", "quillstacks"), target)
        os.symlink(target, os.path.join(data, "quillstacks", "quillstacks"))
        for name in (".qs-1.14.update-Ab12Cd", ".qs-1.14.update-my-fix"):
            with open(os.path.join(releases, name), "w", encoding="utf-8") as out:
                out.write("bytes")
        self.install("--uninstall", data=data)
        self.assertFalse(os.path.exists(os.path.join(data, "quillstacks")))
        self.assertEqual(sorted(os.listdir(releases)), [".qs-1.14.update-my-fix", "qs-1.14"])

    def test_a_data_folder_that_is_no_absolute_path_means_the_home_one(self):
        self.install(data="relative/data")
        self.assertTrue(os.path.isfile(os.path.join(self.home, ".local", "share", "quillstacks", "quillstacks")))
        self.assertFalse(os.path.exists(os.path.join(self.home, "relative")))


if __name__ == "__main__":
    BUILD = sys.argv.pop(1)
    unittest.main()
