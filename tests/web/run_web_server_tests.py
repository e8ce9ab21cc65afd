#!/usr/bin/env python3
"""The development server over real sockets: `vesk web dev` and `preview` answered by curl
(with --path-as-is for parent references), the banner, the port fallback and the refusals.
Every server starts from a port the system hands out, so a busy machine's own servers never
stand in the way; the fallback is shown by holding the port the test picked.

    run_web_server_tests.py --vesk PATH/TO/vesk [unittest arguments]
"""
import argparse
import http.client
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import unittest

VESK = None
RULE = "─" * 40
PORT_ATTEMPTS = 20


def free_port():
    """A loopback port the system hands out, free at the time of asking."""
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def hold_port(port=0):
    """A listening socket on port (0: one the system picks), held until closed."""
    s = socket.socket()
    # Like the server: ports whose old connections linger are bindable, yet taken once held.
    s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    try:
        s.bind(("127.0.0.1", port))
        s.listen(1)
    except OSError:
        s.close()
        raise
    return s


def session_members(session):
    """The processes of the session led by `session`, read from /proc."""
    members = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        # After the name: state, parent, group, session.
        if int(fields[3]) == session and fields[0] != "Z":
            members.append(int(entry))
    return members


class Server:
    """A `vesk web` serving command, stopped when the test ends."""

    def __init__(self, args, cwd):
        self.process = subprocess.Popen([VESK, *args], cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.banner = ""
        while True:
            line = self.process.stdout.readline().decode()
            if not line:
                break
            self.banner += line
            if self.banner.endswith(RULE + "\n\n") and self.banner.count(RULE) == 3:
                break
        match = re.search(r"^ Local:   http://localhost:(\d+)$", self.banner, re.M)
        if not match:
            self.stop()
            raise AssertionError("no banner: " + self.banner + self.process.stderr.read().decode())
        self.port = int(match.group(1))

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            self.process.wait()
        self.process.stdout.close()
        self.process.stderr.close()


class WebServerTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="vesk-serve-")
        self.servers = []

    def tearDown(self):
        for server in self.servers:
            server.stop()
        shutil.rmtree(self.folder, ignore_errors=True)

    def vesk(self, *args, cwd=None):
        r = subprocess.run([VESK, *args], cwd=cwd or self.folder, capture_output=True)
        return r.returncode, r.stdout.decode(), r.stderr.decode()

    def serve(self, *args, cwd=None):
        server = Server(args, cwd or self.folder)
        self.servers.append(server)
        return server

    def curl(self, port, path, *extra):
        """(status, headers as a lower-cased dict, body bytes) of one request."""
        r = subprocess.run(["curl", "-s", "--path-as-is", "-D", "-", *extra, f"http://127.0.0.1:{port}{path}"],
                           capture_output=True)
        head, _, body = r.stdout.partition(b"\r\n\r\n")
        lines = head.decode().split("\r\n")
        status = int(lines[0].split()[1])
        headers = {}
        for line in lines[1:]:
            name, _, value = line.partition(":")
            headers[name.strip().lower()] = value.strip()
        return status, headers, body

    def project(self):
        self.assertEqual(self.vesk("web", "create", "demo")[0], 0)
        return os.path.join(self.folder, "demo")

    def test_dev_builds_then_serves_the_project(self):
        project = self.project()
        with open(os.path.join(project, "public", "data.json"), "w") as f:
            f.write("{}")
        with open(os.path.join(project, "public", "logo.PNG"), "wb") as f:
            f.write(b"\x89PNG\x00\xff")
        first = free_port()
        server = self.serve("web", "dev", "--port", str(first), cwd=project)
        dist = os.path.join(project, "dist")
        self.assertEqual(server.banner,
                         "Compiling Vesk Web project...\n"
                         "✓ Vesk Web compiled to pure HTML, CSS & Vanilla JS successfully!\n"
                         "  ./dist/index.html\n  ./dist/style.css\n  ./dist/app.js\n"
                         "Zero external npm dependencies required. Deployable to any static host.\n"
                         f"{RULE}\n Vesk Web Server\n{RULE}\n Local:   http://localhost:{server.port}\n"
                         f" Path:    {project}/./dist\n Target:  Browser (HTML, CSS & Vanilla JS)\n"
                         f" Status:  Ready (Press Ctrl+C to stop)\n{RULE}\n\n")
        self.assertTrue(first <= server.port < first + PORT_ATTEMPTS)
        os.makedirs(os.path.join(dist, "assets"))
        with open(os.path.join(dist, "assets", "index.html"), "w") as f:
            f.write("inner")
        with open(os.path.join(dist, "index.html"), "rb") as f:
            index = f.read()
        with open(os.path.join(dist, "app.js"), "rb") as f:
            script = f.read()

        html, js = "text/html; charset=utf-8", "application/javascript; charset=utf-8"
        for path, content_type, body in [
            ("/", html, index), ("/index.html", html, index), ("/app.js?v=2", js, script),
            ("/about", html, index), ("/assets/", html, index), ("//etc/hosts", html, index),
            ("/data.json", "application/json; charset=utf-8", b"{}"),
            ("/logo.PNG", "application/octet-stream", b"\x89PNG\x00\xff"),
        ]:
            status, headers, got = self.curl(server.port, path)
            self.assertEqual((status, headers.get("content-type"), headers.get("cache-control")),
                             (200, content_type, "no-cache"), path)
            self.assertEqual(got, body, path)
        status, headers, _ = self.curl(server.port, "/style.css")
        self.assertEqual(headers.get("content-type"), "text/css; charset=utf-8")

        for path in ["/../outside", "/a/../b", "/notes..txt", "/../../etc/passwd"]:
            status, headers, body = self.curl(server.port, path)
            self.assertEqual((status, body, headers.get("content-type"), headers.get("cache-control")),
                             (403, b"Forbidden", "text/plain; charset=utf-8", None), path)
        for method in ["POST", "PUT"]:
            status, _, body = self.curl(server.port, "/", "-X", method)
            self.assertEqual((status, body), (404, b"404 Not Found: /"), method)

        os.remove(os.path.join(dist, "index.html"))
        for path in ["/", "/missing"]:
            status, _, body = self.curl(server.port, path)
            self.assertEqual((status, body), (404, b"404 Not Found"), path)

    def test_unreadable_file_is_never_an_empty_success(self):
        # Reading the server's memory from address 0 fails even for root. Only files inside
        # the served folder are served, so the folder is the server's own.
        os.symlink("/proc/self", os.path.join(self.folder, "dist"))
        server = self.serve("web", "preview", "--port", "0")
        status, _, body = self.curl(server.port, "/mem")
        self.assertIn(status, (403, 500))
        self.assertNotEqual(body, b"")

    def test_only_files_inside_dist_are_served(self):
        # Links out of the served folder count as no file of their own (the page stands in);
        # links that stay inside it are served, and so is a served folder that is itself a link.
        secret = os.path.join(self.folder, "secret")
        os.makedirs(os.path.join(secret, "etc"))
        for name, text in [("secret/etc/passwd", "root:x"), ("secret/key.txt", "key"), ("secret/index.html", "other"),
                           ("real/index.html", "home"), ("real/in.txt", "inside"), ("real/sub/deep.txt", "deep")]:
            os.makedirs(os.path.dirname(os.path.join(self.folder, name)), exist_ok=True)
            with open(os.path.join(self.folder, name), "w") as f:
                f.write(text)
        real = os.path.join(self.folder, "real")
        os.symlink(os.path.join(secret, "key.txt"), os.path.join(real, "link.txt"))
        os.symlink(os.path.join(secret, "etc"), os.path.join(real, "etclink"))
        os.symlink("../in.txt", os.path.join(real, "sub", "up.txt"))
        os.symlink("in.txt", os.path.join(real, "same.txt"))
        os.symlink("loop", os.path.join(real, "loop"))
        os.symlink("real", os.path.join(self.folder, "dist"))
        server = self.serve("web", "preview", "--port", "0")
        for path, body in [("/link.txt", b"home"), ("/etclink/passwd", b"home"), ("/loop", b"home"),
                           ("/in.txt", b"inside"), ("/sub/up.txt", b"inside"), ("/same.txt", b"inside"),
                           ("/sub/deep.txt", b"deep"), ("/", b"home")]:
            status, _, got = self.curl(server.port, path)
            self.assertEqual((status, got), (200, body), path)
        # Not even the fallback page is taken from outside.
        os.remove(os.path.join(real, "index.html"))
        os.symlink(os.path.join(secret, "index.html"), os.path.join(real, "index.html"))
        for path in ["/", "/link.txt", "/index.html"]:
            status, _, got = self.curl(server.port, path)
            self.assertEqual((status, got), (404, b"404 Not Found"), path)

    def test_requests_during_rebuilds_get_whole_files(self):
        # Each build replaces the files whole: a fetch sees the old script or the new one,
        # never an empty or partial one.
        project = self.project()
        self.assertEqual(self.vesk("web", "build", "demo")[0], 0)
        with open(os.path.join(project, "dist", "app.js"), "rb") as f:
            script = f.read()
        server = self.serve("web", "preview", "demo", "--port", "0")
        done = threading.Event()
        bodies = []

        def fetch():
            while not done.is_set():
                connection = http.client.HTTPConnection("127.0.0.1", server.port)
                connection.request("GET", "/app.js")
                reply = connection.getresponse()
                bodies.append((reply.status, reply.read()))
                connection.close()

        fetcher = threading.Thread(target=fetch)
        fetcher.start()
        try:
            for _ in range(30):
                self.assertEqual(self.vesk("web", "build", "demo")[0], 0)
        finally:
            done.set()
            fetcher.join()
        self.assertTrue(bodies)
        self.assertEqual([(status, len(body)) for status, body in bodies if (status, body) != (200, script)], [])

    def test_next_port_when_taken_and_refusals(self):
        self.project()
        self.assertEqual(self.vesk("web", "build", "demo")[0], 0)
        held = hold_port()
        try:
            taken = held.getsockname()[1]
            first = self.serve("web", "preview", "demo", "--port", str(taken))
            self.assertTrue(taken < first.port < taken + PORT_ATTEMPTS, (taken, first.port))
            second = self.serve("web", "preview", "--port=%d" % taken, "demo")
            self.assertTrue(first.port < second.port < taken + PORT_ATTEMPTS, (taken, first.port, second.port))
            self.assertEqual(self.curl(second.port, "/")[0], 200)
        finally:
            held.close()
        for args, message in [
            (["--port", "abc"], "Error: invalid port 'abc': give a number from 0 to 65535.\n"),
            (["--port", "65536"], "Error: invalid port '65536': give a number from 0 to 65535.\n"),
            (["--port=-1"], "Error: invalid port '-1': give a number from 0 to 65535.\n"),
            (["--port"], "Error: --port needs a number from 0 to 65535.\n"),
        ]:
            self.assertEqual(self.vesk("web", "preview", "demo", *args), (1, "", message), args)

        self.assertEqual(self.vesk("web", "clean", "demo")[0], 0)
        self.assertEqual(self.vesk("web", "preview", "demo"),
                         (1, "", "Error: Directory 'demo/dist' does not exist. Run 'vesk web build' first.\n"))
        with open(os.path.join(self.folder, "demo", "src", "App.vesk"), "w") as f:
            f.write("component App(:\n")
        code, out, err = self.vesk("web", "dev", "demo")
        self.assertEqual((code, err), (1, ""))
        self.assertTrue(out.startswith("Compiling Vesk Web project...\nerror[E"), out)

    def raw(self, port, data):
        """The status code a raw request gets, or None when the connection closes without one."""
        with socket.create_connection(("127.0.0.1", port)) as s:
            s.sendall(data)
            reply = b""
            while True:
                chunk = s.recv(4096)
                if not chunk:
                    break
                reply += chunk
        return int(reply.split()[1]) if reply.startswith(b"HTTP/1.1 ") else None

    def test_hostile_clients_do_not_stop_the_server(self):
        os.makedirs(os.path.join(self.folder, "dist"))
        with open(os.path.join(self.folder, "dist", "index.html"), "w") as f:
            f.write("home")
        server = self.serve("web", "preview", "--port", "0")
        self.assertEqual(self.raw(server.port, b"nonsense\r\n\r\n"), 400)
        self.assertIn(self.raw(server.port, b"GET / HTTP/1.1\r\nX: " + b"a" * 70000), (400, 413, 431))
        idle = socket.create_connection(("127.0.0.1", server.port))  # sends nothing at all
        try:
            status, _, body = self.curl(server.port, "/")
            self.assertEqual((status, body), (200, b"home"))
        finally:
            idle.close()
        self.assertIsNone(server.process.poll())

    def test_large_file_goes_out_in_pieces_while_others_are_served(self):
        # A sparse file of 1 GiB with marks at both ends. A reader that takes a little of it
        # and stops holds no one: the page is answered meanwhile. The whole file then arrives,
        # and the server's memory never comes near the file's size.
        dist = os.path.join(self.folder, "dist")
        os.makedirs(dist)
        with open(os.path.join(dist, "index.html"), "w") as f:
            f.write("home")
        size = 1 << 30
        with open(os.path.join(dist, "big.bin"), "wb") as f:
            f.write(b"first")
            f.truncate(size)
            f.seek(size - 4)
            f.write(b"last")
        server = self.serve("web", "preview", "--port", "0")
        with socket.create_connection(("127.0.0.1", server.port), timeout=60) as slow:
            slow.sendall(b"GET /big.bin HTTP/1.1\r\nHost: x\r\n\r\n")
            received = b""
            while b"\r\n\r\n" not in received or len(received) < 65536:
                received += slow.recv(65536)
            head, _, body = received.partition(b"\r\n\r\n")
            self.assertIn(b"Content-Length: %d\r\n" % size, head)
            self.assertIn(b"Content-Type: application/octet-stream\r\n", head)
            self.assertTrue(body.startswith(b"first\0"))

            status, _, page = self.curl(server.port, "/")
            self.assertEqual((status, page), (200, b"home"))

            count, tail = len(body), body[-4:]
            while True:
                data = slow.recv(1 << 20)
                if not data:
                    break
                count += len(data)
                tail = (tail + data)[-4:]
            self.assertEqual((count, tail), (size, b"last"))
        with open("/proc/%d/status" % server.process.pid) as f:
            peak_kib = int(re.search(r"^VmHWM:\s+(\d+) kB", f.read(), re.M).group(1))
        self.assertLess(peak_kib * 1024, size // 4)

    def test_ending_signals_leave_no_process_behind(self):
        project = self.project()
        for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            with self.subTest(signal=sig.name):
                process = subprocess.Popen([VESK, "web", "dev", "--port", "0"], cwd=project, stdout=subprocess.PIPE,
                                           stderr=subprocess.DEVNULL, start_new_session=True)
                banner = b""
                while banner.count(RULE.encode()) < 3:
                    line = process.stdout.readline()
                    self.assertTrue(line, banner)
                    banner += line
                port = int(re.search(rb"localhost:(\d+)", banner).group(1))
                process.send_signal(sig)
                process.wait(timeout=60)
                process.stdout.close()
                # Nothing of the command's session lives on, and its port is free again.
                self.assertEqual(session_members(process.pid), [])
                with self.assertRaises(ConnectionRefusedError):
                    socket.create_connection(("127.0.0.1", port), timeout=10).close()

    def test_all_ports_taken(self):
        os.makedirs(os.path.join(self.folder, "dist"))
        held = [hold_port()]
        first = held[0].getsockname()[1]
        try:
            for port in range(first + 1, first + PORT_ATTEMPTS):
                try:
                    held.append(hold_port(port))
                except OSError:
                    pass  # taken by someone else: just as taken
            self.assertEqual(self.vesk("web", "preview", "--port", str(first)),
                             (1, "", f"Error: Could not bind HTTP server to port {first} or adjacent ports.\n"))
        finally:
            for s in held:
                s.close()


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--vesk", required=True)
    args, rest = parser.parse_known_args()
    VESK = os.path.abspath(args.vesk)
    unittest.main(argv=[sys.argv[0]] + rest)
