"""Updates end to end: the installed copy of the test build finds a newer release on the tests'
own HTTPS update server, downloads and verifies it, starts it as the new version and, once that
has come up and taken over, the new version puts itself in the program's place; a release that is
not the one offered, or that cannot run or does not come up, leaves the installed program as it
was. The new version is held at chosen moments (QS_TEST_TRIAL_STOP_AT) to end or start programs
there.

Needs, beside what desktop_test.py needs, QS_NEXT_PROGRAM (the test build as release 1.15.0),
QS_STALLED_START (a program that starts and never comes up) and the update server's
QS_UPDATE_MATERIAL, QS_UPDATE_ADDRESS and QS_UPDATE_PORT.
"""

import fcntl
import filecmp
import json
import os
import re
import shutil
import signal
import subprocess
import threading
import unittest
import zlib  # noqa: F401 (loads libz, which a test offers as a release)

from desktop_test import MAP_WATCHER, PROGRAM, DesktopCase, log_records, query
from harness import STEP_TIMEOUT, ProcessOf, StartedProgram, UpdateServer, process_state, wait_for
from page import RECORD_EVENTS, Page

SCREENSHOTS = os.environ.get("QS_SCREENSHOTS", "")

NEXT_PROGRAM = os.environ.get("QS_NEXT_PROGRAM", "")
STALLED_START = os.environ.get("QS_STALLED_START", "")
# Long enough for a test to act while it holds the new version.
LONG_START_WAIT = {"QS_TEST_START_CONFIRMATION_MS": "120000"}
# The records of an update's steps that the programs write themselves.
UPDATE_STEPS = ("updater.staged", "updater.trialStarted", "updater.confirmed", "updater.installed",
                "updater.rolledBack")
NOT_STARTED = "the new version did not start."
# The number of tgkill(2) on x86-64, by which raise(3) stops the process, as /proc/<pid>/syscall
# shows it.
TGKILL = "234"


def loaded_library(name):
    """The file of a shared library that this process has loaded ("libz")."""
    with open("/proc/self/maps", encoding="utf-8") as maps:
        for line in maps:
            path = line.split()[-1]
            if os.path.basename(path).startswith(name + ".so"):
                return path
    raise AssertionError(f"{name} is not loaded")


class UpdateCase(DesktopCase):
    def setUp(self):
        super().setUp()
        self.server = UpdateServer(self.desktop.folder("updates"))
        self.addCleanup(self.server.stop)

    def events(self, *names):
        return [(r["event"], r["detail"]) for r in log_records(self.desktop) if r["event"] in names]

    def steps(self, pid=None):
        """The update's steps in the log (of one process), without the new version's pid."""
        return [(r["event"], re.sub(r" pid=\d+$", "", r["detail"])) for r in log_records(self.desktop)
                if r["event"] in UPDATE_STEPS and pid in (None, r["pid"])]

    def trial_pid(self, count=1):
        """The pid of the `count`th new version started, once it runs."""
        started = wait_for(lambda: self.events("updater.trialStarted")[count - 1:], what="the new version's start")
        return int(started[0][1].rpartition(" pid=")[2])

    def wait_stopped(self, pid):
        """Waits until the new version holds itself at a moment, which it does from its main loop:
        held amid GTK's work, it could keep a grab of the X server, and the display would answer
        no other program."""
        wait_for(lambda: process_state(pid) == "T", what=f"process {pid} held")
        with open(f"/proc/{pid}/task/{pid}/syscall", encoding="ascii") as syscall:
            self.assertEqual(syscall.read().split()[0], TGKILL, "held from another thread than the main one")


    def launch(self, program):
        """A later start of the program, which hands over to the instance and ends."""
        done = subprocess.run([program], env=self.desktop.env, capture_output=True, text=True, timeout=STEP_TIMEOUT)
        self.assertEqual((done.returncode, done.stderr), (0, ""))

    def release_ready(self, program):
        """The offered release, downloaded and verified; its id."""
        update = self.answer(program, "shell:updater.check", {"timeout": 15000})
        self.answer(program, "shell:updater.download", {"rid": update["rid"], "timeout": 120000, "event": "x"})
        return update["rid"]

    def screenshot(self, page, name):
        if SCREENSHOTS:
            page.screenshot(os.path.join(SCREENSHOTS, f"{name}.png"))

    def folder_of(self, installed):
        return sorted(os.listdir(os.path.dirname(installed)))

    def package(self, name, source=None, text=None):
        """A file to offer as a release: a copy of `source`, or the text."""
        path = os.path.join(self.desktop.root, name)
        if source is not None:
            shutil.copy2(source, path)
        else:
            with open(path, "w", encoding="utf-8") as out:
                out.write(text)
        return path


