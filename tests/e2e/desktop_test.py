"""The desktop program end to end: its start, the library it chooses, the page's commands, the
change watcher, the Double-Control shortcut, closing the panel, a second start and quitting.

Needs QS_PROGRAM (the program built with WebDriver automation), QS_CLOSE_REQUEST (the tool that
asks a window to close), QS_SHIPPED_PROGRAM (the program as shipped), QS_WITHOUT_MEMORY_FILES
(the tool that runs a program where memory files are refused) and QS_MAP_WATCHER (the tool that
tells windows being mapped).
"""

import fcntl
import json
import os
import re
import shutil
import signal
import socket
import sqlite3
import stat
import subprocess
import threading
import time
import unittest

from display_proxy import DisplayProxy
from harness import BRIDGE_CALL, STEP_TIMEOUT, Desktop, process_state, wait_for
from page import RECORD_EVENTS, Page, cli

PROGRAM = os.environ.get("QS_PROGRAM", "")
CLOSE_REQUEST = os.environ.get("QS_CLOSE_REQUEST", "")
SHIPPED_PROGRAM = os.environ.get("QS_SHIPPED_PROGRAM", "")
WITHOUT_MEMORY_FILES = os.environ.get("QS_WITHOUT_MEMORY_FILES", "")
MAP_WATCHER = os.environ.get("QS_MAP_WATCHER", "")

# What a relaunch tells the process it starts: the pid of the process that it follows.
RELAUNCHED_FROM = "QUILLSTACKS_RELAUNCHED_FROM"
# The number of poll(2) on x86-64, as /proc/<pid>/syscall shows it.
POLL = "7"

# Run as another user (by /usr/bin/python3, which that user can run): sends a well-formed
# hand-over to the socket and says whether it was taken.
FOREIGN_SENDER = r"""
import socket, sys
with socket.socket(socket.AF_UNIX) as s:
    s.connect(sys.argv[1])
    payload = b"/\0/usr/bin/quillstacks\0"
    try:
        s.sendall(len(payload).to_bytes(4, "big") + payload)
        print("taken" if s.recv(1) == b"\1" else "refused")
    except OSError:
        print("refused")
"""

# Run as another user: holds the lock of an instance and listens on its socket, in that user's
# folder, until its standard input closes.
FOREIGN_INSTANCE = r"""
import fcntl, os, socket, sys
folder = sys.argv[1]
lock = open(os.path.join(folder, "local.quillstack.lock"), "w")
fcntl.flock(lock, fcntl.LOCK_EX)
listener = socket.socket(socket.AF_UNIX)
listener.bind(os.path.join(folder, "local.quillstack.socket"))
listener.listen()
print("listening", flush=True)
sys.stdin.read()
"""
AS_NOBODY = ["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", "/usr/bin/python3", "-c"]


# "(program:pid): Gdk-CRITICAL **: ..." or "** (program:pid): WARNING **: ..."
GLIB_LOG_LINE = re.compile(r"(\*\* )?\([^():]+:\d+\): ")


def query(path, sql):
    with sqlite3.connect(path) as connection:
        return connection.execute(sql).fetchall()


def log_path(desktop):
    return os.path.join(desktop.folder("data"), "local.quillstack", "logs", "updater.jsonl")


def log_records(desktop):
    with open(log_path(desktop), encoding="utf-8") as log:
        return [json.loads(line) for line in log]


def app_events(desktop):
    """The events of the program's own starts and exits, without the update flow's."""
    return [r["event"] for r in log_records(desktop) if r["event"].startswith("app.")]


class DesktopCase(unittest.TestCase):
    def setUp(self):
        self.desktop = self.enterContext(Desktop())
        self.data = self.desktop.folder("data")
        self.testing_library = os.path.join(self.data, "quillstack", "library.testing.sqlite3")
        self.installed_library = os.path.join(self.data, "quillstack", "library.sqlite3")

    def env_without_display(self):
        return {key: value for key, value in self.desktop.env.items() if key != "DISPLAY"}

    def start(self, program=PROGRAM, env=None):
        program = self.desktop.start_program([program], env)
        program.webdriver()
        self.wait_for_library(program)
        return program

    def start_without_library(self):
        """A start whose library cannot be opened: the page shows its start-up screen."""
        program = self.desktop.start_program([PROGRAM])
        program.webdriver()
        return program

    def wait_for_library(self, program):
        wait_for(lambda: program.driver.execute("return !!document.querySelector('.workspace')"),
                 what="the page showing the library")

    def answer(self, program, command, args=None):
        result = program.call(command, args)
        self.assertTrue(result["ok"], result)
        return json.loads(result["answer"])

    def error(self, program, command, args=None):
        result = program.call(command, args)
        self.assertFalse(result["ok"], result)
        return result["error"]

    def own_lines(self, program):
        """What the program wrote to standard error, without the log messages of GLib's libraries."""
        return [line for line in program.stderr_lines if line and not GLIB_LOG_LINE.match(line)]

    def quit(self, program):
        program.send("quit_app")
        return program.wait()

    def unwritten_events(self, program, count=2):
        """The events of the `count` records that the program's exit kept on standard error,
        checked to be the program's own, once each is there whole."""
        lead = "Updater diagnostics: Not written to the log before the exit: "

        def kept():
            records = [json.loads(line[len(lead):]) for line in program.stderr_lines if line.startswith(lead)]
            return records if len(records) >= count else None
        records = wait_for(kept, what="the records kept on standard error")
        self.assertEqual(len(records), count, program.stderr_lines)
        for record in records:
            self.assertEqual(list(record), ["timestamp_ms", "pid", "event", "detail"])
            self.assertEqual(record["pid"], program.process.pid)
        return [record["event"] for record in records]

    def install_program(self):
        """A copy of the program where the installed program lives."""
        folder = os.path.join(self.data, "quillstacks")
        os.makedirs(folder)
        installed = os.path.join(folder, "quillstacks")
        shutil.copy2(PROGRAM, installed)
        return installed


