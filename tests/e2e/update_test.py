"""Updates end to end: the installed copy of the test build finds a newer release on the tests'
own HTTPS update server, downloads and verifies it, installs it over itself and starts again as
the new version.

Needs, beside what desktop_test.py needs, QS_NEXT_PROGRAM (the test build as release 1.15.0) and
the update server's QS_UPDATE_MATERIAL, QS_UPDATE_ADDRESS and QS_UPDATE_PORT.
"""

import filecmp
import json
import os
import subprocess
import unittest

from desktop_test import PROGRAM, RECORD_EVENTS, DesktopCase, log_records
from harness import STEP_TIMEOUT, UpdateServer, wait_for
from page import Page

SCREENSHOTS = os.environ.get("QS_SCREENSHOTS", "")

NEXT_PROGRAM = os.environ.get("QS_NEXT_PROGRAM", "")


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


class UpdateFlowTest(UpdateCase):
    """The page's update flow in the installed copy and in a testing copy."""

    def checks(self):
        return self.events("check.started", "check.available", "check.current", "check.failed")

    def test_only_the_installed_copy_checks_once_and_refuses_a_package_that_does_not_verify(self):
        # Sent slowly and without a length; the bytes served are not the ones signed.
        release = os.path.join(self.desktop.root, "release")
        size = 32 * 1024 * 1024
        with open(release, "wb") as out:
            out.write(b"q" * size)
        self.server.publish("1.15.0", release, mode="/slow/nolength")
        with open(os.path.join(self.server.root, "packages", "release"), "r+b") as served:
            served.write(b"x")
        testing = self.start()
        installed = self.install_program()
        self.assertEqual(self.quit(testing), 0)
        self.assertEqual(self.checks(), [])

        program = self.start(installed)
        wait_for(lambda: len(self.checks()) == 2, what="the check")
        self.assertEqual(self.checks(), [("check.started", "timeoutMs=15000"),
                                         ("check.available", "current=1.14.0 available=1.15.0")])

        # Without a length the bar shows no value; the failure after "Finished" is the verification's.
        page = Page(program)
        page.click("button", "Application menu — update available")
        page.click("button", "Update available · v1.15.0")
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
            ("update.requested", "version=1.15.0 cached=false"),
            ("download.started", "version=1.15.0 timeoutMs=120000"),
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
        wait_for(lambda: self.events("check.current"), what="the new version's check")
        records = [(r["event"], r["detail"], r["pid"] == program.process.pid) for r in log_records(self.desktop)]
        steps = [(event, detail) for event, detail, _ in records if event not in ("update.heartbeat",)]
        self.assertEqual(steps[steps.index(("update.requested", "version=1.15.0 cached=false")):], [
            ("update.requested", "version=1.15.0 cached=false"),
            ("download.started", "version=1.15.0 timeoutMs=120000"),
            ("download.response", f"total={size}"),
            ("download.finished", f"downloaded={size}; signature verification starting"),
            ("verification.completed", f"downloaded={size}"),
            ("install.started", "version=1.15.0"),
            ("app.exitRequested", None),
            ("app.exited", None),
            ("app.started", "version=1.15.0 platform=linux"),
            ("check.started", "timeoutMs=15000"),
            ("check.current", None),
        ])
        self.assertEqual([own for event, _, own in records if event.startswith("app.")], [True, True, True, False])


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
        started = wait_for(lambda: self.events("app.started")[1:], what="the new version's start")
        self.assertEqual(started, [("app.started", "version=1.15.0 platform=linux")])
        records = [r for r in log_records(self.desktop) if r["event"].startswith("app.")]
        self.assertEqual([(r["event"], r["pid"] == program.process.pid) for r in records],
                         [("app.started", True), ("app.exitRequested", True), ("app.exited", True),
                          ("app.started", False)])

    def test_a_release_that_cannot_start_leaves_the_program_running(self):
        package = os.path.join(self.desktop.root, "not-a-program")
        with open(package, "w", encoding="utf-8") as text:
            text.write("a signed release that is no program\n")
        self.server.publish("1.15.0", package)
        program = self.start(self.install_program())
        update = self.answer(program, "shell:updater.check", {"timeout": 15000})
        self.assertEqual(self.error(program, "shell:updater.install", {"rid": update["rid"]}),
                         "The update has not been downloaded yet.")
        self.answer(program, "shell:updater.download", {"rid": update["rid"], "timeout": 120000, "event": "x"})
        self.assertEqual(self.answer(program, "shell:updater.install", {"rid": update["rid"]}),
                         {"restartError": "Exec format error (os error 8)"})
        self.assertIsNone(program.process.poll())
        self.assertEqual(self.events("app.exitRequested", "app.exited"), [])
        # It is still the running instance: a later start hands over to it.
        done = subprocess.run([PROGRAM], env=self.desktop.env, capture_output=True, text=True, timeout=STEP_TIMEOUT)
        self.assertEqual((done.returncode, done.stderr), (0, ""))
        self.assertEqual(self.events("app.started"), [("app.started", "version=1.14.0 platform=linux")])
        self.assertIsNone(self.answer(program, "shell:resources.close", {"rid": update["rid"]}))
        self.assertEqual(self.error(program, "shell:updater.install", {"rid": update["rid"]}),
                         f"No update with the id {update['rid']} is held.")


if __name__ == "__main__":
    unittest.main()
