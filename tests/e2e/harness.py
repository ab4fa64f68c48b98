"""Runs programs of the desktop under test: a private X display (Xvfb), a private D-Bus session,
a temporary home with private XDG folders, and WebKitWebDriver to drive the page.

Every process started here is ended when the Desktop is left, whatever happened: each program
runs in a process group of its own (its web processes and a restarted copy with it), which is
sent SIGTERM, then SIGKILL when it does not end in time.
"""

import glob
import json
import os
import re
import select
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time
import urllib.error

from webdriver import WebDriver, WebDriverError

# The page's own reading of an answer's bytes (readPieces, decodeAll), as a script's functions.
with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "ui", "src", "native",
                       "answer_bytes.js"), encoding="utf-8") as reader:
    ANSWER_BYTES = reader.read()
if re.search(r"^import ", ANSWER_BYTES, re.M) or not all(
        re.search(rf"^export (async )?function {name}\(", ANSWER_BYTES, re.M) for name in ("readPieces", "decodeAll")):
    raise RuntimeError("ui/src/native/answer_bytes.js no longer exports readPieces and decodeAll alone")
ANSWER_BYTES = re.sub(r"^export ", "", ANSWER_BYTES, flags=re.M)

# A script's function that calls the bridge as the page does: it reads the answer with the page's
# functions, as the page reads an answer whole, and answers its JSON text or fails with the plain
# error text.
BRIDGE_CALL = ANSWER_BYTES + """
const bridgeCall = async (cmd, args = {}) => {
  const response = await fetch("ipc://localhost/" + encodeURIComponent(cmd), {method: "POST", body: JSON.stringify(args)});
  const pieces = [];
  await readPieces(response, piece => pieces.push(piece));
  const text = decodeAll(pieces);
  if (!response.ok) throw text;
  return text;
};
"""

# One panel along the top edge of the screen, reserving its height, with one separator on it.
PANEL_CHANNEL = """<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=6;x=0;y=0"/>
      <property name="length" type="uint" value="100"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="size" type="uint" value="{size}"/>
      <property name="plugin-ids" type="array">
        <value type="int" value="1"/>
      </property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="separator"/>
  </property>
</channel>
"""

# Generous: CI machines have two cores and WebKit starts slowly under load.
START_TIMEOUT = 90
STEP_TIMEOUT = 30


def wait_for(predicate, timeout=STEP_TIMEOUT, interval=0.05, what="the condition"):
    """Polls until predicate() answers something true and answers it; fails after the timeout."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise TimeoutError(f"timed out waiting for {what}")
        time.sleep(interval)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def read_line_from_fd(fd, timeout):
    """The first line written to the pipe, within the timeout."""
    data = b""
    deadline = time.monotonic() + timeout
    while b"\n" not in data:
        left = deadline - time.monotonic()
        if left <= 0 or not select.select([fd], [], [], left)[0]:
            raise TimeoutError("no line on the pipe")
        chunk = os.read(fd, 4096)
        if not chunk:
            break
        data += chunk
    return data.decode().split("\n")[0].strip()


def end_group(process, timeout=15):
    """Ends the process and its process group: SIGTERM, then SIGKILL."""
    for sig in (signal.SIGTERM, signal.SIGKILL):
        try:
            os.killpg(process.pid, sig)
        except ProcessLookupError:
            pass
        try:
            process.wait(timeout=timeout)
            break
        except subprocess.TimeoutExpired:
            continue
    # Members of the group that outlive its leader (web processes, a restarted copy).
    try:
        os.killpg(process.pid, signal.SIGKILL)
    except ProcessLookupError:
        pass


class UpdateServer:
    """The update server of the test builds (tests/test_support/update_server.py) on the address
    their configuration names, serving the files of a folder, with the signing material made for
    them (QS_UPDATE_MATERIAL, QS_UPDATE_ADDRESS, QS_UPDATE_PORT)."""

    def __init__(self, root):
        self.material = os.environ["QS_UPDATE_MATERIAL"]
        self.address = os.environ["QS_UPDATE_ADDRESS"]
        self.port = int(os.environ["QS_UPDATE_PORT"])
        self.root = root
        script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "test_support", "update_server.py")
        self.process = subprocess.Popen(
            [sys.executable, script, "--cert", os.path.join(self.material, "server.pem"),
             "--key", os.path.join(self.material, "server.key"), "--root", root, "--host", self.address,
             "--port", str(self.port)],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, start_new_session=True)
        read_line_from_fd(self.process.stdout.fileno(), START_TIMEOUT)

    def url(self, path):
        return f"https://{self.address}:{self.port}{path}"

    def publish(self, version, package, mode="", notes="Faster search.", signed_for=None):
        """Offers the file `package` as `version` in the feed, signed with the material's key for
        that version (or for `signed_for`) and served in the server's `mode` ("/slow",
        "/nolength", ...); answers the package's URL."""
        name = os.path.basename(package)
        served = os.path.join(self.root, "packages", name)
        os.makedirs(os.path.dirname(served), exist_ok=True)
        shutil.copyfile(package, served)
        subprocess.run(["minisign", "-S", "-s", os.path.join(self.material, "minisign.key"), "-m", served,
                        "-t", f"quillstacks {signed_for or version}"], check=True, capture_output=True,
                       timeout=STEP_TIMEOUT)
        with open(served + ".minisig", encoding="utf-8") as signature:
            url = self.url(f"{mode}/packages/{name}")
            feed = {"version": version, "notes": notes,
                    "platforms": {"linux-x86_64": {"url": url, "signature": signature.read()}}}
        os.makedirs(os.path.join(self.root, "updates"), exist_ok=True)
        with open(os.path.join(self.root, "updates", "latest.json"), "w", encoding="utf-8") as out:
            json.dump(feed, out)
        return url

    def stop(self):
        self.process.stdin.close()
        end_group(self.process)
        self.process.stdout.close()