class StartTest(DesktopCase):
    def test_the_panel_window(self):
        program = self.desktop.start_program([PROGRAM])
        window = program.window_id()
        geometry = self.desktop.x11("xwininfo", "-id", window)
        self.assertIn("Width: 420\n", geometry)
        self.assertIn("Height: 800\n", geometry)
        properties = self.desktop.x11("xprop", "-id", window)
        self.assertIn('_NET_WM_NAME(UTF8_STRING) = "quillstacks"', properties)
        self.assertIn("program specified minimum size: 320 by 460", properties)
        state = next(line for line in properties.splitlines() if line.startswith("_NET_WM_STATE(ATOM)"))
        self.assertIn("_NET_WM_STATE_ABOVE", state)
        self.assertIn("_NET_WM_STATE_SKIP_TASKBAR", state)
        # Motif hints: the decorations flag set, and no decorations.
        motif = next(line for line in properties.splitlines() if line.startswith("_MOTIF_WM_HINTS"))
        flags, _functions, decorations = [int(v, 16) for v in motif.split("=")[1].split(",")[:3]]
        self.assertTrue(flags & 0x2)
        self.assertEqual(decorations, 0)

    def test_a_data_folder_with_a_long_path_holds_the_libraries(self):
        # Past the 512 bytes of SQLite's own file names.
        data = self.desktop.folder("data")
        while len(data) < 600:
            data = os.path.join(data, "d" * 100)
        installed = os.path.join(data, "quillstack", "library.sqlite3")
        os.makedirs(os.path.dirname(installed), mode=0o700)
        open(installed, "w").close()  # a new library from an empty file
        cli(PROGRAM, installed, "bank-create", "Work", env=self.desktop.env)
        program = self.start(env={"XDG_DATA_HOME": data})
        # The testing library is the installed one's copy.
        self.assertEqual([bank["name"] for bank in self.answer(program, "load_library")["banks"]],
                         ["Personal", "Work"])
        self.answer(program, "change_library", {"change": {"type": "createBank", "name": "Home"}})
        testing = os.path.join(data, "quillstack", "library.testing.sqlite3")
        self.assertEqual([bank["name"] for bank in cli(PROGRAM, testing, "overview", env=self.desktop.env)["banks"]],
                         ["Home", "Personal", "Work"])

    def test_a_copy_that_is_not_installed_works_on_the_testing_library(self):
        self.addCleanup(os.umask, os.umask(0o022))
        program = self.start()
        info = self.answer(program, "runtime_info", {"ignored": 1})
        self.assertEqual(info, {
            "testLibrary": True,
            "macOS": False,
            "updaterLogPath": log_path(self.desktop),
            "appVersion": "1.14.0",
        })
        self.assertTrue(os.path.isfile(self.testing_library))
        self.assertFalse(os.path.exists(self.installed_library))
        # What the program made is its user's alone, whatever the umask.
        app_folder = os.path.join(self.data, "local.quillstack")
        modes = {path: stat.S_IMODE(os.stat(path).st_mode) for path in [
            os.path.dirname(self.testing_library), self.testing_library,
            app_folder, os.path.join(app_folder, "logs"), log_path(self.desktop)]}
        self.assertEqual(modes, {path: 0o700 if os.path.isdir(path) else 0o600 for path in modes})
        # The web view keeps no data folder of its own.
        self.assertEqual(os.listdir(app_folder), ["logs"])
        started = log_records(self.desktop)
        self.assertEqual([(r["event"], r["detail"], r["pid"]) for r in started],
                         [("app.started", "version=1.14.0 platform=linux", program.process.pid)])

    def test_the_installed_copy_uses_the_library_and_seeds_the_testing_copy_once(self):
        installed = self.install_program()
        program = self.start(installed)
        self.assertFalse(self.answer(program, "runtime_info")["testLibrary"])
        self.answer(program, "change_library", {"change": {"type": "createBank", "name": "Installed"}})
        self.assertEqual(self.quit(program), 0)
        self.assertFalse(os.path.exists(self.testing_library))

        testing = self.start()
        self.assertTrue(self.answer(testing, "runtime_info")["testLibrary"])
        banks = sorted(bank["name"] for bank in self.answer(testing, "load_library")["banks"])
        self.assertEqual(banks, ["Installed", "Personal"])
        self.answer(testing, "change_library", {"change": {"type": "createBank", "name": "Testing only"}})
        self.assertEqual(self.quit(testing), 0)

        query(self.installed_library, "INSERT INTO banks (name) VALUES ('Later')")
        again = self.start()
        banks = sorted(bank["name"] for bank in self.answer(again, "load_library")["banks"])
        self.assertEqual(banks, ["Installed", "Personal", "Testing only"])

    def test_a_failed_seeding_copy_ends_the_start_with_status_101(self):
        os.makedirs(os.path.dirname(self.installed_library))
        with open(self.installed_library, "w") as garbage:
            garbage.write("this is not a database, only some text")
        program = self.desktop.start_program([PROGRAM])
        self.assertEqual(program.wait(timeout=60), 101)
        wait_for(lambda: "file is not a database" in program.stderr_lines, what="the copy's error")
        self.assertFalse(os.path.exists(self.testing_library))

    def test_without_a_display_the_build_fails_with_status_101(self):
        env = self.env_without_display()
        done = subprocess.run([PROGRAM], env=env, capture_output=True, text=True, timeout=STEP_TIMEOUT)
        self.assertEqual(done.returncode, 101)
        self.assertTrue(done.stderr.startswith("could not build quillstacks: "), done.stderr)

    def test_the_command_line_runs_beside_the_desktop(self):
        program = self.start()
        done = subprocess.run([PROGRAM, "cli", "--library", self.testing_library, "overview"],
                              env=self.desktop.env, capture_output=True, text=True, timeout=STEP_TIMEOUT)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertIn('"banks":[', done.stdout)
        self.assertIsNone(program.process.poll())