class UpdateFlowTest(UpdateCase):
    """The page's update flow in the installed copy and in a testing copy."""

    def checks(self):
        return self.events("check.started", "check.available", "check.current", "check.failed")

    def test_only_the_installed_copy_checks_once_and_refuses_a_package_that_does_not_verify(self):
        # Sent slowly and without a length; the bytes served are not the ones signed. Its version
        # is 120 characters long.
        version = "1.15.0-" + "prerelease." * 10 + "x" * 3
        self.assertEqual(len(version), 120)
        release = os.path.join(self.desktop.root, "release")
        size = 32 * 1024 * 1024
        with open(release, "wb") as out:
            out.write(b"q" * size)
        self.server.publish(version, release, mode="/slow/nolength")
        with open(os.path.join(self.server.root, "packages", "release"), "r+b") as served:
            served.write(b"x")
        testing = self.start()
        installed = self.install_program()
        self.assertEqual(self.quit(testing), 0)
        self.assertEqual(self.checks(), [])

        program = self.start(installed)
        wait_for(lambda: len(self.checks()) == 2, what="the check")
        self.assertEqual(self.checks(), [("check.started", "timeoutMs=15000"),
                                         ("check.available", f"current=1.14.0 available={version}")])

        # The menu's entry cuts the long version with an ellipsis; the menu does not scroll sideways.
        page = Page(program)
        page.click("button", "Application menu — update available")
        menu = page.find("navigation", "Application menu")
        entry = page.find("button", f"Update available · v{version}")
        self.assertEqual(page.run("const [menu, text] = [arguments[0], arguments[1].firstElementChild];"
                                  "return [menu.scrollWidth <= menu.clientWidth, text.scrollWidth > text.clientWidth,"
                                  " getComputedStyle(text).textOverflow, text.title]", menu, entry),
                         [True, True, "ellipsis", f"Update available · v{version}"])
        self.screenshot(page, "update-menu-long-version-light")

        # Without a length the bar shows no value; the failure after "Finished" is the verification's.
        page.pointer_click(entry)
        page.find("dialog", "Updates")
        page.click("button", "Download and install")
        status = page.find("status", within="dialog")
        self.assertEqual(page.text(status), "Downloading and verifying update…")
        wait_for(lambda: self.events("download.response"), what="the download's start")
        bar = page.run("return arguments[0].querySelector('progress')", status)
        self.assertEqual(page.run("return [arguments[0].hasAttribute('value'), arguments[0].position]", bar),
                         [False, -1])
        self.assertTrue(page.run("return arguments[0].disabled", page.find("button", "Close", within="dialog")))
        self.screenshot(page, "updates-dialog-no-length-light")
        failed = "The update package's signature does not verify against the packaged key."
        self.assertEqual(page.text(page.find("alert", within="dialog", timeout=60)),
                         f"Update was not installed: {failed}")
        self.screenshot(page, "updates-dialog-not-verified-light")
        self.assertTrue(page.absent("status", within="dialog"))
        self.assertFalse(page.run("return arguments[0].disabled",
                                  page.find("button", "Download and install", within="dialog")))
        self.assertEqual(self.events("update.requested", "download.started", "download.response",
                                     "download.finished", "verification.completed", "update.failed"), [
            ("update.requested", f"version={version} cached=false"),
            ("download.started", f"version={version} timeoutMs=120000"),
            ("download.response", "total=unknown"),
            ("download.finished", f"downloaded={size}; signature verification starting"),
            ("update.failed", f"phase=verifying error={failed}"),
        ])
        self.assertTrue(filecmp.cmp(installed, PROGRAM, shallow=False))
        self.assertEqual(self.quit(program), 0)

    def test_the_installed_copy_updates_itself_from_the_dialog(self):
        size = os.path.getsize(NEXT_PROGRAM)
        self.server.publish("1.15.0", NEXT_PROGRAM, mode="/slow")
        installed = self.install_program()
        program = self.start(installed)
        page = Page(program)
        wait_for(lambda: self.checks()[1:], what="the check")
        menu = page.find("button", "Application menu — update available")
        self.assertTrue(page.run("return !!arguments[0].querySelector('.update-dot[aria-hidden=true]')", menu))
        page.click("button", "Application menu — update available")
        self.screenshot(page, "update-menu-light")

        # Unsaved work in the prompt editor holds the installation back.
        page.key("Escape")
        page.click("button", "New prompt")
        area = page.find("textbox", "Prompt text")
        page.driver.send_keys(area, "A draft")
        page.click("button", "Application menu — update available")
        page.click("button", "Update available · v1.15.0")
        dialog = page.find("dialog", "Updates")
        self.assertEqual(page.run("return arguments[0].querySelector('.update-version').textContent", dialog),
                         "Version 1.15.0")
        page.click("button", "Download and install")
        blocked = "Save or discard your work before installing. Close this dialog to return to it."
        self.assertEqual(page.text(page.find("alert", within="dialog")), blocked)
        self.screenshot(page, "updates-dialog-blocked-light")
        self.assertEqual(self.events("install.blocked"), [("install.blocked", blocked)])
        page.click("button", "Close")
        page.wait_gone("dialog", "Updates")
        page.click("button", "Cancel")
        page.click("button", "Discard changes")
        page.wait_gone("textbox", "Prompt text")

        # Downloaded with its progress shown, verified, installed; the new version starts.
        page.click("button", "Use dark theme")
        page.click("button", "Application menu — update available")
        page.click("button", "Update available · v1.15.0")
        page.find("dialog", "Updates")
        self.screenshot(page, "updates-dialog-dark")
        page.click("button", "Download and install")
        status = page.find("status", within="dialog")
        self.assertEqual(page.text(status), "Downloading and verifying update…")
        progress = wait_for(lambda: page.run("const bar = document.querySelector('.update-progress progress');"
                                             "return bar && bar.value > 0 && bar.value < bar.max && [bar.value, bar.max]"),
                            what="the download under way")
        self.assertEqual(progress[1], size)
        self.assertTrue(page.run("return document.querySelector('[aria-label=\"Close dialog\"]').disabled"))
        self.screenshot(page, "updates-dialog-downloading-dark")
        self.assertEqual(program.wait(timeout=60), 0)

        self.assertTrue(filecmp.cmp(installed, NEXT_PROGRAM, shallow=False))
        self.assertEqual(self.folder_of(installed), ["quillstacks"])
        wait_for(lambda: self.events("check.current"), what="the new version's check")
        records = [(r["event"], r["detail"], r["pid"] == program.process.pid) for r in log_records(self.desktop)
                   if r["event"] != "update.heartbeat"]
        old = [(event, detail) for event, detail, own in records if own]
        self.assertEqual(old[old.index(("update.requested", "version=1.15.0 cached=false")):], [
            ("update.requested", "version=1.15.0 cached=false"),
            ("download.started", "version=1.15.0 timeoutMs=120000"),
            ("download.response", f"total={size}"),
            ("download.finished", f"downloaded={size}; signature verification starting"),
            ("verification.completed", f"downloaded={size}"),
            ("install.started", "version=1.15.0"),
            ("updater.staged", "from=1.14.0 to=1.15.0"),
            ("updater.trialStarted", f"from=1.14.0 to=1.15.0 pid={self.trial_pid()}"),
            ("app.exitRequested", None),
            ("app.exited", None),
        ])
        new = [(event, detail) for event, detail, own in records if not own]
        self.assertEqual([record for record in new if not record[0].startswith("check.")], [
            ("app.started", "version=1.15.0 platform=linux"),
            ("updater.confirmed", "from=1.14.0 to=1.15.0"),
            ("updater.installed", "from=1.14.0 to=1.15.0"),
        ])
        self.assertEqual([record for record in new if record[0].startswith("check.")], [
            ("check.started", "timeoutMs=15000"),
            ("check.current", None),
        ])
        # The old version ended only once the new one had started.
        self.assertEqual([own for event, _, own in records if event.startswith("app.")], [True, False, True, True])

    def test_the_dialog_says_why_a_release_was_not_installed_and_a_genuine_one_still_installs(self):
        installed = self.install_program()
        folder = self.folder_of(installed)
        cases = [
            (PROGRAM, "1.14.0", "The update package is signed for version 1.14.0, not for the offered version 1.15.0."),
            (NEXT_PROGRAM, "1.16.0",
             "The update package is signed for version 1.16.0, not for the offered version 1.15.0."),
            (self.package("notes", text="a signed release that is no program\n"), None,
             "The update package is not a program for this system."),
            (self.package("libz.so.1", source=loaded_library("libz")), None,
             "The update package is a shared library or an object file, not a program."),
            (self.package("ends-at-once", source=shutil.which("false")), None, "the new version did not start."),
            (STALLED_START, None, "the new version did not start."),
        ]
        self.server.publish("1.15.0", cases[0][0], signed_for=cases[0][1])
        # The program's own wait for a new version's start: the genuine release at the end starts
        # on a machine as loaded as the tests make it.
        program = self.start(installed)
        page = Page(program)
        for number, (package, signed_for, failure) in enumerate(cases):
            with self.subTest(package=os.path.basename(package), signed_for=signed_for):
                if number:
                    self.server.publish("1.15.0", package, signed_for=signed_for)
                    page.reload()
                wait_for(lambda: len(self.events("check.available")) == number + 1, what="the check")
                if number == 4:
                    page.click("button", "Use dark theme")
                page.click("button", "Application menu — update available")
                page.click("button", "Update available · v1.15.0")
                page.find("dialog", "Updates")
                page.click("button", "Download and install")
                alert = page.find("alert", within="dialog", timeout=60)
                self.assertEqual(page.text(alert), f"Update was not installed: {failure}")
                self.assertFalse(page.run("return arguments[0].disabled",
                                          page.find("button", "Download and install", within="dialog")))
                if number in (3, 5):
                    self.screenshot(page, f"updates-dialog-refused-{'dark' if number > 4 else 'light'}")
                self.assertTrue(filecmp.cmp(installed, PROGRAM, shallow=False))
                self.assertEqual(self.folder_of(installed), folder)
                page.click("button", "Close")
        self.assertEqual([detail for _, detail in self.events("update.failed")],
                         [f"phase={'verifying' if signed_for else 'installing'} error={failure}"
                          for _, signed_for, failure in cases])
        # Only what could run was written and started, each rolled back with its reason.
        tried = ["updater.staged", "updater.trialStarted", "updater.rolledBack"]
        self.assertEqual(self.steps(), [(step, "from=1.14.0 to=1.15.0" + (f" reason={NOT_STARTED}" if
                                                                          step == tried[-1] else ""))
                                        for _ in cases[-2:] for step in tried])
        self.assertIsNone(program.process.poll())
        self.assertEqual(self.events("app.exitRequested"), [])

        # The program is still the instance, which a genuine release takes over from.
        self.server.publish("1.15.0", NEXT_PROGRAM)
        page.reload()
        wait_for(lambda: len(self.events("check.available")) == len(cases) + 1, what="the check")
        page.click("button", "Application menu — update available")
        page.click("button", "Update available · v1.15.0")
        page.click("button", "Download and install")
        self.assertEqual(program.wait(timeout=60), 0)
        self.assertTrue(filecmp.cmp(installed, NEXT_PROGRAM, shallow=False))
        self.assertEqual(self.folder_of(installed), folder)
        wait_for(lambda: self.events("check.current"), what="the new version's check")
        self.assertEqual(self.events("app.started"), [("app.started", "version=1.14.0 platform=linux"),
                                                      ("app.started", "version=1.15.0 platform=linux")])


