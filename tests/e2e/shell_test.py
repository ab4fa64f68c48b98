"""The shell end to end: a test program opens it with a test page and a placeholder dispatcher
under a private desktop, and the tests drive the page through WebDriver and look at the window
through the X server.

    shell_test.py <shell_host> <close_request> [unittest arguments]
"""

import base64
import hashlib
import http.server
import json
import os
import re
import signal
import sys
import threading
import unittest

from harness import BRIDGE_CALL, Desktop, wait_for

HOST = CLOSE_REQUEST = None
PAGE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "shell_page")

POLICY = ("default-src 'self'; script-src 'self' {hash}; style-src 'self'; img-src 'self' data:; "
          "connect-src ipc://localhost; object-src 'none'; base-uri 'none'; frame-src 'none'")


class ShellTest(unittest.TestCase):
    """One program for the whole class; each test leaves the window as it found it."""

    @classmethod
    def setUpClass(cls):
        cls.desktop = cls.enterClassContext(Desktop())
        cls.program = cls.desktop.start_program([HOST])
        cls.program.wait_line(r"ready \d+")
        cls.page = cls.program.webdriver()
        cls.window = cls.program.window_id()

    def call(self, command, args=None):
        return self.program.call(command, args)

    def answer(self, command, args=None):
        result = self.call(command, args)
        self.assertTrue(result["ok"], result)
        return result["answer"]

    def error(self, command, args=None):
        result = self.call(command, args)
        self.assertFalse(result["ok"], result)
        return result["error"]

    def x11(self, *args):
        return self.desktop.x11(*args)

    def geometry(self):
        info = self.x11("xwininfo", "-id", self.window)
        field = lambda name: int(re.search(rf"{name}:\s+(-?\d+)", info).group(1))
        return {"x": field("Absolute upper-left X"), "y": field("Absolute upper-left Y"),
                "width": field("Width"), "height": field("Height"), "depth": field("Depth"),
                "mapped": "IsViewable" in info}

    # The window as the configuration makes it.

    def test_window_is_the_configured_panel(self):
        geometry = self.geometry()
        self.assertEqual((geometry["width"], geometry["height"]), (420, 800))
        self.assertEqual(geometry["depth"], 32, "an RGBA visual, for the transparent corners")
        # Centred on the 1920 x 1080 screen.
        self.assertEqual((geometry["x"], geometry["y"]), (750, 140))
        properties = self.x11("xprop", "-id", self.window)
        self.assertIn('_NET_WM_NAME(UTF8_STRING) = "quillstacks"', properties)
        state = re.search(r"_NET_WM_STATE\(ATOM\) = (.*)", properties).group(1)
        for atom in ("_NET_WM_STATE_ABOVE", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"):
            self.assertIn(atom, state)
        self.assertNotIn("MAXIMIZED", state)
        self.assertIn("minimum size: 320 by 460", properties)
        # Motif hints: functions move, resize and close (no maximise, no minimise); no decorations.
        hints = re.search(r"_MOTIF_WM_HINTS\(_MOTIF_WM_HINTS\) = (.*)", properties).group(1)
        self.assertEqual([int(v, 0) for v in hints.split(", ")][:3], [3, 0x2 | 0x4 | 0x20, 0])
        icon = self.x11("xprop", "-id", self.window, "-notype", "32c", "_NET_WM_ICON")
        self.assertTrue(icon.startswith("_NET_WM_ICON = 256, 256, 0, 0,"), icon[:80])

    def policy_of_page(self):
        """The policy the page was served with, as a violation of it reports it."""
        return self.page.execute_async(
            "const done = arguments[0];"
            "document.addEventListener('securitypolicyviolation', e => done(e.originalPolicy), {once: true});"
            "const script = document.createElement('script'); script.textContent = '0';"
            "document.body.appendChild(script); script.remove();")

    def test_page_is_served_with_its_policy_and_script_hash(self):
        with open(f"{PAGE}/assets/page.js", "rb") as script:
            digest = base64.b64encode(hashlib.sha256(script.read()).digest()).decode()
        expected = POLICY.format(hash=f"'sha256-{digest}'")
        self.assertEqual(self.policy_of_page(), expected)
        # A path that names no file is answered with the page and its policy.
        try:
            self.page.navigate("quillstacks://localhost/manage")
            wait_for(lambda: self.page.execute("return document.getElementById('root').dataset.loaded"),
                     what="the page at /manage")
            self.assertEqual(self.page.execute("return location.pathname"), "/manage")
            self.assertEqual(self.policy_of_page(), expected)
        finally:
            self.page.navigate("quillstacks://localhost/index.html")

    def test_policy_blocks_all_but_the_pages_own_files(self):
        outcome = self.page.execute_async(
            "const done = arguments[0];"
            "const seen = new Set();"
            "document.addEventListener('securitypolicyviolation', e => seen.add(e.effectiveDirective));"
            "const script = document.createElement('script'); script.textContent = 'window.inlineRan = true;';"
            "document.body.appendChild(script);"
            "const frame = document.createElement('iframe'); frame.src = '/index.html'; document.body.appendChild(frame);"
            "const object = document.createElement('object'); object.data = '/assets/page.css';"
            "document.body.appendChild(object);"
            "const base = document.createElement('base'); base.href = 'https://example.invalid/';"
            "document.head.appendChild(base);"
            "const other = document.createElement('script'); other.src = 'https://example.invalid/x.js';"
            "document.body.appendChild(other);"
            "const image = new Image();"
            "const loaded = new Promise(r => { image.onload = () => r(true); image.onerror = () => r(false); });"
            "image.src = 'data:image/gif;base64,R0lGODlhAQABAAAAACH5BAEKAAEALAAAAAABAAEAAAICTAEAOw==';"
            "const fetched = fetch('http://127.0.0.1:9/').then(() => 'connected', () => 'refused');"
            "const bridged = fetch('ipc://elsewhere/echo', {method: 'POST', body: '{}'})"
            "  .then(() => 'connected', () => 'refused');"
            "const wanted = ['script-src-elem', 'frame-src', 'object-src', 'base-uri', 'connect-src'];"
            "Promise.all([loaded, fetched, bridged]).then(async ([image, fetch, bridge]) => {"
            "  const deadline = Date.now() + 20000;"
            "  while (!wanted.every(d => seen.has(d)) && Date.now() < deadline)"
            "    await new Promise(r => setTimeout(r, 50));"
            "  for (const node of [script, frame, object, base, other]) node.remove();"
            "  done({image, fetch, bridge, inline: window.inlineRan === true, seen: [...seen].sort()});"
            "});")
        self.assertTrue(outcome["image"], "a data URL image loads")
        self.assertEqual(outcome["fetch"], "refused")
        self.assertEqual(outcome["bridge"], "refused", "the bridge is on its own host only")
        self.assertFalse(outcome["inline"])
        for directive in ("script-src-elem", "frame-src", "object-src", "base-uri", "connect-src"):
            self.assertIn(directive, outcome["seen"])

    def test_navigation_away_and_new_windows_are_refused(self):
        requests = []

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                requests.append(self.path)
                self.send_response(200)
                self.end_headers()

            def log_message(self, *args):
                pass

        # Threads of their own, since the web view may open a connection that never sends a request.
        server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        server.block_on_close = False
        thread = threading.Thread(target=server.serve_forever, daemon=True)
        thread.start()
        try:
            url = f"http://127.0.0.1:{server.server_port}/"
            outcome = self.page.execute_async(
                BRIDGE_CALL + "const [url, done] = arguments;"
                "const opened = window.open(url);"
                "const link = document.createElement('a'); link.href = url; document.body.appendChild(link);"
                "link.click();"
                "const blank = document.createElement('a'); blank.href = url; blank.target = '_blank';"
                "document.body.appendChild(blank); blank.click();"
                "link.remove(); blank.remove();"
                # A call to the bridge goes after the navigations' policy checks.
                "bridgeCall('echo').then(() => done({opened: opened === null ? null : 'a window'}));", url)
            self.assertIsNone(outcome["opened"])
            self.assertEqual(self.page.execute("return location.href"), "quillstacks://localhost/index.html")
            self.assertEqual(self.answer("echo", {"still": "here"}), '{"still":"here"}')
            self.assertEqual(requests, [])
        finally:
            server.shutdown()
            server.server_close()

    # The bridge.

    def test_commands_reach_the_dispatcher_and_answer_once(self):
        self.assertEqual(self.answer("echo", {"b": [1, 2.5, "é"], "a": None}), '{"a":null,"b":[1,2.5,"é"]}')
        self.assertEqual(self.error("fail", {"text": "Changes were refused."}), "Changes were refused.")
        self.assertEqual(self.answer("blocking", {"n": 7}), '{"n":7}')
        self.assertEqual(self.error("drop"), "The command drop ended without an answer.")
        self.assertEqual(self.error("load_Library"), "Command `load_Library` not found.")
        self.assertEqual(self.error("fail", {}), "Missing argument `text` of command `fail`.")
        self.assertEqual(self.error("echo", [1]), "The arguments of command `echo` must be an object.")
        # The page's strings may hold half of a pair, which its JSON writes as an escape.
        self.assertEqual(self.error("echo", {"text": "\ud83d!"}),
                         "The arguments of command `echo` hold the lone surrogate \\ud83d, which is no character.")
        # A large answer arrives whole, its characters split between the pieces it comes in.
        text = "é✓ " * 150000
        self.assertEqual(self.answer("echo", {"text": text}), json.dumps({"text": text}, ensure_ascii=False,
                                                                        separators=(",", ":")))

    def test_only_a_post_of_the_page_is_a_call(self):
        outcome = self.page.execute_async(
            "const done = arguments[0];"
            "fetch('ipc://localhost/echo').then(async r => done([r.status, await r.text()]), e => done(String(e)));")
        self.assertEqual(outcome, [403, "Only the program's own page may call it."])

    def test_shell_operations_outside_the_grants_are_refused(self):
        for command in ("shell:window.maximize", "shell:window.close", "shell:app.exit", "shell:"):
            self.assertEqual(self.error(command), f"The shell operation `{command}` is not allowed.")
        self.assertEqual(self.error("shell:window.setSize", {"width": "wide", "height": 500}),
                         "Invalid argument `width` of command `shell:window.setSize`: a number was expected, "
                         "a string was given.")

    def test_the_updater_operations_take_only_updates_the_shell_holds(self):
        self.assertEqual(self.error("shell:updater.check"),
                         "Missing argument `timeout` of command `shell:updater.check`.")
        for command in ("shell:updater.download", "shell:updater.install"):
            self.assertEqual(self.error(command, {"rid": 1, "timeout": 1000, "event": "e"}),
                             "No update with the id 1 is held.")
        self.assertIsNone(json.loads(self.answer("shell:resources.close", {"rid": 1})))

    def test_events_reach_the_page_while_it_listens_or_wait_for_it(self):
        events = lambda: json.loads(self.page.execute("return document.body.dataset.events || '[]'"))
        listener = int(self.answer("shell:event.listen", {"event": "ping"}))
        self.answer("emit", {"event": "unheard", "payload": 1})
        self.answer("emit", {"event": "unheard", "payload": 2})
        self.answer("emit", {"event": "ping", "payload": {"n": 1, "text": "\u2028é"}})
        wait_for(events, what="the event")
        self.answer("shell:event.unlisten", {"event": "ping", "id": listener})
        self.answer("emit", {"event": "ping", "payload": 3})
        self.answer("echo")
        self.assertEqual(events(), [{"name": "ping", "payload": {"n": 1, "text": "\u2028é"}}])
        # What nobody heard waits for its first listener: the last of each name, once.
        for name, payload in (("unheard", 2), ("ping", 3)):
            self.answer("shell:event.listen", {"event": name})
            wait_for(lambda: events()[-1] == {"name": name, "payload": payload}, what=f"the held {name}")
        self.answer("shell:event.listen", {"event": "unheard"})
        self.answer("echo")
        self.assertEqual([event["payload"] for event in events()], [{"n": 1, "text": "\u2028é"}, 2, 3])

    def test_log_folder_is_under_the_local_data_folder(self):
        self.assertEqual(self.answer("log_dir"), f'"{self.desktop.folder("data")}/local.quillstack/logs"')

    def test_clipboard_takes_the_text(self):
        self.answer("shell:clipboard.writeText", {"text": "Draft ✓ — été"})
        self.assertEqual(self.x11("xclip", "-o", "-selection", "clipboard"), "Draft ✓ — été")
        # Text on the clipboard ends at a NUL: a text that holds one is refused whole.
        self.assertEqual(self.error("shell:clipboard.writeText", {"text": "before\u0000after"}),
                         "The text holds the character U+0000, which the clipboard cannot carry.")
        self.assertEqual(self.x11("xclip", "-o", "-selection", "clipboard"), "Draft ✓ — été")

    # The window's operations.

    def test_sizes_and_positions_are_physical_and_follow_the_requests(self):
        self.assertEqual(self.answer("shell:window.scaleFactor"), "1")
        monitor = json.loads(self.answer("shell:window.currentMonitor"))
        self.assertEqual(monitor["size"], {"width": 1920, "height": 1080})
        self.assertEqual(monitor["position"], {"x": 0, "y": 0})
        self.assertEqual(monitor["workArea"]["size"], {"width": 1920, "height": 1080})
        self.assertEqual(monitor["scaleFactor"], 1)
        start = self.geometry()
        try:
            self.answer("shell:window.setSize", {"width": 500.4, "height": 600})
            # Answered once the window has its new size.
            self.assertEqual(self.answer("shell:window.innerSize"), '{"height":600,"width":500}')
            self.assertEqual(self.answer("shell:window.outerSize"), '{"height":600,"width":500}')
            self.answer("shell:window.setPosition", {"x": 100, "y": 120})
            self.assertEqual(self.answer("shell:window.outerPosition"), '{"x":100,"y":120}')
            geometry = self.geometry()
            self.assertEqual((geometry["x"], geometry["y"], geometry["width"], geometry["height"]),
                             (100, 120, 500, 600))
            self.answer("shell:window.setMinSize", {"width": 550, "height": 650})
            wait_for(lambda: "minimum size: 550 by 650" in self.x11("xprop", "-id", self.window, "WM_NORMAL_HINTS"),
                     what="the new minimum size")
            # Smaller than the minimum: the window takes the minimum.
            self.answer("shell:window.setSize", {"width": 400, "height": 400})
            self.assertEqual(self.answer("shell:window.innerSize"), '{"height":650,"width":550}')
        finally:
            self.answer("shell:window.setMinSize", {"width": 320, "height": 460})
            self.answer("shell:window.setSize", {"width": start["width"], "height": start["height"]})
            self.answer("shell:window.setPosition", {"x": start["x"], "y": start["y"]})

    def test_zoom_follows_the_page_but_not_keys_or_wheel(self):
        self.assertEqual(self.page.execute("return window.innerWidth"), 420)
        try:
            self.answer("shell:webview.setZoom", {"value": 1.25})
            wait_for(lambda: self.page.execute("return window.innerWidth") == 336, what="the zoom")
        finally:
            self.answer("shell:webview.setZoom", {"value": 1})
        wait_for(lambda: self.page.execute("return window.innerWidth") == 420, what="the zoom back")
        self.assertTrue(self.error("shell:webview.setZoom", {"value": 0}).endswith("a zoom factor above 0 was expected."))
        recorded = lambda key: self.page.execute(f"return JSON.parse(document.body.dataset.{key} || '[]')")
        self.x11("xdotool", "mousemove", "--window", self.window, "200", "400")
        self.x11("xdotool", "key", "ctrl+plus", "ctrl+minus", "ctrl+0", "x")
        wait_for(lambda: "x" in recorded("keys"), what="the keys to reach the page")
        self.assertEqual(recorded("keys")[-4:], ["ctrl++", "ctrl+-", "ctrl+0", "x"])
        self.x11("xdotool", "keydown", "ctrl", "click", "4", "click", "5", "keyup", "ctrl", "click", "5")
        wait_for(lambda: "plain" in recorded("wheels"), what="the wheel to reach the page")
        # The wheel with Control held never reaches the page.
        self.assertEqual(recorded("wheels"), ["plain"])
        self.assertEqual(self.page.execute("return window.innerWidth"), 420)

    def test_hide_and_show_from_any_thread(self):
        self.assertEqual(self.answer("visible_from_thread"), "true")
        self.answer("shell:window.hide")
        wait_for(lambda: not self.geometry()["mapped"], what="the window to hide")
        self.assertEqual(self.answer("visible_from_thread"), "false")
        self.answer("show_from_thread")
        wait_for(lambda: self.geometry()["mapped"], what="the window to show")
        self.assertEqual(self.answer("visible_from_thread"), "true")

    def focused(self):
        return self.x11("xdotool", "getwindowfocus").strip()

    def test_panel_control_from_a_worker_thread(self):
        root = re.search(r"Window id: (0x[0-9a-f]+)", self.x11("xwininfo", "-root")).group(1)
        panel = str(int(self.window, 0))
        self.answer("toggle_panel")
        wait_for(lambda: not self.geometry()["mapped"], what="the panel to hide")
        self.assertEqual(self.answer("visible_from_thread"), "false")
        self.answer("toggle_panel")
        wait_for(lambda: self.geometry()["mapped"] and self.focused() == panel, what="the panel in front")
        # Shown already: it stays shown and is brought to the front again.
        self.x11("xdotool", "windowfocus", "--sync", root)
        self.answer("show_panel")
        wait_for(lambda: self.focused() == panel, what="the panel in front")
        self.assertTrue(self.geometry()["mapped"])

    def test_close_request_goes_to_the_window_listeners(self):
        start = len(self.program.stdout_lines)
        self.desktop.x11(CLOSE_REQUEST, self.window)
        self.program.wait_line("close-requested", start=start)
        wait_for(lambda: not self.geometry()["mapped"], what="the listener to hide the window")
        self.assertIsNone(self.program.process.poll())
        self.answer("show_from_thread")
        wait_for(lambda: self.geometry()["mapped"], what="the window to show")

    def test_drag_region_moves_the_window(self):
        start = self.geometry()
        drags = lambda: int(self.page.execute("return document.body.dataset.drags || '0'"))
        before = drags()
        try:
            self.x11("xdotool", "mousemove", "--window", self.window, "200", "20", "mousedown", "1")
            wait_for(lambda: drags() > before, what="the drag to start")
            self.x11("xdotool", "mousemove_relative", "--sync", "--", "-120", "60")
            self.x11("xdotool", "mousemove_relative", "--sync", "--", "-10", "5")
            self.x11("xdotool", "mouseup", "1")
            wait_for(lambda: self.geometry()["x"] != start["x"], what="the window to move")
            moved = self.geometry()
            self.assertEqual((moved["x"] - start["x"], moved["y"] - start["y"]), (-130, 65))
        finally:
            self.answer("shell:window.setPosition", {"x": start["x"], "y": start["y"]})


class ShellExitTest(unittest.TestCase):
    """Ending the program: each test starts its own."""

    def setUp(self):
        self.desktop = self.enterContext(Desktop())

    def start(self, *args):
        program = self.desktop.start_program([HOST, *args])
        return program, int(program.wait_line(r"ready (\d+).*").group(1))

    def run_events(self, program):
        return [line for line in program.stdout_lines if line.startswith("run-event")]

    def test_exit_runs_through_the_loop_with_its_status(self):
        program, _ = self.start()
        program.send("quit", {"code": 3})
        self.assertEqual(program.wait(), 3)
        program.wait_line("run-event exited 3")
        self.assertEqual(self.run_events(program), ["run-event exit-requested 3", "run-event exited 3"])

    def test_termination_by_the_system_runs_through_the_loop(self):
        program, pid = self.start()
        program.window_id()
        program.process.send_signal(signal.SIGTERM)
        self.assertEqual(program.wait(), 0)
        program.wait_line("run-event exited 0")
        self.assertEqual(self.run_events(program), ["run-event exit-requested 0", "run-event exited 0"])

    def test_restart_starts_the_same_program_with_the_same_arguments(self):
        program, first = self.start("--alpha", "two words")
        after_start = len(program.stdout_lines)
        program.send("restart")
        self.assertEqual(program.wait(), 0)
        program.wait_line("run-event exited 0")
        self.assertEqual(self.run_events(program), ["run-event exit-requested 0", "run-event exited 0"])
        # The new process writes to the same output.
        again = program.wait_line(r"ready (\d+) --alpha two words", start=after_start)
        second = int(again.group(1))
        self.assertNotEqual(second, first)
        program.window_id(pid=second)


if __name__ == "__main__":
    HOST, CLOSE_REQUEST = sys.argv[1], sys.argv[2]
    unittest.main(argv=[sys.argv[0], *sys.argv[3:]], verbosity=2)