class CommandsTest(DesktopCase):
    def test_a_change_from_the_page_is_stored(self):
        program = self.start()
        result = self.answer(program, "change_library", {"change": {"type": "createBank", "name": "  Work "}})
        self.assertEqual([bank["name"] for bank in result["library"]["banks"]], ["Personal", "Work"])
        self.assertEqual(result["library"]["preferences"]["bankId"], result["library"]["banks"][1]["id"])
        self.assertIsNone(result["promptId"])
        self.assertEqual(query(self.testing_library, "SELECT name FROM banks ORDER BY id"), [("Personal",), ("Work",)])

    def test_failures_reach_the_page_as_plain_texts(self):
        program = self.start()
        self.assertEqual(self.error(program, "change_library", {"change": {"type": "createBank", "name": "personal"}}),
                         "A bank with that name already exists.")
        self.assertEqual(self.error(program, "change_library", {"change": {"type": "createBank", "name": " "}}),
                         "Enter a name.")
        self.assertEqual(self.error(program, "change_library", {"change": {"type": "paintBank"}})[:66],
                         "invalid args `change` for command `change_library`: unknown varian")
        self.assertEqual(self.error(program, "compose_draft", {"text": "", "chosen": []}),
                         "invalid args `blocks` for command `compose_draft`: command compose_draft missing required "
                         "key blocks")
        self.assertEqual(self.error(program, "Load_library"), "Command `Load_library` not found.")
        self.assertEqual(self.error(program, "load_library "), "Command `load_library ` not found.")
        self.assertEqual(self.error(program, "compose_draft", {"text": "", "blocks": [], "chosen": [1.5]}),
                         "Invalid argument `chosen` of command `compose_draft`: every element must be a signed "
                         "64-bit integer, a fraction was given.")
        self.assertEqual(query(self.testing_library, "SELECT count(*) FROM banks"), [(1,)])

    def test_the_short_commands(self):
        program = self.start()
        self.assertIsNone(self.answer(program, "set_drag_region", {"width": 300, "height": 48}))
        self.assertEqual(self.error(program, "set_drag_region", {"width": "300", "height": 48}),
                         "Invalid argument `width` of command `set_drag_region`: a number was expected, a string was "
                         "given.")
        self.assertIsNone(self.answer(program, "updater_trace", {"event": "check.started"}))
        self.assertIsNone(self.answer(program, "updater_trace", {"event": "check.failed", "detail": "a \"b\"\n"}))
        self.assertEqual(self.error(program, "updater_trace", {"event": "check.failed", "detail": 5}),
                         "Invalid argument `detail` of command `updater_trace`: a string or null was expected, an "
                         "integer was given.")
        self.assertEqual([(r["event"], r["detail"]) for r in log_records(self.desktop)][1:],
                         [("check.started", None), ("check.failed", "a \"b\"\n")])

        self.assertTrue(self.error(program, "install_agent_skill").startswith(
            "No agent skill folders found. Looked for .agents/skills, .claude/skills, .codex/skills, "
            ".omp/agent/skills under "))
        skills = os.path.join(self.desktop.folder("home"), ".codex", "skills")
        os.makedirs(skills)
        target = os.path.join(skills, "quillstacks-testing", "SKILL.md")
        self.assertEqual(self.answer(program, "install_agent_skill"), [target])
        with open(target, encoding="utf-8") as skill:
            self.assertIn(f"'{PROGRAM}' cli --library '{self.testing_library}'", skill.read())

    def test_skill_files_that_are_no_plain_files_hold_nothing_up(self):
        home = self.desktop.folder("home")
        targets = [os.path.join(home, folder, "quillstacks-testing", "SKILL.md")
                   for folder in (".agents/skills", ".claude/skills", ".codex/skills", ".omp/agent/skills")]
        for target in targets:
            os.makedirs(os.path.dirname(target))
        fifo, endless, linked, plain = targets
        os.mkfifo(fifo, 0o600)
        os.symlink("/dev/zero", endless)
        elsewhere = os.path.join(home, "kept-elsewhere.md")
        for path in (elsewhere, plain):
            with open(path, "w", encoding="utf-8") as old:
                old.write("an old text\n")
        os.symlink(elsewhere, linked)

        # The start's refresh waits on nothing and reads no more than a file's worth.
        program = self.start()
        self.assertFalse(self.answer(program, "runtime_info")["macOS"])
        with open(f"/proc/{program.process.pid}/status", encoding="utf-8") as status:
            peak_kib = next(int(line.split()[1]) for line in status if line.startswith("VmHWM:"))
        self.assertLess(peak_kib, 1024 * 1024)
        for path in (elsewhere, plain):
            with open(path, encoding="utf-8") as skill:
                self.assertIn("name: quillstacks-testing\n", skill.read())
        self.assertTrue(stat.S_ISFIFO(os.stat(fifo).st_mode))
        self.assertEqual(os.readlink(endless), "/dev/zero")
        # Each file left alone is named, with why.
        left = [line for line in self.own_lines(program) if line.startswith("Agent skill refresh: ")]
        self.assertEqual(left, [f"Agent skill refresh: Left {fifo} as it is: Not a regular file",
                                f"Agent skill refresh: Left {endless} as it is: Not a regular file"])

        # The install stops at the first file it may not write, and the page goes on meanwhile.
        answers = program.driver.execute_async(
            BRIDGE_CALL + "const done = arguments[0];"
            "const answer = name => bridgeCall(name).then(text => JSON.parse(text), failure => String(failure));"
            "Promise.all([answer('install_agent_skill'), answer('runtime_info')]).then(done);")
        self.assertEqual(answers[0], f"Could not write {fifo}: Not a regular file")
        self.assertFalse(answers[1]["macOS"])
        os.remove(fifo)
        self.assertEqual(self.error(program, "install_agent_skill"), f"Could not write {endless}: Not a regular file")
        os.remove(endless)
        self.assertEqual(self.answer(program, "install_agent_skill"), targets)
        self.assertEqual(os.readlink(linked), elsewhere)
        for path in (fifo, endless, elsewhere, plain):
            with open(path, encoding="utf-8") as skill:
                self.assertIn("name: quillstacks-testing\n", skill.read())

    def full_file_system(self, folder):
        """A small file system of its own at `folder`, filled up: skipped where this machine allows
        no mount, and unmounted at the end of the test whatever happens."""
        os.makedirs(folder)
        mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=64k,mode=0700", "tmpfs", folder],
                                 capture_output=True, text=True)
        if mounted.returncode != 0:
            self.skipTest(f"no tmpfs can be mounted here: {mounted.stderr.strip()}")
        self.addCleanup(subprocess.run, ["umount", "--lazy", folder], check=True)
        return folder

    def fill(self, folder):
        """A file that takes every block left in the folder's file system."""
        filler = os.path.join(folder, "filler")
        taken = os.open(filler, os.O_WRONLY | os.O_CREAT | os.O_CLOEXEC, 0o600)
        try:
            while True:
                os.write(taken, b"x" * 4096)
        except OSError as error:
            self.assertEqual(error.errno, 28)
        finally:
            os.close(taken)
        return filler

    def test_a_full_disk_leaves_the_earlier_skill_file_whole(self):
        skill = self.full_file_system(os.path.join(self.desktop.folder("home"), ".claude", "skills",
                                                   "quillstacks-testing"))
        target = os.path.join(skill, "SKILL.md")
        earlier = "an earlier text, whole\n" * 200
        with open(target, "w", encoding="utf-8") as old:
            old.write(earlier)
        filler = self.fill(skill)

        program = self.start()
        no_space = f"Could not write {target}: No space left on device (os error 28)"
        wait_for(lambda: f"Agent skill refresh: {no_space}" in program.stderr_lines, what="the refresh's failure")
        self.assertEqual(self.error(program, "install_agent_skill"), no_space)
        with open(target, encoding="utf-8") as kept:
            self.assertEqual(kept.read(), earlier)
        self.assertEqual(sorted(os.listdir(skill)), ["SKILL.md", "filler"])

        os.remove(filler)
        self.assertEqual(self.answer(program, "install_agent_skill"), [target])
        with open(target, encoding="utf-8") as written:
            self.assertIn("name: quillstacks-testing\n", written.read())
        self.assertEqual(sorted(os.listdir(skill)), ["SKILL.md"])

    def test_the_agent_skill_names_the_program_started_even_after_it_was_replaced(self):
        folder = os.path.join(self.desktop.root, "build")
        os.makedirs(folder)
        started = os.path.join(folder, "quillstacks")
        shutil.copy2(PROGRAM, started)
        program = self.start(started)
        # A rebuild or an update renames a new file over the program.
        shutil.copy2(PROGRAM, started + ".new")
        os.replace(started + ".new", started)
        skills = os.path.join(self.desktop.folder("home"), ".agents", "skills")
        os.makedirs(skills)
        target = os.path.join(skills, "quillstacks-testing", "SKILL.md")
        self.assertEqual(self.answer(program, "install_agent_skill"), [target])
        with open(target, encoding="utf-8") as skill:
            self.assertIn(f"'{started}' cli --library '{self.testing_library}'", skill.read())

    def test_composing_drafts_sent_at_once(self):
        program = self.start()
        block = {"key": "tone", "mode": "many", "options": [{"id": 7, "text": "calm"}, {"id": 8, "text": "brief"}]}
        answers = program.driver.execute_async(
            BRIDGE_CALL + "const [block, done] = arguments;"
            "const compose = n => bridgeCall('compose_draft', {text: `Be {{tone}} ${n}.`, blocks: [block], chosen: [7, 8]});"
            "Promise.all([compose(0), compose(1), compose(2)]).then(done, e => done(String(e)));", block)
        self.assertEqual([json.loads(a) for a in answers], ["Be calm brief 0.", "Be calm brief 1.", "Be calm brief 2."])
        self.assertEqual(self.answer(program, "compose_draft", {"text": "Hi {{name}}!", "blocks": [], "chosen": []}),
                         "Hi!")