class UpdateServiceTest(UpdateCase):
    """The shell's updater operations, called from the page as its update flow calls them."""

    def test_a_verified_release_is_installed_and_started(self):
        self.server.publish("1.15.0", NEXT_PROGRAM)
        installed = self.install_program()
        program = self.start(installed)
        update = self.answer(program, "shell:updater.check", {"timeout": 15000})
        self.assertEqual({key: update[key] for key in ("version", "currentVersion", "body")},
                         {"version": "1.15.0", "currentVersion": "1.14.0", "body": "Faster search."})

        program.driver.execute(RECORD_EVENTS)
        self.answer(program, "shell:event.listen", {"event": "download-test"})
        self.assertIsNone(self.answer(program, "shell:updater.download",
                                      {"rid": update["rid"], "timeout": 120000, "event": "download-test"}))
        events = program.driver.execute("return window.__recordedEvents")
        size = os.path.getsize(NEXT_PROGRAM)
        self.assertEqual(events[0], ["download-test", {"event": "Started", "data": {"contentLength": size}}])
        self.assertEqual(events[-1], ["download-test", {"event": "Finished"}])
        self.assertEqual(sum(payload["data"]["chunkLength"] for _, payload in events[1:-1]), size)
        self.assertEqual(self.error(program, "shell:updater.download", {"rid": 99, "timeout": 1, "event": "x"}),
                         "No update with the id 99 is held.")

        program.send("shell:updater.install", {"rid": update["rid"]})
        self.assertEqual(program.wait(), 0)
        self.assertTrue(filecmp.cmp(installed, NEXT_PROGRAM, shallow=False))
        self.assertEqual(os.stat(installed).st_mode & 0o7777, 0o755)
        self.assertEqual(self.folder_of(installed), ["quillstacks"])
        records = [r for r in log_records(self.desktop) if r["event"].startswith("app.")]
        self.assertEqual([(r["event"], r["detail"], r["pid"] == program.process.pid) for r in records],
                         [("app.started", "version=1.14.0 platform=linux", True),
                          ("app.started", "version=1.15.0 platform=linux", False),
                          ("app.exitRequested", None, True), ("app.exited", None, True)])
        # The new version is the instance: a later start hands over to it.
        done = subprocess.run([PROGRAM], env=self.desktop.env, capture_output=True, text=True, timeout=STEP_TIMEOUT)
        self.assertEqual((done.returncode, done.stderr), (0, ""))
        self.assertEqual(len(self.events("app.started")), 2)

    def test_a_new_version_that_does_not_come_up_leaves_the_program_as_it_was(self):
        installed = self.install_program()
        self.server.publish("1.15.0", self.package("ends-at-once", source=shutil.which("false")))
        program = self.start(installed, env={"QS_TEST_START_CONFIRMATION_MS": "120000"})
        update = self.answer(program, "shell:updater.check", {"timeout": 15000})
        self.assertEqual(self.error(program, "shell:updater.install", {"rid": update["rid"]}),
                         "The update has not been downloaded yet.")
        self.answer(program, "shell:updater.download", {"rid": update["rid"], "timeout": 120000, "event": "x"})
        self.assertEqual(self.error(program, "shell:updater.install", {"rid": update["rid"]}),
                         "the new version did not start.")
        self.assertIsNone(program.process.poll())
        self.assertEqual(self.events("app.exitRequested", "app.exited"), [])
        self.assertTrue(filecmp.cmp(installed, PROGRAM, shallow=False))
        self.assertEqual(self.folder_of(installed), ["quillstacks"])
        # It is the running instance again: a later start hands over to it.
        done = subprocess.run([PROGRAM], env=self.desktop.env, capture_output=True, text=True, timeout=STEP_TIMEOUT)
        self.assertEqual((done.returncode, done.stderr), (0, ""))
        self.assertEqual(self.events("app.started"), [("app.started", "version=1.14.0 platform=linux")])
        self.assertIsNone(self.answer(program, "shell:resources.close", {"rid": update["rid"]}))
        self.assertEqual(self.error(program, "shell:updater.install", {"rid": update["rid"]}),
                         f"No update with the id {update['rid']} is held.")

        # Killed while its new version is on trial, it leaves the installed program as it was, and
        # what is left beside it goes with the next start, unless a live process still holds it.
        self.server.publish("1.15.0", STALLED_START)
        update = self.answer(program, "shell:updater.check", {"timeout": 15000})
        self.answer(program, "shell:updater.download", {"rid": update["rid"], "timeout": 120000, "event": "x"})
        program.send("shell:updater.install", {"rid": update["rid"]})
        # It runs on after the kill, in the process group that the test ends with the program.
        stalled = int(program.wait_line(r"stalled start (\d+)").group(1))
        self.assertEqual(len([name for name in self.folder_of(installed) if name.startswith(".quillstacks.update-")]),
                         1)
        # Killed once it has logged the start, which the new version's first words may come before.
        self.assertEqual(self.trial_pid(2), stalled)
        os.kill(program.process.pid, signal.SIGKILL)
        program.wait()
        # The new version holds the guard and its file with them for as long as it runs; a later
        # start comes up once it has ended.
        os.kill(stalled, signal.SIGKILL)
        ProcessOf(stalled).wait()
        library_folder = os.path.dirname(self.installed_library)
        left = {os.path.join(os.path.dirname(installed), ".quillstacks.install"): "half a program",
                os.path.join(library_folder, ".library.testing.sqlite3.quillstacks-copy-Qw12Er"): "half a copy",
                os.path.join(library_folder, ".library.testing.sqlite3.quillstacks-copy-Qw12Er-journal"): "its journal"}
        held = os.path.join(library_folder, ".library.testing.sqlite3.quillstacks-copy-Hd34Ld")
        for path, text in {**left, held: "a copy being written"}.items():
            with open(path, "w", encoding="utf-8") as out:
                out.write(text)
        with open(held, encoding="utf-8") as holder:
            fcntl.flock(holder, fcntl.LOCK_EX)
            later = self.start(installed)
            self.assertEqual(self.answer(later, "runtime_info")["appVersion"], "1.14.0")
            self.assertTrue(filecmp.cmp(installed, PROGRAM, shallow=False))
            self.assertEqual(self.folder_of(installed), ["quillstacks"])
            self.assertEqual([os.path.exists(path) for path in left], [False, False, False])
            self.assertTrue(os.path.exists(held))
        self.assertEqual(self.quit(later), 0)

