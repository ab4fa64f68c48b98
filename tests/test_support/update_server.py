"""A loopback HTTPS server for the updater's tests: serves the files of a folder, and behaves
badly on request, chosen by the first part of the path:

  /stall/<path>      takes the request and never answers
  /nolength/<path>   answers the file without a Content-Length (the end of the body is the close)
  /huge/<path>       announces a body of 256 MiB and 1 byte, sends a little and closes
  /endless/<path>    sends zeros without a Content-Length until the client goes away
  /slow/<path>       answers the file with its length in pieces of 256 KiB, 20 ms apart
  /slow/nolength/<path>  both: the pieces without a length
  /redirect-http/<path>  redirects to the same path over plain http
  /not-http/<path>   answers bytes that are no HTTP answer and closes
  /huge-header/<path>  answers 200 with a header line of 1 MiB

Started with the certificate, its key, the folder and an address; writes the port it listens on as
one line to standard output, then serves until it is ended.
"""

import argparse
import http.server
import os
import socketserver
import ssl
import sys
import threading
import time

PIECE = 64 * 1024
SLOW_PIECE = 256 * 1024


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_GET(self):
        mode, _, rest = self.path.lstrip("/").partition("/")
        if mode == "stall":
            time.sleep(3600)
            return
        if mode == "huge":
            self.send_response(200)
            self.send_header("Content-Length", str(256 * 1024 * 1024 + 1))
            self.end_headers()
            self.wfile.write(b"\0" * PIECE)
            self.close_connection = True
            return
        if mode == "endless":
            self.send_response(200)
            self.send_header("Connection", "close")
            self.end_headers()
            self.close_connection = True
            try:
                while True:
                    self.wfile.write(b"\0" * PIECE)
            except OSError:
                return
        if mode == "not-http":
            self.wfile.write(b"SSH-2.0-OpenSSH_9.2\r\n")
            self.close_connection = True
            return
        if mode == "huge-header":
            self.send_response(200)
            self.send_header("X-Padding", "q" * (1024 * 1024))
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        if mode == "redirect-http":
            host, port = self.server.server_address[:2]
            self.send_response(302)
            self.send_header("Location", f"http://{host}:{port}/{rest}")
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        rest = self.path.lstrip("/")
        shaping = set()
        for part in ("slow", "nolength"):
            if rest.startswith(part + "/"):
                shaping.add(part)
                rest = rest.removeprefix(part + "/")
        path = os.path.join(self.server.root, rest)
        try:
            with open(path, "rb") as served:
                body = served.read()
        except OSError:
            self.send_response(404)
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        self.send_response(200)
        if "nolength" in shaping:
            self.send_header("Connection", "close")
            self.close_connection = True
        else:
            self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if "slow" in shaping:
            for start in range(0, len(body), SLOW_PIECE):
                self.wfile.write(body[start:start + SLOW_PIECE])
                self.wfile.flush()
                time.sleep(0.02)
        else:
            self.wfile.write(body)


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cert", required=True)
    parser.add_argument("--key", required=True)
    parser.add_argument("--root", required=True)
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--port", type=int, default=0)
    args = parser.parse_args()

    server = Server((args.host, args.port), Handler)
    server.root = args.root
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(args.cert, args.key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], flush=True)
    # Ends with its parent: standard input closes when the test goes.
    threading.Thread(target=lambda: (sys.stdin.read(), os._exit(0)), daemon=True).start()
    server.serve_forever()


if __name__ == "__main__":
    main()