class WatcherTest(DesktopCase):
    def events(self, program):
        return program.driver.execute("return window.__recordedEvents")

    def start_with_steps(self):
        """The program, held at each step of its library work whose FIFO the test makes in
        `self.steps`."""
        self.steps = self.desktop.folder("steps")
        os.makedirs(self.steps)
        return self.start(env={"QS_TEST_LIBRARY_STEPS": self.steps})

    def step_fifo(self, step):
        fifo = os.path.join(self.steps, step)
        os.mkfifo(fifo)
        return fifo

    def held_at(self, fifo, what):
        """Waits until the program holds at the FIFO's step; the FIFO opened for writing, whose
        close lets the program go on."""
        def reached():
            try:
                return os.open(fifo, os.O_WRONLY | os.O_NONBLOCK)
            except OSError:
                return None
        return wait_for(reached, what=what)

    def events_after_readings(self, program, readings):
        """The page's events once the watcher has taken that many more readings: it has begun the
        one after them, and the page's call made then is answered after anything they raised."""
        for _ in range(readings + 1):
            fifo = self.step_fifo("watcher-reading")
            os.close(self.held_at(fifo, "the watcher's next reading"))
            wait_for(lambda: not os.path.exists(fifo), what="the watcher going on")
        self.answer(program, "runtime_info")
        return self.events(program)

    def test_a_commit_of_another_process_reaches_the_page_once(self):
        program = self.start_with_steps()
        program.driver.execute(RECORD_EVENTS)
        # The page's own change moves nothing: the watcher reads through the same connection.
        self.answer(program, "change_library", {"change": {"type": "createBank", "name": "Mine"}})
        self.assertEqual(self.events_after_readings(program, 1), [])
        done = subprocess.run([PROGRAM, "cli", "--library", self.testing_library, "bank-create", "Theirs"],
                              env=self.desktop.env, capture_output=True, text=True, timeout=STEP_TIMEOUT)
        self.assertEqual(done.returncode, 0, done.stderr)
        wait_for(lambda: self.events(program), what="library-changed")
        self.assertEqual(self.events_after_readings(program, 2), [["library-changed", None]])

        # The page reloads on the event and shows what the other process stored.
        query(self.testing_library, "UPDATE preferences SET theme = 'dark'")
        wait_for(lambda: program.driver.execute("return !!document.querySelector('.app.theme-dark')"),
                 what="the page showing the dark theme")

    def alerts(self, program):
        """The texts of the page's error bars."""
        return program.driver.execute("return [...document.querySelectorAll('[role=alert]')].map(e => e.textContent)")

    def banks_shown(self, program):
        """The banks that the page's bank filter offers."""
        return program.driver.execute(
            "return [...document.querySelectorAll('[role=listbox][aria-label=\"Bank filter\"] .select-option-label')]"
            ".map(label => label.textContent)")

    def test_a_library_renamed_over_the_open_one_is_read_afresh(self):
        program = self.start()
        program.driver.execute(RECORD_EVENTS)
        # A backup restored, or a sync tool renaming its new copy over the library.
        backup = os.path.join(os.path.dirname(self.testing_library), "backup.sqlite3")
        shutil.copy2(self.testing_library, backup)
        query(backup, "INSERT INTO banks (name) VALUES ('Restored')")
        os.replace(backup, self.testing_library)
        wait_for(lambda: self.events(program), what="library-changed")
        self.assertEqual(self.events(program), [["library-changed", None]])
        wait_for(lambda: self.banks_shown(program) == ["All banks", "Personal", "Restored"], what="the restored banks")
        result = self.answer(program, "change_library", {"change": {"type": "createBank", "name": "After"}})
        self.assertEqual([bank["name"] for bank in result["library"]["banks"]], ["After", "Personal", "Restored"])
        self.assertEqual(query(self.testing_library, "SELECT name FROM banks ORDER BY id"),
                         [("Personal",), ("Restored",), ("After",)])

    def test_a_library_gone_from_its_path_is_not_made_again_and_one_put_back_is_shown(self):
        program = self.start()
        page = Page(program)
        # The user moves the library away (or a sync tool, a cleanup removes it).
        moved = os.path.join(self.data, "moved.sqlite3")
        os.rename(self.testing_library, moved)
        gone = (f"The library file is gone: {self.testing_library}. Put it back, or restart quillstacks to make a "
                "new one.")
        wait_for(lambda: self.alerts(program) == [gone], what="the page saying the library is gone")
        self.assertEqual(self.error(program, "change_library", {"change": {"type": "createBank", "name": "Lost"}}),
                         gone)
        self.assertEqual(self.error(program, "load_library"), gone)
        self.assertFalse(os.path.exists(self.testing_library))

        # Put back, it is what the page shows, and an edit on the page is stored there.
        os.rename(moved, self.testing_library)
        wait_for(lambda: self.alerts(program) == [], what="the error gone")
        page.click("button", "Application menu")
        page.click("button", "New bank…")
        page.fill("textbox", "Name", "Back", within="dialog")
        page.click("button", "Save name")
        page.wait_gone("dialog", "New bank")
        self.assertEqual(page.find_all("alert"), [])
        overview = cli(PROGRAM, self.testing_library, "overview", env=self.desktop.env)
        self.assertEqual([bank["name"] for bank in overview["banks"]], ["Back", "Personal"])

    def at_step(self, program, step, during, change):
        """Sends the change from the page and runs `during` when its library work reaches the step;
        answers the bridge's answer."""
        fifo = self.step_fifo(step)
        answered = {}
        sender = threading.Thread(target=lambda: answered.update(program.call("change_library", {"change": change})))
        sender.start()
        held = self.held_at(fifo, f"the change at {step}")
        during()
        os.close(held)
        sender.join(STEP_TIMEOUT)
        return answered

    def test_a_change_lands_once_in_the_file_it_was_meant_for(self):
        program = self.start_with_steps()
        program.driver.execute(RECORD_EVENTS)
        folder = os.path.dirname(self.testing_library)
        other = os.path.join(folder, "other.sqlite3")
        shutil.copy2(self.testing_library, other)
        query(other, "INSERT INTO banks (name) VALUES ('Other')")
        kept = os.path.join(folder, "kept.sqlite3")

        # Another library moved over the path just before the change's write transaction: it is
        # applied nowhere, and the page is told and shows the file at the path.
        def move_other_over():
            os.link(self.testing_library, kept)
            os.replace(other, self.testing_library)
        answered = self.at_step(program, "before-transaction", move_other_over, {"type": "createBank", "name": "Edit"})
        self.assertEqual(answered, {"ok": False, "error": "The library file was replaced or moved while quillstacks was "
                                    "open. The panel now shows the file at its path; make the change again."})
        wait_for(lambda: self.events(program), what="library-changed")
        wait_for(lambda: self.banks_shown(program) == ["All banks", "Other", "Personal"], what="the other library")
        self.assertEqual(query(kept, "SELECT name FROM banks ORDER BY id"), [("Personal",)])
        self.assertEqual(query(self.testing_library, "SELECT name FROM banks ORDER BY id"),
                         [("Personal",), ("Other",)])

        # The library moved away just before the change commits: it is saved, once, into the file
        # that was open, and then the page learns that the path has no library.
        moved = os.path.join(folder, "moved.sqlite3")
        answered = self.at_step(program, "before-commit", lambda: os.rename(self.testing_library, moved),
                                {"type": "createBank", "name": "Edit"})
        self.assertTrue(answered["ok"], answered)
        self.assertEqual([bank["name"] for bank in json.loads(answered["answer"])["library"]["banks"]],
                         ["Edit", "Other", "Personal"])
        self.assertEqual(query(moved, "SELECT name FROM banks ORDER BY id"), [("Personal",), ("Other",), ("Edit",)])
        self.assertFalse(os.path.exists(self.testing_library))
        gone = (f"The library file is gone: {self.testing_library}. Put it back, or restart quillstacks to make a "
                "new one.")
        wait_for(lambda: self.alerts(program) == [gone], what="the page saying the library is gone")
        self.assertEqual(query(kept, "SELECT name FROM banks ORDER BY id"), [("Personal",)])

        # Put back, and then its folder moved away just before the change commits: the change's
        # journal goes with the folder, so SQLite cannot finish the commit and the change is
        # rolled back; nothing is saved anywhere.
        os.rename(moved, self.testing_library)
        wait_for(lambda: self.alerts(program) == [], what="the library put back")
        moved_folder = folder + "-moved"
        answered = self.at_step(program, "before-commit", lambda: os.rename(folder, moved_folder),
                                {"type": "createBank", "name": "Lost"})
        self.assertEqual(answered, {"ok": False, "error": "The library file was replaced or moved while quillstacks was "
                                    "open. The panel now shows the file at its path; make the change again."})
        self.assertFalse(os.path.exists(folder))
        wait_for(lambda: self.alerts(program) == [gone], what="the page saying the library is gone")
        in_moved_folder = os.path.join(moved_folder, os.path.basename(self.testing_library))
        self.assertEqual(query(in_moved_folder, "SELECT name FROM banks ORDER BY id"),
                         [("Personal",), ("Other",), ("Edit",)])

        # Its folder put back, and then the file deleted once the change has committed: it was
        # saved, once, into the file that was open (a link keeps it to look into).
        os.rename(moved_folder, folder)
        wait_for(lambda: self.alerts(program) == [], what="the folder put back")
        os.remove(kept)

        def delete():
            os.link(self.testing_library, kept)
            os.remove(self.testing_library)
        answered = self.at_step(program, "committed", delete, {"type": "createBank", "name": "Last"})
        self.assertTrue(answered["ok"], answered)
        self.assertEqual(query(kept, "SELECT name FROM banks ORDER BY id"),
                         [("Personal",), ("Other",), ("Edit",), ("Last",)])
        wait_for(lambda: self.alerts(program) == [gone], what="the page saying the library is gone")
        self.assertFalse(os.path.exists(self.testing_library))

    def test_what_is_at_the_library_path_is_named_and_left_as_it_is(self):
        os.makedirs(self.testing_library)
        program = self.start_without_library()
        folder = f"Could not open {self.testing_library}: {self.testing_library} is a folder, not a library file."
        self.assertEqual(wait_for(lambda: self.alerts(program), what="the page's error"), [folder])
        os.rmdir(self.testing_library)
        os.mkfifo(self.testing_library)
        self.assertEqual(self.error(program, "load_library"),
                         f"Could not open {self.testing_library}: {self.testing_library} is not a regular file.")
        self.assertTrue(stat.S_ISFIFO(os.lstat(self.testing_library).st_mode))
        os.remove(self.testing_library)
        os.symlink(os.path.basename(self.testing_library), self.testing_library)
        self.assertEqual(self.error(program, "load_library"),
                         f"Could not open {self.testing_library}: Too many levels of symbolic links (os error 40)")
        self.assertTrue(os.path.islink(self.testing_library))

    def test_a_path_is_named_on_one_line(self):
        data = os.path.join(self.desktop.root, "two\nlines")
        library = os.path.join(data, "quillstack", "library.testing.sqlite3")
        os.makedirs(library)
        program = self.desktop.start_program([PROGRAM], {"XDG_DATA_HOME": data})
        program.webdriver()
        shown = library.replace("\n", "\\n")
        self.assertEqual(wait_for(lambda: self.alerts(program), what="the page's error"),
                         [f"Could not open {shown}: {shown} is a folder, not a library file."])

    def test_a_name_with_no_room_for_the_journal_is_read_but_never_changed(self):
        # A file name of 252 bytes, behind the library path: SQLite names the journal after it.
        folder = os.path.dirname(self.testing_library)
        os.makedirs(folder)
        named = os.path.join(folder, "n" * 244 + ".sqlite3")
        made = os.path.join(folder, "made.sqlite3")
        open(made, "w").close()  # a new library from an empty file
        cli(PROGRAM, made, "bank-create", "Work", env=self.desktop.env)
        os.rename(made, named)
        os.symlink(named, self.testing_library)
        with open(named, "rb") as file:
            before = file.read()
        program = self.start()
        self.assertEqual([bank["name"] for bank in self.answer(program, "load_library")["banks"]], ["Personal", "Work"])
        self.assertEqual(self.error(program, "change_library", {"change": {"type": "createBank", "name": "Home"}}),
                         "This library cannot be changed: its file name is too long for the journal that SQLite "
                         "writes beside it. Give the file a name of at most 247 bytes.")
        with open(named, "rb") as file:
            self.assertEqual(file.read(), before)

