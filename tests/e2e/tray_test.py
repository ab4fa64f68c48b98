"""The tray icon end to end: the program's StatusNotifierItem against a watcher of the tests' own
on the private session bus, and its XEmbed icon in Debian's trayer where no watcher is there.

Needs what desktop_test.py needs and QS_SNI_WATCHER (the tests' StatusNotifierWatcher).
"""

import os
import re
import subprocess
import unittest

from desktop_test import DesktopCase, log_records
from harness import STEP_TIMEOUT, wait_for

SNI_WATCHER = os.environ.get("QS_SNI_WATCHER", "")

# Records every event the native side delivers to the page and holds "quit-requested" back a
# moment, so that the test sees it arrive before the page's quit flow ends the program.
RECORD_AND_HOLD_QUIT = """
window.__recordedEvents = [];
const deliver = window.__quillstacksEvent;
window.__quillstacksEvent = (name, payload) => {
  window.__recordedEvents.push([name, payload]);
  if (name === "quit-requested") return setTimeout(() => deliver(name, payload), 1500);
  return deliver(name, payload);
};
"""

ITEM = "/StatusNotifierItem"
ITEM_INTERFACE = "org.kde.StatusNotifierItem"

# "(program:pid): Gdk-CRITICAL **: ...": a failed assertion inside GLib or one of its libraries.
CRITICAL_LINE = re.compile(r"\([^():]+:\d+\): [\w-]+-CRITICAL \*\*")


class TrayCase(DesktopCase):
    def start_watcher(self, *args):
        watcher = self.desktop.start_program([SNI_WATCHER, *args])
        watcher.wait_line("ready")
        return watcher

    def shown(self, window):
        return "IsViewable" in self.desktop.x11("xwininfo", "-id", window)

    def wait_shown(self, window, shown):
        wait_for(lambda: self.shown(window) == shown, what=f"the panel {'shown' if shown else 'hidden'}")

    def focused(self):
        return self.desktop.x11("xdotool", "getwindowfocus").strip()

    def focus_elsewhere(self):
        root = re.search(r"Window id: (0x[0-9a-f]+)", self.desktop.x11("xwininfo", "-root")).group(1)
        self.desktop.x11("xdotool", "windowfocus", "--sync", root)

    def assert_brought_to_front(self, window):
        wait_for(lambda: self.focused() == window, what="the panel in front")
        self.assertTrue(self.shown(window))

    def menu_open(self, program):
        windows = self.desktop.x11("xdotool", "search", "--onlyvisible", "--pid", str(program.process.pid), "--name",
                                   "", check=False).split()
        return any("_NET_WM_WINDOW_TYPE_POPUP_MENU" in self.desktop.x11("xprop", "-id", w, "_NET_WM_WINDOW_TYPE",
                                                                        check=False)
                   for w in windows)

    def close_menu(self, program):
        self.desktop.x11("xdotool", "key", "Escape")
        wait_for(lambda: not self.menu_open(program), what="the menu closed")

    def bus_call(self, service, path, method, *args):
        done = subprocess.run(["gdbus", "call", "--session", "--dest", service, "--object-path", path, "--method",
                               method, "--", *args], env=self.desktop.env, capture_output=True, text=True,
                              timeout=STEP_TIMEOUT)
        self.assertEqual(done.returncode, 0, done.stderr)
        return done.stdout.strip()

    def item_property(self, service, name):
        return self.bus_call(service, ITEM, "org.freedesktop.DBus.Properties.Get", ITEM_INTERFACE, name)

    def assert_no_criticals(self, program):
        self.assertEqual([line for line in program.stderr_lines if CRITICAL_LINE.match(line)], [])


