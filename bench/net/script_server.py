"""What the networking benchmarks share: a script server on a port the system hands out, and
one timed request over a fresh connection."""
import contextlib
import os
import socket
import subprocess
import tempfile
import time


@contextlib.contextmanager
def script_server(vesk, script):
    """Runs `script` (which prints its port first) with `vesk run`; yields the port and kills
    the server at the end."""
    with tempfile.TemporaryDirectory() as d:
        path = os.path.join(d, "server.vesk")
        with open(path, "w") as f:
            f.write(script)
        server = subprocess.Popen([vesk, "run", path], stdout=subprocess.PIPE)
        try:
            yield int(server.stdout.readline())
        finally:
            server.kill()
            server.wait()


def timed_exchange(port, request):
    """(milliseconds, answer) of one request on a new connection, read until the server closes."""
    started = time.perf_counter()
    with socket.create_connection(("127.0.0.1", port), timeout=60) as s:
        s.sendall(request)
        answer = bytearray()
        while True:
            data = s.recv(65536)
            if not data:
                break
            answer += data
    return (time.perf_counter() - started) * 1000, bytes(answer)