class PanelTest(DesktopCase):
    def test_a_close_request_hides_the_panel_and_quitting_ends_with_status_0(self):
        program = self.start()
        window = program.window_id()
        subprocess.run([CLOSE_REQUEST, window], env=self.desktop.env, check=True, timeout=STEP_TIMEOUT)

        wait_for(lambda: not program.visible_windows(), what="the panel hidden")
        self.assertIsNone(program.process.poll())
        self.assertTrue(self.answer(program, "runtime_info")["testLibrary"])

        self.assertEqual(self.quit(program), 0)
        self.assertEqual([r["event"] for r in log_records(self.desktop)],
                         ["app.started", "app.exitRequested", "app.exited"])
        self.assertEqual([r["detail"] for r in log_records(self.desktop)][1:], [None, None])

    def test_restarting_starts_the_program_again(self):
        program = self.start()
        program.send("restart_app")
        self.assertEqual(program.wait(), 0)
        started = wait_for(lambda: [r for r in log_records(self.desktop) if r["event"] == "app.started"][1:],
                           what="the second start")
        self.assertNotEqual(started[0]["pid"], program.process.pid)
        self.assertEqual([r["event"] for r in log_records(self.desktop)],
                         ["app.started", "restart.requested", "app.exitRequested", "app.exited", "app.started"])
        # The new process is the instance now, with its own panel.
        program.window_id(pid=started[0]["pid"])

    def start_relaunched(self):
        """The program started as a relaunch starts it: by a process that names itself as the one
        the program follows and then lives on (a shell that became `sleep`) until it is ended."""
        return self.desktop.start_program(["sh", "-c", f'{RELAUNCHED_FROM}=$$ "$0" & exec sleep 600', PROGRAM])

    def waiting_start(self, parent):
        """The start that `parent` made, once it waits for `parent` to end: in a poll with a bound
        of one descriptor, the process's."""
        pid = parent.process.pid
        with open(f"/proc/{pid}/task/{pid}/children", encoding="ascii") as children:
            for child in children.read().split():
                try:
                    with open(f"/proc/{child}/syscall", encoding="ascii") as syscall:
                        number, *args = syscall.read().split()
                except FileNotFoundError:
                    continue
                if number == POLL and args[1] == "0x1" and 0 < int(args[2], 16) < 2**31:
                    return child
        return None

    def test_a_relaunched_start_waits_until_the_program_before_it_has_ended(self):
        # One whose predecessor does not end goes on after a few seconds as any later start: it
        # hands over to the running instance.
        program = self.start()
        program.window_id()
        self.start_relaunched()
        wait_for(lambda: not program.visible_windows(), what="the panel hidden by the hand-over")
        self.assertEqual(self.quit(program), 0)

        parent = self.start_relaunched()
        wait_for(lambda: self.waiting_start(parent), what="the relaunched start waiting for the one before it")
        self.assertEqual(app_events(self.desktop), ["app.started", "app.exitRequested", "app.exited"])
        parent.process.terminate()
        started = wait_for(lambda: [r for r in log_records(self.desktop) if r["event"] == "app.started"][1:],
                           what="the relaunched start")
        pid = started[0]["pid"]
        program.window_id(pid=pid)
        # It took the mark out of its environment before it started anything, its web process included.
        with open(f"/proc/{pid}/task/{pid}/children", encoding="ascii") as children:
            pids = children.read().split()
        self.assertTrue(pids)
        for child in pids:
            with open(f"/proc/{child}/environ", "rb") as environ:
                self.assertNotIn(RELAUNCHED_FROM.encode(), environ.read())

    def test_no_panel_waits_for_another_process_holding_the_log(self):
        program = self.start()
        program.window_id()
        # This process holds the log's lock, as one stopped in the middle of an append would.
        log = os.open(log_path(self.desktop), os.O_RDWR | os.O_CLOEXEC)
        fcntl.flock(log, fcntl.LOCK_EX)
        answers = program.driver.execute_async(
            BRIDGE_CALL + "const done = arguments[0];"
            "let traced = false;"
            "window.__trace = bridgeCall('updater_trace', {event: 'check.started'}).then(() => { traced = true; });"
            "bridgeCall('runtime_info').then(info => done([JSON.parse(info).testLibrary, traced]));")
        self.assertEqual(answers, [True, False])
        fcntl.flock(log, fcntl.LOCK_UN)
        self.assertIsNone(program.driver.execute_async("window.__trace.then(() => arguments[0](null));"))
        self.assertEqual(app_events(self.desktop), ["app.started"])
        self.assertEqual([r["event"] for r in log_records(self.desktop)], ["app.started", "check.started"])

        # An exit with records still to write lets go of the panel and the guard at once, and
        # ends by itself while the lock is still held.
        fcntl.flock(log, fcntl.LOCK_EX)
        program.process.send_signal(signal.SIGTERM)
        wait_for(lambda: not program.visible_windows(), what="the ending panel gone")
        later = self.desktop.start_program([PROGRAM])
        later.window_id()
        self.assertEqual(program.wait(), 0)
        self.assertEqual(self.unwritten_events(program), ["app.exitRequested", "app.exited"])
        fcntl.flock(log, fcntl.LOCK_UN)
        os.close(log)
        wait_for(lambda: [r for r in log_records(self.desktop) if r["pid"] == later.process.pid],
                 what="the later start's record")
        self.assertEqual([r["event"] for r in log_records(self.desktop) if r["pid"] == program.process.pid],
                         ["app.started", "check.started"])

    def stopped_log_holder(self):
        """Another process that holds the log's lock and is stopped there, as Ctrl+Z stops a
        command in the middle of its append; killed at the end of the test."""
        holder = subprocess.Popen(
            ["python3", "-c", "import fcntl, os, signal, sys\n"
             "log = os.open(sys.argv[1], os.O_RDWR)\n"
             "fcntl.flock(log, fcntl.LOCK_EX)\n"
             "os.kill(os.getpid(), signal.SIGSTOP)\n", log_path(self.desktop)])
        self.addCleanup(holder.wait)
        self.addCleanup(holder.kill)
        wait_for(lambda: process_state(holder.pid) == "T", what="the log's holder stopped")
        return holder

    def panel_pids(self):
        """The processes that show a panel on the display."""
        found = self.desktop.x11("xdotool", "search", "--all", "--onlyvisible", "--name", "^quillstacks$",
                                 "getwindowpid", "%@", check=False)
        return {int(pid) for pid in found.split()}

    def test_an_exit_ends_within_seconds_while_a_stopped_process_holds_the_log(self):
        program = self.start()
        self.stopped_log_holder()
        program.send("quit_app")
        self.assertEqual(program.wait(timeout=10), 0)
        self.assertEqual(self.unwritten_events(program), ["app.exitRequested", "app.exited"])
        self.assertEqual(app_events(self.desktop), ["app.started"])

        # A restart shows its new panel while the holder is still stopped.
        restarted = self.start()
        restarted.send("restart_app")
        self.assertEqual(restarted.wait(timeout=10), 0)
        self.assertEqual(self.unwritten_events(restarted, 4),
                         ["app.started", "restart.requested", "app.exitRequested", "app.exited"])
        wait_for(lambda: self.panel_pids() - {program.process.pid, restarted.process.pid},
                 what="the restarted program's panel")

    def test_a_termination_signal_ends_the_exit_at_once(self):
        program = self.start()
        self.stopped_log_holder()
        # The first asks for the exit, the second comes while the exit waits for the log.
        program.process.send_signal(signal.SIGTERM)
        pid = program.process.pid

        def waiting():
            # Hidden, and its main thread waits on a futex (202): the exit's wait for the log.
            with open(f"/proc/{pid}/task/{pid}/syscall", encoding="ascii") as syscall:
                return not program.visible_windows() and syscall.read().split()[0] == "202"
        wait_for(waiting, what="the exit waiting for the log")
        signalled = time.monotonic()
        program.process.send_signal(signal.SIGTERM)
        self.assertEqual(program.process.wait(timeout=STEP_TIMEOUT), 0)
        # Far sooner than the 2 seconds that the exit would wait without the signal.
        self.assertLess(time.monotonic() - signalled, 1.0)
        self.assertEqual(program.wait(), 0)
        self.assertEqual(self.unwritten_events(program), ["app.exitRequested", "app.exited"])

    def test_quitting_completes_when_the_log_cannot_be_written(self):
        program = self.start()
        logs = os.path.join(self.data, "local.quillstack", "logs")
        shutil.rmtree(logs)
        with open(logs, "w") as blocker:
            blocker.write("a file where the folder was")
        self.assertEqual(self.quit(program), 0)

        def failures():
            return [line for line in program.stderr_lines if line.startswith("Updater diagnostics: ")]
        # The exit status can come before the last lines of standard error have been read.
        wait_for(lambda: len(failures()) >= 2, what="two failed records on standard error")
        self.assertEqual(len(failures()), 2, program.stderr_lines)


