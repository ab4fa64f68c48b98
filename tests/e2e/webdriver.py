"""A small client of the W3C WebDriver protocol, enough to drive one page through WebKitWebDriver."""

import json
import urllib.error
import urllib.request


class WebDriverError(Exception):
    pass


# The key under which WebDriver hands out a reference to an element of the page.
ELEMENT = "element-6066-11e4-a52e-4f735466cecf"


def element_id(element):
    return element[ELEMENT]


class WebDriver:
    def __init__(self, url, timeout=60):
        self.url = url.rstrip("/")
        self.timeout = timeout
        self.session = None

    def _request(self, method, path, body=None):
        data = None if body is None else json.dumps(body).encode()
        request = urllib.request.Request(self.url + path, data=data, method=method,
                                         headers={"Content-Type": "application/json; charset=utf-8"})
        try:
            with urllib.request.urlopen(request, timeout=self.timeout) as response:
                answer = json.loads(response.read() or b"{}")
        except urllib.error.HTTPError as failure:
            try:
                detail = json.loads(failure.read()).get("value", {})
            except ValueError:
                detail = {}
            raise WebDriverError(f"{method} {path}: {failure.code} {detail.get('error')}: {detail.get('message')}")
        return answer.get("value")

    def _session_path(self, path):
        return f"/session/{self.session}{path}"

    def status(self):
        return self._request("GET", "/status")

    def start_session(self, capabilities=None):
        value = self._request("POST", "/session", {"capabilities": {"alwaysMatch": capabilities or {}}})
        self.session = value["sessionId"]
        # A script that waits for the page may take long on a loaded machine.
        self._request("POST", self._session_path("/timeouts"), {"script": self.timeout * 1000})
        return value

    def end_session(self):
        if self.session is not None:
            session, self.session = self.session, None
            self._request("DELETE", f"/session/{session}")

    def execute(self, script, *args):
        return self._request("POST", self._session_path("/execute/sync"), {"script": script, "args": list(args)})

    def execute_async(self, script, *args):
        return self._request("POST", self._session_path("/execute/async"), {"script": script, "args": list(args)})

    def click(self, element):
        self._request("POST", self._session_path(f"/element/{element_id(element)}/click"), {})

    def clear(self, element):
        self._request("POST", self._session_path(f"/element/{element_id(element)}/clear"), {})

    def send_keys(self, element, text):
        self._request("POST", self._session_path(f"/element/{element_id(element)}/value"), {"text": text})

    def move_to(self, element=None, x=0, y=0):
        """Moves the mouse as a person's pointer does: to the middle of the element, or to a point
        of the viewport."""
        origin = {ELEMENT: element_id(element)} if element else "viewport"
        move = {"type": "pointerMove", "duration": 0, "origin": origin, "x": x, "y": y}
        self._request("POST", self._session_path("/actions"), {"actions": [
            {"type": "pointer", "id": "mouse", "parameters": {"pointerType": "mouse"}, "actions": [move]}]})

    def url_of_page(self):
        return self._request("GET", self._session_path("/url"))

    def navigate(self, url):
        self._request("POST", self._session_path("/url"), {"url": url})