class Program:
    """One program under test, with its standard output and error read line by line."""

    def __init__(self, desktop, argv, env):
        self.desktop = desktop
        self.argv = argv
        self.inspector_port = free_port()
        self.env = dict(env, WEBKIT_INSPECTOR_SERVER=f"127.0.0.1:{self.inspector_port}")
        self.process = subprocess.Popen(argv, env=self.env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE, start_new_session=True)
        self.stdout_lines = []
        self.stderr_lines = []
        self._changed = threading.Condition()
        self._readers = [threading.Thread(target=self._read, args=(stream, lines), daemon=True)
                         for stream, lines in ((self.process.stdout, self.stdout_lines),
                                               (self.process.stderr, self.stderr_lines))]
        for reader in self._readers:
            reader.start()
        self.driver = None
        self._webdriver_process = None

    def _read(self, stream, lines):
        for raw in stream:
            with self._changed:
                lines.append(raw.decode(errors="replace").rstrip("\n"))
                self._changed.notify_all()
        with self._changed:
            self._changed.notify_all()

    def wait_line(self, pattern, timeout=START_TIMEOUT, start=0):
        """The first line of standard output from `start` on that matches; its match."""
        regex = re.compile(pattern)
        deadline = time.monotonic() + timeout
        with self._changed:
            while True:
                for line in self.stdout_lines[start:]:
                    found = regex.fullmatch(line)
                    if found:
                        return found
                left = deadline - time.monotonic()
                if left <= 0:
                    raise TimeoutError(f"no line {pattern!r} in {self.stdout_lines} (stderr: {self.stderr_lines})")
                self._changed.wait(min(left, 0.5))

    def wait(self, timeout=STEP_TIMEOUT):
        """The exit status, once the program has ended and its output has been read: up to two
        seconds more while processes it started (its web processes, a restarted copy) still hold
        its standard output and error open."""
        status = self.process.wait(timeout=timeout)
        deadline = time.monotonic() + 2
        for reader in self._readers:
            reader.join(timeout=max(0, deadline - time.monotonic()))
        return status

    def webdriver(self):
        """A WebDriver session on the program's page, through a WebKitWebDriver of its own."""
        if self.driver is None:
            port = free_port()
            self._webdriver_process = subprocess.Popen(
                ["WebKitWebDriver", f"--port={port}", f"--target=127.0.0.1:{self.inspector_port}"],
                env=self.env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                start_new_session=True)
            driver = WebDriver(f"http://127.0.0.1:{port}", timeout=STEP_TIMEOUT)

            def ready():
                try:
                    driver.status()
                    return True
                except (urllib.error.URLError, ConnectionError, WebDriverError):
                    return False

            wait_for(ready, START_TIMEOUT, what="WebKitWebDriver")

            def session():
                # The program's inspector server may not listen yet.
                try:
                    return driver.start_session()
                except (WebDriverError, urllib.error.URLError, ConnectionError):
                    return None

            wait_for(session, START_TIMEOUT, interval=0.25, what="a WebDriver session")
            wait_for(lambda: driver.execute("return document.readyState") == "complete", START_TIMEOUT,
                     what="the page")
            self.driver = driver
        return self.driver

    def call(self, command, args=None):
        """Calls the bridge from the page: {"ok": True, "answer": text} or {"ok": False, "error": text}."""
        return self.webdriver().execute_async(
            BRIDGE_CALL + "const [cmd, args, done] = arguments;"
            "bridgeCall(cmd, args).then(answer => done({ok: true, answer}),"
            "                           failure => done({ok: false, error: String(failure)}));",
            command, {} if args is None else args)

    def send(self, command, args=None):
        """Calls the bridge from the page without waiting for the answer: for calls that end the
        program. The call is made once the script has returned; should the program end before
        WebDriver has its answer to the script, that is no failure."""
        try:
            self.webdriver().execute(
                BRIDGE_CALL + "const [cmd, args] = arguments;"
                "setTimeout(() => bridgeCall(cmd, args).catch(() => undefined));", command, {} if args is None else args)
        except WebDriverError:
            self.process.wait(timeout=STEP_TIMEOUT)

    def visible_windows(self, pid=None, title="quillstacks"):
        """The ids of the program's visible top-level windows of that title, on its display."""
        # --all: by default a window of any process with that title would do.
        return self.desktop.x11("xdotool", "search", "--all", "--onlyvisible", "--pid",
                                str(pid or self.process.pid), "--name", f"^{title}$", check=False,
                                display=self.env["DISPLAY"]).split()

    def window_id(self, pid=None, title="quillstacks"):
        """The program's visible top-level window of that title."""
        def search():
            found = self.visible_windows(pid, title)
            return found[0] if found else None

        return wait_for(search, START_TIMEOUT, interval=0.1, what=f"the window {title!r}")

    def end_webdriver(self):
        if self._webdriver_process is not None:
            try:
                if self.driver is not None:
                    self.driver.end_session()
            except (WebDriverError, urllib.error.URLError, ConnectionError, TimeoutError):
                pass
            end_group(self._webdriver_process)
            self._webdriver_process = None
            self.driver = None

    def end(self):
        self.end_webdriver()
        end_group(self.process)
        for reader in self._readers:
            reader.join(timeout=STEP_TIMEOUT)
        for stream in (self.process.stdout, self.process.stderr):
            stream.close()