class SecondLaunchTest(DesktopCase):
    def socket_path(self):
        return os.path.join(self.desktop.folder("runtime"), "local.quillstack.socket")

    def later_start(self, path, env=None, args=()):
        """Runs a later start to its end."""
        return subprocess.run([path, *args], env=env or self.desktop.env, capture_output=True, text=True,
                              timeout=STEP_TIMEOUT)

    def assert_hands_over(self, path):
        # A start that met one of the guard's time-outs says so on standard error; its speed is
        # measured by bench/desktop_bench.py.
        done = self.later_start(path)
        self.assertEqual((done.returncode, done.stdout, done.stderr), (0, "", ""))

    def test_a_later_start_of_any_copy_toggles_the_panel(self):
        installed = self.install_program()
        elsewhere = os.path.join(self.desktop.root, "elsewhere", "quillstacks")
        os.makedirs(os.path.dirname(elsewhere))
        shutil.copy2(PROGRAM, elsewhere)
        program = self.start(installed)
        window = program.window_id()
        for path, visible in ((PROGRAM, False), (elsewhere, True), (installed, False), (PROGRAM, True)):
            self.assert_hands_over(path)
            wait_for(lambda: bool(program.visible_windows()) == visible, what=f"the panel visible: {visible}")
        wait_for(lambda: self.desktop.x11("xdotool", "getwindowfocus").strip() == window, what="the panel in front")
        self.assertEqual(app_events(self.desktop), ["app.started"])

        # Messages cut short or over the bound are dropped; the instance goes on taking starts.
        for message in (b"\0\1\0\1" + b"x" * 100, b"\0\0\0\x10/\0quill"):
            with socket.socket(socket.AF_UNIX) as sender:
                sender.settimeout(STEP_TIMEOUT)
                sender.connect(self.socket_path())
                sender.sendall(message)
                sender.shutdown(socket.SHUT_WR)
                try:
                    answer = sender.recv(1)
                except ConnectionResetError:
                    answer = b""
                self.assertEqual(answer, b"", message)
        self.assertTrue(program.visible_windows())
        # A start whose arguments are over the bound cannot hand over; it says so in one line.
        done = self.later_start(PROGRAM, args=["x" * 65536])
        self.assertEqual((done.returncode, done.stdout), (0, ""))
        self.assertEqual(done.stderr, "quillstacks is running already, but this start could not hand over to it: "
                                      "the arguments take more than 65536 bytes.\n")
        self.assertTrue(program.visible_windows())
        # Connections that send nothing hold no start back.
        idle = [socket.socket(socket.AF_UNIX) for _ in range(5)]
        for connection in idle:
            connection.connect(self.socket_path())
        self.assert_hands_over(PROGRAM)
        wait_for(lambda: not program.visible_windows(), what="the panel hidden")
        for connection in idle:
            connection.close()
        self.assertEqual(self.own_lines(program), [])

        # A killed instance leaves its lock and socket behind; the next start runs all the same.
        program.process.kill()
        program.wait()
        self.assertTrue(os.path.exists(self.socket_path()))
        again = self.start()
        again.window_id()
        self.assertEqual(app_events(self.desktop), ["app.started", "app.started"])

    def test_the_panel_shows_again_where_it_was_moved_and_resized(self):
        # Under a window manager, below a panel along the top: each step, then a hide and a show by
        # later starts. A place partly off the screen comes back inside the work area.
        area_x, area_y, area_width, area_height = self.desktop.start_window_manager_with_panel(33)
        program = self.start()
        window = program.window_id()
        wait_for(lambda: self.desktop.window_frame(window)[1] >= area_y, what="the panel placed below the top panel")
        corner_drag = [("mousemove", "--window", window, "498", "698"), ("mousedown", "1"),
                       ("mousemove_relative", "--sync", "--", "60", "40"),
                       ("mousemove_relative", "--sync", "--", "20", "10"), ("mouseup", "1")]
        for what, steps, placed, shown in [
                ("moved", [("windowmove", "--sync", window, "200", "150")], (200, 150, 420, 800), None),
                ("resized and moved by xdotool",
                 [("windowsize", "--sync", window, "500", "700"), ("windowmove", "--sync", window, "900", "60")],
                 (900, 60, 500, 700), None),
                ("resized from its corner by the window manager", corner_drag, (900, 60, 580, 750), None),
                ("moved past the bottom right", [("windowmove", "--sync", window, "1700", "600")],
                 (1700, 600, 580, 750),
                 (area_x + area_width - 580, area_y + area_height - 750, 580, 750))]:
            for step in steps:
                self.desktop.x11("xdotool", *step)
            wait_for(lambda: self.desktop.window_frame(window) == placed, what=f"the panel {what}")
            self.assert_hands_over(PROGRAM)
            wait_for(lambda: not program.visible_windows(), what=f"the panel {what} hidden")
            self.assert_hands_over(PROGRAM)
            wait_for(lambda: program.visible_windows(), what=f"the panel {what} shown")
            wait_for(lambda: self.desktop.window_frame(window) == (shown or placed),
                     what=f"the panel {what} shown where it was")

    def test_a_start_during_the_exit_of_the_instance_becomes_the_instance(self):
        program = self.start()
        program.window_id()
        # The exit is held in its first record: the log becomes a pipe that is full.
        log = log_path(self.desktop)
        os.rename(log, log + ".before")
        os.mkfifo(log, 0o600)
        reader = os.open(log, os.O_RDONLY | os.O_NONBLOCK)
        writer = os.open(log, os.O_WRONLY | os.O_NONBLOCK)
        for size in (4096, 1):
            try:
                while True:
                    os.write(writer, b"\n" * size)
            except BlockingIOError:
                pass
        os.close(writer)
        program.process.send_signal(signal.SIGTERM)

        def writing_the_log():
            folder = f"/proc/{program.process.pid}/fd"
            for fd in os.listdir(folder):
                try:
                    if os.readlink(os.path.join(folder, fd)) == log:
                        return True
                except FileNotFoundError:
                    pass
            return False
        wait_for(writing_the_log, what="the exit's first record under way")
        # Stopped there, the ending instance stays in its exit for as long as the later start takes.
        program.process.send_signal(signal.SIGSTOP)

        other = self.desktop.folder("other-data")
        os.makedirs(other, mode=0o700)
        later = self.desktop.start_program([PROGRAM], {"XDG_DATA_HOME": other})
        wait_for(lambda: later.process.poll() is not None or later.visible_windows(),
                 what="the later start's panel or its end")
        self.assertIsNone(later.process.poll(), "the later start handed over to the ending instance")

        # Going on, the exit waits no longer for the full pipe, and keeps its records on standard error.
        program.process.send_signal(signal.SIGCONT)
        self.assertEqual(program.wait(), 0)
        self.assertEqual(self.unwritten_events(program), ["app.exitRequested", "app.exited"])
        os.close(reader)
        # The later start is the instance: the next one hands over to it.
        self.assert_hands_over(PROGRAM)
        wait_for(lambda: not later.visible_windows(), what="the later start's panel hidden")

    @unittest.skipUnless(os.geteuid() == 0 and os.path.exists("/usr/bin/python3"), "needs root to act as another user")
    def test_processes_of_another_user_are_refused_both_ways(self):
        program = self.start()
        program.window_id()
        # The instance refuses a well-formed hand-over from another user's process.
        for folder in (self.desktop.root, self.desktop.folder("runtime")):
            os.chmod(folder, 0o711)
        os.chmod(self.socket_path(), 0o666)
        done = subprocess.run(AS_NOBODY + [FOREIGN_SENDER, self.socket_path()], capture_output=True, text=True,
                              timeout=STEP_TIMEOUT)
        self.assertEqual(done.stdout, "refused\n", done.stderr)
        self.assertTrue(program.visible_windows())

        # A start does not hand over to another user's process holding the guard; it says so.
        foreign = os.path.join(self.desktop.root, "foreign")
        os.makedirs(foreign, mode=0o700)
        shutil.chown(foreign, "nobody", "nogroup")
        holder = subprocess.Popen(AS_NOBODY + [FOREIGN_INSTANCE, foreign], stdin=subprocess.PIPE,
                                  stdout=subprocess.PIPE, text=True)
        try:
            self.assertEqual(holder.stdout.readline(), "listening\n")
            done = self.later_start(PROGRAM, dict(self.desktop.env, XDG_RUNTIME_DIR=foreign))
        finally:
            holder.stdin.close()
            holder.wait(timeout=STEP_TIMEOUT)
            holder.stdout.close()
        self.assertEqual((done.returncode, done.stdout), (0, ""))
        self.assertEqual(done.stderr, "quillstacks is running already, but this start could not hand over to it: "
                                      "it runs under another user.\n")
        self.assertEqual([r["event"] for r in log_records(self.desktop)], ["app.started"])


