"""An X display of its own that passes every connection through to a real display, so that a test
can cut the connections of one process while its others go on.

Connections are told apart by the connecting process (SO_PEERCRED) and the order they came in.
The display number is claimed as X servers claim theirs: a lock file in /tmp holding our pid, and
the abstract socket that X clients on Linux try first.
"""

import os
import socket
import struct
import threading


class DisplayProxy:
    def __init__(self, target, one_per_process=False):
        """`target` is the real display, ":N". With `one_per_process`, a process's connections after
        its first are refused, closed at once, as by a server that takes no more clients."""
        self._target = "\0/tmp/.X11-unix/X" + target.lstrip(":")
        self._one_per_process = one_per_process
        self._lock = threading.Lock()
        self._connections = []  # (pid, client socket, server socket), in the order they came
        self._pumps = []
        self._listener, self._lock_file, number = self._claim_display()
        self.display = f":{number}"
        self._listener.listen(16)
        self._acceptor = threading.Thread(target=self._accept, daemon=True)
        self._acceptor.start()

    @staticmethod
    def _claim_display():
        for number in range(200, 1000):
            lock_file = f"/tmp/.X{number}-lock"
            try:
                fd = os.open(lock_file, os.O_CREAT | os.O_EXCL | os.O_WRONLY, 0o444)
            except FileExistsError:
                continue
            listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            try:
                listener.bind(f"\0/tmp/.X11-unix/X{number}")
            except OSError:
                listener.close()
                os.close(fd)
                os.unlink(lock_file)
                continue
            os.write(fd, f"{os.getpid():10d}\n".encode())
            os.close(fd)
            return listener, lock_file, number
        raise RuntimeError("no free display number")

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def close(self):
        self._listener.shutdown(socket.SHUT_RDWR)
        self._listener.close()
        self._acceptor.join(timeout=5)
        with self._lock:
            connections, self._connections = self._connections, []
        for _pid, client, server in connections:
            self._cut(client, server)
        for pump in self._pumps:
            pump.join(timeout=5)
        for _pid, client, server in connections:
            client.close()
            server.close()
        if os.path.exists(self._lock_file):
            os.unlink(self._lock_file)

    def cut_all_but_first(self, pid):
        """Cuts every connection of the process except its first one; answers how many were cut."""
        with self._lock:
            mine = [(client, server) for owner, client, server in self._connections if owner == pid]
        for client, server in mine[1:]:
            self._cut(client, server)
        return len(mine[1:])

    @staticmethod
    def _cut(client, server):
        for end in (client, server):
            try:
                end.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass

    def _accept(self):
        while True:
            try:
                client, _ = self._listener.accept()
            except OSError:
                return
            pid, _uid, _gid = struct.unpack("3i", client.getsockopt(socket.SOL_SOCKET, socket.SO_PEERCRED, 12))
            with self._lock:
                refused = self._one_per_process and any(owner == pid for owner, _, _ in self._connections)
            if refused:
                client.close()
                continue
            server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            try:
                server.connect(self._target)
            except OSError:
                client.close()
                server.close()
                continue
            pumps = [threading.Thread(target=self._pump, args=ends, daemon=True)
                     for ends in ((client, server), (server, client))]
            with self._lock:
                self._connections.append((pid, client, server))
                self._pumps += pumps
            for pump in pumps:
                pump.start()

    def _pump(self, source, sink):
        try:
            while data := source.recv(65536):
                sink.sendall(data)
        except OSError:
            pass
        self._cut(source, sink)