def process_state(pid):
    """The process's state letter (R, S, T, Z, ...), or None once it is gone."""
    try:
        with open(f"/proc/{pid}/stat", encoding="utf-8") as stat:
            return stat.read().rpartition(")")[2].split()[0]
    except FileNotFoundError:
        return None


class ProcessOf:
    """A process that is not a child of this one, followed through /proc: ended once it is gone
    or a zombie that its new parent has not reaped."""

    def __init__(self, pid):
        self.pid = pid

    def poll(self):
        return None if process_state(self.pid) not in (None, "Z") else 0

    def wait(self, timeout=STEP_TIMEOUT):
        wait_for(lambda: self.poll() is not None, timeout, what=f"process {self.pid} gone")
        return 0


class StartedProgram(Program):
    """A program that one under test started itself (an update's new version): it runs in that
    one's process group and inherited its environment, so its page is reached through the same
    inspector server address. Ending it here ends only its WebDriver."""

    def __init__(self, starter, pid):
        self.desktop = starter.desktop
        self.argv = starter.argv
        self.inspector_port = starter.inspector_port
        self.env = starter.env
        self.process = ProcessOf(pid)
        self.driver = None
        self._webdriver_process = None
        self.desktop.programs.append(self)

    def wait(self, timeout=STEP_TIMEOUT):
        return self.process.wait(timeout)

    def end(self):
        self.end_webdriver()