class PageSecurityTest(DesktopCase):
    def test_the_page_loads_without_a_policy_violation(self):
        program = self.start()
        driver = program.driver
        driver.execute("window.__violations = [];"
                       "document.addEventListener('securitypolicyviolation', e => window.__violations.push("
                       "e.violatedDirective + ' ' + e.blockedURI));")
        # The page reloads after an outside change and renders the other theme.
        query(self.testing_library, "UPDATE preferences SET theme = 'dark'")
        wait_for(lambda: driver.execute("return !!document.querySelector('.app.theme-dark')"),
                 what="the dark theme")
        self.assertEqual(driver.execute("return window.__violations"), [])
        # The page's own stylesheet arrived and applies; its script rendered the page.
        self.assertGreater(driver.execute("return document.styleSheets[0].cssRules.length"), 0)
        # The same listener sees what the policy refuses.
        driver.execute("const s = document.createElement('script'); s.textContent = 'window.__inline = 1';"
                       "document.body.appendChild(s);")
        wait_for(lambda: driver.execute("return window.__violations.length"), what="the refused inline script")
        self.assertIsNone(driver.execute("return window.__inline"))

    def test_the_page_cannot_be_replaced_or_framed(self):
        program = self.start()
        driver = program.driver
        own = driver.url_of_page()
        driver.execute("window.__before = 1; window.__violations = [];"
                       "document.addEventListener('securitypolicyviolation', e => window.__violations.push("
                       "e.violatedDirective));")
        # Away to another origin of the page's scheme, and to the web. The web view asks the
        # program about a navigation when the page lets it begin, before the page's call after it
        # is answered: one let go in the page's own web process is under way by then, and WebDriver
        # waits for it to end before it tells the page's address.
        for away in ("quillstacks://localhost.example.com/", "http://example.invalid/"):
            driver.execute_async(BRIDGE_CALL + "const [away, done] = arguments; location.href = away;"
                                 "setTimeout(() => bridgeCall('runtime_info').then(done, done));", away)
            self.assertEqual(driver.url_of_page(), own, away)
            self.assertEqual(driver.execute("return window.__before"), 1, away)
        driver.execute("const f = document.createElement('iframe'); f.src = 'data:text/html,<p>x</p>';"
                       "document.body.appendChild(f);")
        wait_for(lambda: driver.execute("return window.__violations"), what="the refused frame")
        self.assertEqual(driver.execute("return window.__violations"), ["frame-src"])
        self.assertTrue(self.answer(program, "runtime_info")["testLibrary"])