class UpdateTrialTest(UpdateCase):
    """The new version on trial, held at chosen moments while the programs around it are ended or
    started: one instance, one panel and the installed library at every moment."""

    def test_the_new_version_finishes_the_update_when_the_old_one_ends_right_after_starting_it(self):
        installed = self.install_program()
        self.server.publish("1.15.0", NEXT_PROGRAM)
        for number, ending in enumerate((signal.SIGKILL, signal.SIGTERM), start=1):
            with self.subTest(signal=ending.name):
                shutil.copy2(PROGRAM, installed)
                old = self.start(installed, env={"QS_TEST_TRIAL_STOP_AT": "start", **LONG_START_WAIT})
                old.send("shell:updater.install", {"rid": self.release_ready(old)})
                pid = self.trial_pid(number)
                self.wait_stopped(pid)
                os.kill(old.process.pid, ending)
                old.wait()
                os.kill(pid, signal.SIGCONT)

                new = StartedProgram(old, pid)
                new.window_id(pid)
                self.assertTrue(filecmp.cmp(installed, NEXT_PROGRAM, shallow=False))
                self.assertEqual(self.folder_of(installed), ["quillstacks"])
                info = self.answer(new, "runtime_info")
                self.assertEqual((info["testLibrary"], info["appVersion"]), (False, "1.15.0"))
                bank = f"Saved after {ending.name}"
                self.answer(new, "change_library", {"change": {"type": "createBank", "name": bank}})
                self.assertIn((bank,), query(self.installed_library, "SELECT name FROM banks"))
                self.assertFalse(os.path.exists(self.testing_library))
                # The new version is the instance: a later start toggles its panel.
                self.launch(installed)
                wait_for(lambda: not new.visible_windows(pid), what="the panel hidden")

                self.assertEqual(self.steps(old.process.pid)[-2:], [("updater.staged", "from=1.14.0 to=1.15.0"),
                                                                    ("updater.trialStarted", "from=1.14.0 to=1.15.0")])
                self.assertEqual(self.steps(pid), [("updater.confirmed", "from=1.14.0 to=1.15.0"),
                                                   ("updater.installed", "from=1.14.0 to=1.15.0")])
                self.assertEqual(self.quit(new), 0)
        self.assertEqual([event for event, _ in self.steps()].count("updater.rolledBack"), 0)

    def test_a_launch_at_the_new_versions_start_reaches_the_old_one_and_one_panel_is_ever_shown(self):
        installed = self.install_program()
        self.server.publish("1.15.0", NEXT_PROGRAM)
        watcher = self.desktop.start_program([MAP_WATCHER, "quillstacks"])
        watcher.wait_line("watching")
        old = self.start(installed, env={"QS_TEST_TRIAL_STOP_AT": "start", **LONG_START_WAIT})
        old.send("shell:updater.install", {"rid": self.release_ready(old)})
        pid = self.trial_pid()
        self.wait_stopped(pid)

        # The old version is the instance while the new one starts: a later start toggles its panel.
        self.launch(installed)
        wait_for(lambda: not old.visible_windows(), what="the old panel hidden")
        self.launch(installed)
        old.window_id()
        self.assertEqual(len(self.events("app.started")), 1)
        self.answer(old, "shell:window.setSize", {"width": 500, "height": 700})
        self.answer(old, "shell:window.setPosition", {"x": 240, "y": 120})

        os.kill(pid, signal.SIGCONT)
        self.assertEqual(old.wait(timeout=60), 0)
        new = StartedProgram(old, pid)
        new.window_id(pid)
        self.assertTrue(filecmp.cmp(installed, NEXT_PROGRAM, shallow=False))
        self.assertEqual(self.folder_of(installed), ["quillstacks"])
        self.launch(installed)
        wait_for(lambda: not new.visible_windows(pid), what="the new panel hidden")

        # Never two panels on the screen; the new one shows where and as the old one was.
        mapped, most, last = set(), 0, None
        for line in watcher.stdout_lines[1:]:
            kind, window, *rest = line.split()
            if kind == "map":
                mapped.add(window)
                last = rest
            else:
                mapped.discard(window)
            most = max(most, len(mapped))
        self.assertEqual(most, 1)
        self.assertEqual(last, [str(pid), "240", "120", "500", "700"])
        self.assertEqual(self.steps(), [("updater.staged", "from=1.14.0 to=1.15.0"),
                                        ("updater.trialStarted", "from=1.14.0 to=1.15.0"),
                                        ("updater.confirmed", "from=1.14.0 to=1.15.0"),
                                        ("updater.installed", "from=1.14.0 to=1.15.0")])

    def test_a_new_version_that_ends_before_it_is_in_place_leaves_the_old_one_running(self):
        installed = self.install_program()
        self.server.publish("1.15.0", NEXT_PROGRAM)
        program = self.start(installed, env={"QS_TEST_TRIAL_STOP_AT": "rename,renamed", **LONG_START_WAIT})
        page = Page(program)
        wait_for(lambda: self.events("check.available"), what="the check")
        page.click("button", "Application menu — update available")
        page.click("button", "Update available · v1.15.0")
        page.find("dialog", "Updates")
        # Ended after confirming, before its file is put in place; then once it is in place, but
        # before the old version has heard so.
        for number, moments in enumerate((["rename"], ["rename", "renamed"]), start=1):
            with self.subTest(moments=moments):
                page.click("button", "Download and install")
                pid = self.trial_pid(number)
                self.wait_stopped(pid)
                self.assertTrue(filecmp.cmp(installed, PROGRAM, shallow=False))
                if "renamed" in moments:
                    os.kill(pid, signal.SIGCONT)
                    wait_for(lambda: filecmp.cmp(installed, NEXT_PROGRAM, shallow=False), what="the file in place")
                    self.wait_stopped(pid)
                # Neither panel is on the screen while the new version is held there.
                self.assertEqual((program.visible_windows(), program.visible_windows(pid)), ([], []))
                os.kill(pid, signal.SIGKILL)
                self.assertEqual(page.text(page.find("alert", within="dialog", timeout=60)),
                                 f"Update was not installed: {NOT_STARTED}")
                program.window_id()
                self.assertTrue(filecmp.cmp(installed, PROGRAM, shallow=False))
                self.assertEqual(self.folder_of(installed), ["quillstacks"])
                self.assertEqual(self.steps(program.process.pid)[-1],
                                 ("updater.rolledBack", f"from=1.14.0 to=1.15.0 reason={NOT_STARTED}"))
                self.assertEqual(self.steps(pid), [("updater.confirmed", "from=1.14.0 to=1.15.0")])
        self.assertIsNone(program.process.poll())
        # It is the instance again: a later start toggles its panel.
        self.launch(installed)
        wait_for(lambda: not program.visible_windows(), what="the panel hidden")
        self.assertEqual(len(self.events("app.started")), 3)

    def test_an_update_killed_mid_way_leaves_nothing_beside_a_linked_programs_file(self):
        # The installed program is a link; updates are written beside the file it leads to.
        link = self.install_program()
        real = os.path.join(self.desktop.folder("home"), "programs", "quillstacks")
        os.makedirs(os.path.dirname(real))
        os.rename(link, real)
        os.symlink(real, link)
        self.server.publish("1.15.0", NEXT_PROGRAM)
        old = self.start(link, env={"QS_TEST_TRIAL_STOP_AT": "start", **LONG_START_WAIT})
        old.send("shell:updater.install", {"rid": self.release_ready(old)})
        pid = self.trial_pid()
        self.wait_stopped(pid)
        self.assertEqual(self.folder_of(link), ["quillstacks"])
        self.assertEqual([name.startswith(".quillstacks.update-") for name in self.folder_of(real)], [True, False])
        os.kill(old.process.pid, signal.SIGKILL)
        old.wait()
        os.kill(pid, signal.SIGKILL)
        ProcessOf(pid).wait()

        later = self.start(link)
        self.assertEqual(self.answer(later, "runtime_info")["appVersion"], "1.14.0")
        self.assertTrue(os.path.islink(link))
        self.assertTrue(filecmp.cmp(real, PROGRAM, shallow=False))
        self.assertEqual((self.folder_of(link), self.folder_of(real)), (["quillstacks"], ["quillstacks"]))
        self.assertEqual(self.steps(), [("updater.staged", "from=1.14.0 to=1.15.0"),
                                        ("updater.trialStarted", "from=1.14.0 to=1.15.0")])
        self.assertEqual(self.quit(later), 0)


if __name__ == "__main__":
    unittest.main()