class Desktop:
    def __init__(self, width=1920, height=1080):
        self.width = width
        self.height = height
        self.root = None
        self.env = None
        self._services = []
        self.programs = []

    def __enter__(self):
        try:
            self.start()
        except BaseException:
            self.stop()
            raise
        return self

    def __exit__(self, *exc):
        self.stop()

    def folder(self, name):
        return os.path.join(self.root, name)

    def _start_service(self, command, env=None):
        """Starts a service that writes one line, its address, to the descriptor handed to
        `command`, and answers that line."""
        read_end, write_end = os.pipe()
        service = subprocess.Popen(command(write_end), pass_fds=(write_end,), env=env, stdin=subprocess.DEVNULL,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
        self._services.append(service)
        os.close(write_end)
        try:
            return read_line_from_fd(read_end, START_TIMEOUT)
        finally:
            os.close(read_end)

    def start(self):
        self.root = tempfile.mkdtemp(prefix="qs-e2e-")
        for name in ("home", "data", "config", "cache", "state", "runtime"):
            os.makedirs(self.folder(name), mode=0o700)

        display = self._start_service(lambda fd: ["Xvfb", "-displayfd", str(fd), "-screen", "0",
                                                  f"{self.width}x{self.height}x24", "-nolisten", "tcp", "-noreset"])
        bus = self._start_service(lambda fd: ["dbus-daemon", "--session", "--nofork", "--nopidfile",
                                              f"--print-address={fd}"])

        self.env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": self.folder("home"),
            "XDG_DATA_HOME": self.folder("data"),
            "XDG_CONFIG_HOME": self.folder("config"),
            "XDG_CACHE_HOME": self.folder("cache"),
            "XDG_STATE_HOME": self.folder("state"),
            "XDG_RUNTIME_DIR": self.folder("runtime"),
            "DISPLAY": f":{display}",
            "DBUS_SESSION_BUS_ADDRESS": bus,
            "LANG": "C.UTF-8",
            "NO_AT_BRIDGE": "1",
        }
        for name in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"):
            if name in os.environ:
                self.env[name] = os.environ[name]

    def start_nested_display(self, width=1024, height=900):
        """A nested X server (Xephyr) in a window of this display, with a keyboard of its own: keys
        typed into that window reach its programs from that keyboard. Answers the nested display's
        name and the id of its window here."""
        title = f"nested display {len(self._services)}"  # chosen before the server knows its number
        number = self._start_service(lambda fd: ["Xephyr", "-displayfd", str(fd), "-screen", f"{width}x{height}",
                                                 "-title", title, "-nolisten", "tcp", "-noreset"], env=self.env)
        windows = wait_for(lambda: self.x11("xdotool", "search", "--name", f"^{title}$", check=False).split(),
                           what="the nested display's window")
        return f":{number}", windows[0]

    def start_window_manager_with_panel(self, panel_size=33):
        """An EWMH window manager (xfwm4) and a panel along the top edge that reserves its height
        (xfce4-panel), on this desktop's display and D-Bus session only, with their settings in its
        private folders. Answers the work area (x, y, width, height) once the panel's strut is in it."""
        channels = os.path.join(self.folder("config"), "xfce4", "xfconf", "xfce-perchannel-xml")
        os.makedirs(channels, mode=0o700)
        with open(os.path.join(channels, "xfce4-panel.xml"), "w", encoding="utf-8") as config:
            config.write(PANEL_CHANNEL.format(size=panel_size))
        # Its own settings service, so that none is started by the bus with anyone else's folders.
        self._start_background([glob.glob("/usr/lib/*/xfce4/xfconf/xfconfd")[0]])
        wait_for(lambda: "true" in self.x11("gdbus", "call", "--session", "--dest", "org.freedesktop.DBus",
                                            "--object-path", "/org/freedesktop/DBus", "--method",
                                            "org.freedesktop.DBus.NameHasOwner", "org.xfce.Xfconf"),
                 START_TIMEOUT, what="the settings service")
        self._start_background(["xfwm4", "--compositor=off"])
        wait_for(lambda: "window id" in self.x11("xprop", "-root", "_NET_SUPPORTING_WM_CHECK"), START_TIMEOUT,
                 what="the window manager")
        self._start_background(["xfce4-panel", "--disable-wm-check"])

        def work_area():
            values = self.x11("xprop", "-root", "_NET_WORKAREA").partition("=")[2].split(",")
            area = tuple(int(value) for value in values[:4]) if len(values) >= 4 else None
            return area if area and area[1] > 0 else None

        return wait_for(work_area, START_TIMEOUT, what="the panel's strut in the work area")

    def _start_background(self, command):
        self._services.append(subprocess.Popen(command, env=self.env, stdin=subprocess.DEVNULL,
                                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                               start_new_session=True))

    def start_program(self, argv, env=None):
        program = Program(self, argv, dict(self.env, **(env or {})))
        self.programs.append(program)
        return program

    def x11(self, *args, check=True, display=None):
        """Runs an X11 tool on the display (or on another one); its standard output."""
        env = self.env if display is None else dict(self.env, DISPLAY=display)
        done = subprocess.run(args, env=env, stdin=subprocess.DEVNULL, capture_output=True, text=True,
                              timeout=STEP_TIMEOUT)
        if check and done.returncode != 0:
            raise RuntimeError(f"{args} failed: {done.stderr}")
        return done.stdout

    def window_frame(self, window):
        """The window's place and size on the screen: (x, y, width, height)."""
        info = self.x11("xwininfo", "-id", window)
        values = {key.strip(): value.strip() for key, _, value in (line.partition(":") for line in info.splitlines())}
        return tuple(int(values[key]) for key in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"))

    def stop(self):
        for program in reversed(self.programs):
            program.end()
        self.programs = []
        for service in reversed(self._services):
            end_group(service)
        self._services = []
        if self.root is not None:
            shutil.rmtree(self.root, ignore_errors=True)
            self.root = None
