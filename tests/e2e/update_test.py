"""Updates end to end: the installed copy of the test build finds a newer release on the tests'
own HTTPS update server, downloads and verifies it, starts it as the new version and, once that
has come up, puts it in its own place; a release that is not the one offered, or that cannot run
or does not come up, leaves the installed program as it was.

Needs, beside what desktop_test.py needs, QS_NEXT_PROGRAM (the test build as release 1.15.0),
QS_STALLED_START (a program that starts and never comes up) and the update server's
QS_UPDATE_MATERIAL, QS_UPDATE_ADDRESS and QS_UPDATE_PORT.
"""

import fcntl
import filecmp
import json
import os
import shutil
import signal
import subprocess
import unittest

from desktop_test import PROGRAM, DesktopCase, log_records
from harness import STEP_TIMEOUT, UpdateServer, wait_for
from page import RECORD_EVENTS, Page

SCREENSHOTS = os.environ.get("QS_SCREENSHOTS", "")

NEXT_PROGRAM = os.environ.get("QS_NEXT_PROGRAM", "")
STALLED_START = os.environ.get("QS_STALLED_START", "")
# How long the program under test waits for a new version's start, where the default would only
# make a test slow.
SHORT_START_WAIT = {"QS_TEST_START_CONFIRMATION_MS": "3000"}


class UpdateCase(DesktopCase):
    def setUp(self):
        super().setUp()
        self.server = UpdateServer(self.desktop.folder("updates"))
        self.addCleanup(self.server.stop)

    def events(self, *names):
        return [(r["event"], r["detail"]) for r in log_records(self.desktop) if r["event"] in names]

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
            ("app.exitRequested", None),
            ("app.exited", None),
        ])
        self.assertEqual([(event, detail) for event, detail, own in records if not own], [
            ("app.started", "version=1.15.0 platform=linux"),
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
            (self.package("ends-at-once", source=shutil.which("false")), None, "the new version did not start."),
            (STALLED_START, None, "the new version did not start."),
        ]
        self.server.publish("1.15.0", cases[0][0], signed_for=cases[0][1])
        program = self.start(installed, env=SHORT_START_WAIT)
        page = Page(program)
        for number, (package, signed_for, failure) in enumerate(cases):
            with self.subTest(package=os.path.basename(package), signed_for=signed_for):
                if number:
                    self.server.publish("1.15.0", package, signed_for=signed_for)
                    page.reload()
                wait_for(lambda: len(self.events("check.available")) == number + 1, what="the check")
                if number == 3:
                    page.click("button", "Use dark theme")
                page.click("button", "Application menu — update available")
                page.click("button", "Update available · v1.15.0")
                page.find("dialog", "Updates")
                page.click("button", "Download and install")
                alert = page.find("alert", within="dialog", timeout=60)
                self.assertEqual(page.text(alert), f"Update was not installed: {failure}")
                self.assertFalse(page.run("return arguments[0].disabled",
                                          page.find("button", "Download and install", within="dialog")))
                if number in (2, 4):
                    self.screenshot(page, f"updates-dialog-refused-{'dark' if number > 3 else 'light'}")
                self.assertTrue(filecmp.cmp(installed, PROGRAM, shallow=False))
                self.assertEqual(self.folder_of(installed), folder)
                page.click("button", "Close")
        self.assertEqual([detail for _, detail in self.events("update.failed")],
                         [f"phase={'verifying' if signed_for else 'installing'} error={failure}"
                          for _, signed_for, failure in cases])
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
        program.wait_line(r"stalled start \d+")
        self.assertEqual(len([name for name in self.folder_of(installed) if name.startswith(".quillstacks.update-")]),
                         1)
        os.kill(program.process.pid, signal.SIGKILL)
        program.wait()
        library_folder = os.path.dirname(self.installed_library)
        left = {os.path.join(os.path.dirname(installed), ".quillstacks.install"): "half a program",
                os.path.join(library_folder, "library.testing.sqlite3.Qw12Er"): "half a copy",
                os.path.join(library_folder, "library.testing.sqlite3.Qw12Er-journal"): "its journal"}
        held = os.path.join(library_folder, "library.testing.sqlite3.Hd34Ld")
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


if __name__ == "__main__":
    unittest.main()