def tap(*keys):
    """xdotool's commands for one quick tap of each key."""
    commands = []
    for key in keys:
        commands += ["keydown", key, "sleep", "0.05", "keyup", key, "sleep", "0.1"]
    return commands


DOUBLE_TAP = tap("Control_L", "Control_L")


def shortcut_reports(program):
    return [line for line in program.stderr_lines
            if line.startswith(("Double-Control shortcut unavailable: ", "Could not toggle the panel: "))]


class ShortcutTest(DesktopCase):
    def test_a_double_tap_of_control_on_the_keyboard_toggles_the_panel(self):
        # The program runs on a nested display: keys typed into its window here come from its own
        # keyboard, while xdotool on the nested display itself types through XTEST.
        nested, nested_window = self.desktop.start_nested_display()
        program = self.desktop.start_program([PROGRAM], {"DISPLAY": nested})
        program.webdriver()
        self.wait_for_library(program)
        program.window_id()
        # Each toggle maps or unmaps the panel.
        watcher = self.desktop.start_program([MAP_WATCHER, "quillstacks"], {"DISPLAY": nested})
        watcher.wait_line("watching")
        self.desktop.x11("xdotool", "windowfocus", "--sync", nested_window)

        def typed(*commands):
            self.desktop.x11("xdotool", *commands)

        def injected(*commands):
            self.desktop.x11("xdotool", *commands, display=nested)

        def panel_shown():
            return bool(program.visible_windows())

        def toggled_to(shown):
            wait_for(lambda: panel_shown() == shown, what="the panel " + ("shown" if shown else "hidden"))

        typed(*DOUBLE_TAP)
        toggled_to(False)
        for why, send, commands in (
                ("taps 800 ms apart", typed, tap("Control_L") + ["sleep", "0.8"] + tap("Control_L")),
                ("Control+C between the taps", typed, tap("Control_L") + ["key", "ctrl+c"] + tap("Control_L")),
                ("a tap of another modifier between the taps", typed, tap("Control_L", "Shift_L", "Control_L")),
                ("injected taps", injected, DOUBLE_TAP)):
            toggles, shown = len(watcher.stdout_lines), panel_shown()
            send(*commands)
            # A double tap after them (and after a tap of Shift, which ends what they began)
            # toggles the panel once the shortcut has read them: that is the only toggle.
            typed(*tap("Shift_L"), *DOUBLE_TAP)
            wait_for(lambda: len(watcher.stdout_lines) > toggles and panel_shown() != shown,
                     what=f"the toggle after {why}")
            self.assertEqual(len(watcher.stdout_lines), toggles + 1, why)
        typed(*DOUBLE_TAP)
        toggled_to(True)
        typed(*DOUBLE_TAP)
        toggled_to(False)
        # A new keyboard map is followed: Caps Lock made a Control key.
        self.desktop.x11("setxkbmap", "-option", "ctrl:nocaps", display=nested)
        typed(*tap("Caps_Lock", "Caps_Lock"))
        toggled_to(True)
        self.assertEqual(shortcut_reports(program), [])

    def test_a_shortcut_that_cannot_start_is_shown_by_the_page_once_it_listens(self):
        # The display takes the window's connection and refuses the shortcut's, which comes next,
        # long before the page has loaded.
        proxy = self.enterContext(DisplayProxy(self.desktop.env["DISPLAY"], one_per_process=True))
        program = self.desktop.start_program([PROGRAM], {"DISPLAY": proxy.display})
        program.webdriver()
        self.wait_for_library(program)
        message = "Double-Control shortcut unavailable: cannot connect to the X display"
        page = Page(program)
        self.assertEqual(page.text(page.find("alert")), message)
        self.assertEqual(shortcut_reports(program), [message])

    def test_a_lost_display_connection_ends_the_shortcut_and_the_page_shows_why(self):
        proxy = self.enterContext(DisplayProxy(self.desktop.env["DISPLAY"]))
        program = self.desktop.start_program([PROGRAM], {"DISPLAY": proxy.display})
        program.webdriver()
        self.wait_for_library(program)
        program.driver.execute(RECORD_EVENTS)
        # The program's first connection is the window's; the shortcut's is the other one.
        self.assertEqual(proxy.cut_all_but_first(program.process.pid), 1)

        message = "Double-Control shortcut unavailable: the connection to the X display was lost"
        wait_for(lambda: program.driver.execute("return window.__recordedEvents.length"), what="shortcut-error")
        self.assertEqual(program.driver.execute("return window.__recordedEvents"), [["shortcut-error", message]])
        page = Page(program)
        self.assertEqual(page.text(page.find("alert")), message)
        self.assertTrue(self.answer(program, "runtime_info")["testLibrary"])
        self.assertEqual(shortcut_reports(program), [message])


class ShippedProgramTest(DesktopCase):
    """The program without automation, which loads the desktop module it carries."""

    def test_the_panel_shows_and_a_termination_request_ends_with_status_0(self):
        program = self.desktop.start_program([SHIPPED_PROGRAM])
        program.window_id()
        log = log_path(self.desktop)
        wait_for(lambda: os.path.isfile(log) and os.path.isfile(self.testing_library), what="the setup")
        program.process.send_signal(signal.SIGTERM)
        self.assertEqual(program.wait(), 0)
        self.assertEqual([r["event"] for r in log_records(self.desktop)],
                         ["app.started", "app.exitRequested", "app.exited"])

    def test_where_memory_files_are_refused_the_module_loads_from_the_runtime_folder(self):
        env = self.env_without_display()
        done = subprocess.run([WITHOUT_MEMORY_FILES, SHIPPED_PROGRAM], env=env, capture_output=True, text=True,
                              timeout=STEP_TIMEOUT)
        self.assertEqual(done.returncode, 101)
        self.assertTrue(done.stderr.startswith("could not build quillstacks: "), done.stderr)
        # The module's file was never linked there; the single-instance lock file stays by design.
        self.assertEqual(os.listdir(self.desktop.folder("runtime")), ["local.quillstack.lock"])

    def test_where_neither_place_can_load_the_module_the_start_ends_with_status_101(self):
        missing = os.path.join(self.desktop.root, "missing")
        env = dict(self.desktop.env, XDG_RUNTIME_DIR=missing)
        done = subprocess.run([WITHOUT_MEMORY_FILES, SHIPPED_PROGRAM], env=env, capture_output=True, text=True,
                              timeout=STEP_TIMEOUT)
        self.assertEqual(done.returncode, 101)
        self.assertEqual(done.stderr, "could not load the desktop: in memory: Operation not permitted (os error 1); "
                                      f"in {missing}: No such file or directory (os error 2)\n")
        self.assertFalse(os.path.exists(self.testing_library))


if __name__ == "__main__":
    unittest.main()