class StatusNotifierItemTest(TrayCase):
    def assert_icon_is_the_window_icon(self, service, window):
        pixmaps = self.item_property(service, "IconPixmap")
        self.assertTrue(pixmaps.startswith("(<[(256, 256, [byte 0x"), pixmaps[:40])
        pixels = bytes(int(b, 16) for b in re.findall(r"0x([0-9a-f]{2})", pixmaps))
        argb = [int.from_bytes(pixels[i:i + 4], "big") for i in range(0, len(pixels), 4)]
        self.assertEqual(len(argb), 256 * 256)
        # xprop prints the first half or so of the window's icon: the same pixels, in the same order.
        icon = self.desktop.x11("xprop", "-id", window, "-len", str(4 * (2 + 256 * 256)), "-notype", "32c",
                                "_NET_WM_ICON")
        values = [int(v) for v in icon.split("=", 1)[1].split(",")]
        self.assertEqual(values[:2], [256, 256])
        shown = values[2:2 + 256 * 256]
        self.assertGreater(len(shown), 256 * 100)
        self.assertEqual(argb[:len(shown)], shown)
        self.assertGreater(len(set(shown)), 100, "a picture, not a plain square")

    def test_the_item_its_menu_and_what_they_do(self):
        watcher = self.start_watcher()
        program = self.start()
        window = program.window_id()
        service = watcher.wait_line(r"registered (\S+) (\S+)").group(1)
        self.assertEqual(service, f"org.kde.StatusNotifierItem-{program.process.pid}-1")
        self.assertEqual(self.item_property(service, "Id"), "(<'quillstacks'>,)")
        self.assertEqual(self.item_property(service, "ToolTip"), "(<('', @a(iiay) [], 'quillstacks Testing', '')>,)")
        self.assertEqual(self.item_property(service, "ItemIsMenu"), "(<false>,)")
        self.assertEqual(self.item_property(service, "Menu"), "(<objectpath '/MenuBar'>,)")
        self.assert_icon_is_the_window_icon(service, window)

        layout = self.bus_call(service, "/MenuBar", "com.canonical.dbusmenu.GetLayout", "0", "-1", "[]")
        items = re.findall(r"<\((\d+), \{'label': <'([^']*)'>\}, @av \[\]\)>", layout)
        self.assertEqual([label for _, label in items], ["Show", "Hide to tray", "Quit"], layout)
        ids = {label: item_id for item_id, label in items}

        def choose(label):
            self.bus_call(service, "/MenuBar", "com.canonical.dbusmenu.Event", ids[label], "clicked", "<0>", "0")

        def click(method, *args):
            self.bus_call(service, ITEM, f"{ITEM_INTERFACE}.{method}", *(args or ("0", "0")))

        # A left click on the shown panel brings it to the front and leaves it shown.
        self.focus_elsewhere()
        click("Activate")
        self.assert_brought_to_front(window)

        choose("Hide to tray")
        self.wait_shown(window, False)
        choose("Hide to tray")
        click("SecondaryActivate")
        # A host that shows no menu of its own asks for ours: it opens, the panel stays hidden.
        click("ContextMenu", "300", "40")
        wait_for(lambda: self.menu_open(program), what="the menu")
        self.assertFalse(self.shown(window))
        self.close_menu(program)

        click("Activate")
        self.wait_shown(window, True)
        choose("Hide to tray")
        self.wait_shown(window, False)
        choose("Show")
        self.wait_shown(window, True)
        self.assertEqual(self.own_lines(program), [])
        self.assert_no_criticals(program)

        # "Quit" on the hidden panel shows it and asks the page once, which quits: no unsaved work.
        choose("Hide to tray")
        self.wait_shown(window, False)
        program.driver.execute(RECORD_AND_HOLD_QUIT)
        choose("Quit")
        self.wait_shown(window, True)
        wait_for(lambda: program.driver.execute("return window.__recordedEvents"), what="quit-requested")
        self.assertEqual(program.driver.execute("return window.__recordedEvents"), [["quit-requested", None]])
        self.assertEqual(program.wait(), 0)
        self.assertEqual([r["event"] for r in log_records(self.desktop)],
                         ["app.started", "app.exitRequested", "app.exited"])


class XEmbedIconTest(TrayCase):
    def icon_windows(self):
        return self.desktop.x11("xdotool", "search", "--onlyvisible", "--name", "^quillstacks Testing$",
                                check=False).split()

    def test_the_icon_in_an_xembed_tray_until_a_watcher_comes(self):
        self.desktop.start_program(["trayer", "--edge", "top", "--align", "left", "--widthtype", "request",
                                    "--height", "32", "--SetDockType", "false"])
        program = self.start()
        window = program.window_id()
        icon = wait_for(self.icon_windows, what="the icon in the tray")[0]

        def click(button):
            self.desktop.x11("xdotool", "mousemove", "--window", icon, "10", "10", "click", button)

        self.focus_elsewhere()
        click("1")
        self.assert_brought_to_front(window)

        # A right click opens the menu; "Hide to tray" is its second item.
        click("3")
        wait_for(lambda: self.menu_open(program), what="the menu")
        self.assertTrue(self.shown(window))
        self.desktop.x11("xdotool", "key", "Down", "Down", "Return")
        self.wait_shown(window, False)
        click("3")
        wait_for(lambda: self.menu_open(program), what="the menu")
        self.assertFalse(self.shown(window))
        self.close_menu(program)
        click("1")
        self.wait_shown(window, True)
        # Neither embedding the icon nor popping its menu up trips an assertion of GTK's.
        self.assert_no_criticals(program)

        # A panel that starts later takes the item, and the XEmbed icon goes.
        watcher = self.start_watcher()
        self.assertEqual(watcher.wait_line(r"registered (\S+) \S+").group(1),
                         f"org.kde.StatusNotifierItem-{program.process.pid}-1")
        wait_for(lambda: not self.icon_windows(), what="the XEmbed icon gone")
        self.assert_no_criticals(program)

    def test_the_icon_stays_in_the_xembed_tray_while_the_watcher_has_no_host(self):
        self.desktop.start_program(["trayer", "--edge", "top", "--align", "left", "--widthtype", "request",
                                    "--height", "32", "--SetDockType", "false"])
        program = self.start()
        wait_for(self.icon_windows, what="the icon in the tray")
        # A watcher with no panel to show what it holds takes the item; the XEmbed icon stays.
        watcher = self.start_watcher("--without-host")
        watcher.wait_line(r"registered \S+ \S+")
        watcher.wait_line(r"host read by \S+")
        self.assertTrue(self.icon_windows())
        self.assertIsNone(program.process.poll())
        # Once a panel registers as the host, the item shows there instead.
        self.bus_call("org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher",
                      "org.kde.StatusNotifierWatcher.RegisterStatusNotifierHost", "org.kde.StatusNotifierHost-1")
        watcher.wait_line(r"host \S+")
        wait_for(lambda: not self.icon_windows(), what="the XEmbed icon gone")
        self.assert_no_criticals(program)


if __name__ == "__main__":
    unittest.main()
