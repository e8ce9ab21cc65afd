#!/usr/bin/env python3
"""The HTTP server and client of vesk against slow, silent, non-reading and misbehaving peers.

    net_hostile_peers_test.py --vesk PATH/TO/vesk [unittest arguments]

A script server listens on a port the system hands out and prints it; raw python3 sockets and
curl play the clients. For the client, raw python3 servers answer badly on purpose.
"""
import argparse
import os
import select
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time
import unittest

VESK = None

SERVER_SCRIPT = """
use http
use time
let big: string = "x"
while (big.length() < 33554432) { big = big + big }
let server: HttpServer = http.server()
let ten: string = big.substring(0, 10485760)
server.get("/", function(req: Request, res: Response): void { res.send("hello") })
server.get("/big", function(req: Request, res: Response): void { res.send(big) })
server.get("/ten", function(req: Request, res: Response): void { res.send(ten) })
server.route("*", "/any", function(req: Request, res: Response): void { res.send("body for " + req.getMethod()) })
server.post("/size", function(req: Request, res: Response): void { res.send("" + req.body.length()) })
server.get("/spin", function(req: Request, res: Response): void {
    println("busy")
    while (true) { }
})
server.get("/sleep", function(req: Request, res: Response): void {
    println("busy")
    time.sleep(60000)
})
server.get("/pause", function(req: Request, res: Response): void {
    time.sleep(1500)
    res.send("rested")
})
server.get("/await", async function(req: Request, res: Response): void {
    println("busy")
    await Future.delay(60000, 0)
})
server.get("/divide", function(req: Request, res: Response): void {
    let zero: int = req.path.length() - 7
    res.send("x" + (1 / zero))
})
server.get("/str", "not a function")
server.get("/throw", function(req: Request, res: Response): void { throw Error("bad thing") })
server.listen("127.0.0.1", 0)
println(server.port())
"""

BIG = 33554432
TEN = 10 * 1048576
CAP = 16 * 1048576


class ScriptServer:
    """The script above, serving until stopped; its port is the first line it prints."""

    def __init__(self, workdir, descriptor_limit=None):
        path = os.path.join(workdir, "server.vesk")
        with open(path, "w") as f:
            f.write(SERVER_SCRIPT)

        def limit_descriptors():
            import resource
            resource.setrlimit(resource.RLIMIT_NOFILE, (descriptor_limit, resource.getrlimit(resource.RLIMIT_NOFILE)[1]))

        self.process = subprocess.Popen([VESK, "run", path], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                        preexec_fn=limit_descriptors if descriptor_limit else None)
        self.path = path
        self.stderr_seen = b""
        line = self.read_line(90)
        if not line.strip().isdigit():
            self.stop(signal.SIGKILL)
            raise RuntimeError("server did not start: %r" % line)
        self.port = int(line)
        self.url = "http://127.0.0.1:%d" % self.port

    def read_line(self, timeout):
        if not select.select([self.process.stdout], [], [], timeout)[0]:
            return ""
        return self.process.stdout.readline().decode()

    def read_stderr_until(self, text, timeout):
        """All of standard error so far, read until it holds `text` (or `timeout` seconds pass
        without a byte)."""
        while text.encode() not in self.stderr_seen:
            if not select.select([self.process.stderr], [], [], timeout)[0]:
                break
            data = os.read(self.process.stderr.fileno(), 65536)
            if not data:
                break
            self.stderr_seen += data
        return self.stderr_seen.decode()

    def stop(self, sig=signal.SIGINT, timeout=30):
        """Signals the server; its exit status and the rest of its output, or None when it
        has not ended within `timeout` seconds (then it is killed)."""
        if self.process.poll() is None:
            self.process.send_signal(sig)
        try:
            out, err = self.process.communicate(timeout=timeout)
            return self.process.returncode, out.decode(), err.decode()
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.communicate()
            return None, "", ""


def connect(port, timeout=30):
    return socket.create_connection(("127.0.0.1", port), timeout=timeout)


def read_all(s):
    answer = bytearray()
    while True:
        try:
            data = s.recv(1 << 20)
        except (ConnectionResetError, socket.timeout):
            break
        if not data:
            break
        answer += data
    return bytes(answer)


def read_paced(s, rate):
    """Everything the peer sends, read 8 KiB at a time at `rate` bytes per second."""
    answer = bytearray()
    started = time.monotonic()
    while True:
        data = s.recv(8192)
        if not data:
            return bytes(answer)
        answer += data
        ahead = len(answer) / rate - (time.monotonic() - started)
        if ahead > 0:
            time.sleep(ahead)


def server_side_established(server_port, client_port):
    """Whether the server's end of the connection from client_port is still established,
    read from the kernel's connection table (the client cannot tell without reading)."""
    for table in ("/proc/net/tcp", "/proc/net/tcp6"):
        try:
            with open(table) as f:
                rows = f.read().splitlines()[1:]
        except OSError:
            continue
        for row in rows:
            fields = row.split()
            local, remote, state = fields[1], fields[2], fields[3]
            if (int(local.rsplit(":", 1)[1], 16) == server_port
                    and int(remote.rsplit(":", 1)[1], 16) == client_port and state == "01"):
                return True
    return False


def curl(url, *args):
    r = subprocess.run(["curl", "-s", "--max-time", "30", *args, url], capture_output=True)
    return r.stdout.decode("utf-8", "replace")


class SlowClientTests(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp()
        self.server = ScriptServer(self.dir)

    def tearDown(self):
        self.server.stop(signal.SIGKILL)
        shutil.rmtree(self.dir, ignore_errors=True)

    def test_trickling_head_does_not_hold_a_good_client(self):
        # A byte every 0.2 s keeps the connection under the idle limit until the head deadline.
        bad = connect(self.server.port)
        stop = threading.Event()
        events = []

        def trickle():
            for c in b"GET / HTTP/1.1\r\nX-Slow: " + b"z" * 200:
                if stop.is_set() or select.select([bad], [], [], 0)[0]:
                    break
                try:
                    bad.sendall(bytes([c]))
                except OSError:
                    break
                time.sleep(0.2)
            events.append("trickler answered")

        thread = threading.Thread(target=trickle)
        thread.start()
        time.sleep(0.5)
        self.assertEqual(curl(self.server.url + "/"), "hello")
        events.append("good client answered")
        thread.join()
        # Cut off at the head deadline, after the good client was served.
        self.assertEqual(events, ["good client answered", "trickler answered"])
        self.assertTrue(read_all(bad).startswith(b"HTTP/1.1 408 "))
        bad.close()

    def test_silent_client_alone_gets_408(self):
        # Part of a head and then nothing, with no other peer to wake the server: its deadline
        # alone must end the wait, not the next connection.
        with connect(self.server.port, timeout=60) as s:
            s.sendall(b"GET / HTTP/1.1\r\nHost: x\r\n")
            started = time.monotonic()
            answer = read_all(s)
            waited = time.monotonic() - started
        self.assertTrue(answer.startswith(b"HTTP/1.1 408 Request Timeout\r\n"), answer[:100])
        self.assertGreaterEqual(waited, IdlePeerTests.HEAD_DEADLINE - 0.5)

    def test_pipelined_request_during_a_slow_handler_gets_an_orderly_close(self):
        # The second request arrives while the handler of the first still runs, and is left
        # unread. The client still gets the whole answer and then the end of the stream, never
        # a reset.
        for attempt in range(5):
            with self.subTest(attempt=attempt), connect(self.server.port) as s:
                s.sendall(b"GET /pause HTTP/1.1\r\nHost: x\r\n\r\n")
                time.sleep(0.5)
                s.sendall(b"GET / HTTP/1.1\r\nHost: x\r\n\r\n")
                answer = b""
                while True:
                    data = s.recv(65536)  # a reset raises ConnectionResetError here
                    if not data:
                        break
                    answer += data
                self.assertTrue(answer.startswith(b"HTTP/1.1 200 OK\r\n"), answer[:100])
                self.assertTrue(answer.endswith(b"\r\n\r\nrested"), answer[-100:])

    def test_write_timeout_drops_a_client_that_never_reads(self):
        reader = connect(self.server.port)
        reader.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
        reader.sendall(b"GET /big HTTP/1.1\r\n\r\n")
        time.sleep(0.5)
        self.assertEqual(curl(self.server.url + "/"), "hello")
        # The server gives the answer up by itself: it closes its end while the reader has taken
        # only a few KiB of the 32 MiB (no send buffer holds the rest), so the answer was not
        # finished. Reading the leftover through a 4 KiB window would take minutes: reset instead.
        client_port = reader.getsockname()[1]
        waited = 0.0
        while server_side_established(self.server.port, client_port) and waited < 120:
            time.sleep(0.1)
            waited += 0.1
        self.assertFalse(server_side_established(self.server.port, client_port))
        reader.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
        reader.close()
        # A reader that keeps reading gets every byte.
        with connect(self.server.port) as whole:
            whole.sendall(b"GET /big HTTP/1.1\r\n\r\n")
            answer = read_all(whole)
        self.assertTrue(answer.endswith(b"\r\n\r\n" + b"x" * BIG))

    def test_a_slow_handler_does_not_time_out_other_peers(self):
        # While /pause keeps the server busy for 1.5 s (longer than the idle limits), one peer
        # reads a big answer and another finishes its request. Neither was idle: both are
        # served in full once the handler returns.
        big = connect(self.server.port, timeout=60)
        big.sendall(b"GET /big HTTP/1.1\r\n\r\n")
        partial = connect(self.server.port, timeout=60)
        partial.sendall(b"GET / HTTP/1.1\r\n")
        received = {}
        paused = threading.Event()

        def read_big():
            # Only a little before the pause, so the answer is still being written when it starts.
            head = big.recv(65536)
            paused.wait()
            received["big"] = head + read_all(big)

        reader = threading.Thread(target=read_big)
        reader.start()
        time.sleep(0.3)
        pause = threading.Thread(target=lambda: received.setdefault("pause", curl(self.server.url + "/pause")))
        pause.start()
        time.sleep(0.5)
        paused.set()
        partial.sendall(b"Host: here\r\n\r\n")
        pause.join()
        reader.join()
        self.assertEqual(received["pause"], "rested")
        self.assertEqual(len(received["big"]) - received["big"].index(b"\r\n\r\n") - 4, BIG)
        self.assertTrue(read_all(partial).endswith(b"\r\n\r\nhello"))
        big.close()
        partial.close()

    def test_steady_slow_readers_receive_the_whole_answer(self):
        # A full send buffer drains for seconds before the server may write again, and the
        # reader's kernel opens its window only in large steps: the reader takes bytes all that
        # time, so it is not idle and gets every one of them.
        for rate in (256 * 1024, 1024 * 1024):
            with self.subTest(reader="python3", rate=rate), connect(self.server.port, timeout=60) as s:
                s.sendall(b"GET /ten HTTP/1.1\r\n\r\n")
                answer = read_paced(s, rate)
                self.assertEqual(len(answer) - answer.index(b"\r\n\r\n") - 4, TEN)
                self.assertTrue(answer.endswith(b"x" * 1000))
        r = subprocess.run(["curl", "-s", "--max-time", "120", "--limit-rate", "1m", "-o", "-",
                            "-w", "%{size_download}", self.server.url + "/ten"], capture_output=True)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(r.stdout, b"x" * TEN + str(TEN).encode())

    def test_body_cap_is_inclusive(self):
        # The cap itself is accepted, one byte more is refused, sized ahead or chunked.
        def send_length(s, size):
            s.sendall(b"POST /size HTTP/1.1\r\nContent-Length: %d\r\n\r\n" % size)
            s.sendall(b"v" * size)

        def send_chunked(s, size):
            s.sendall(b"POST /size HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n")
            piece = 1048576
            for start in range(0, size, piece):
                count = min(piece, size - start)
                s.sendall(b"%x\r\n" % count + b"c" * count + b"\r\n")
            s.sendall(b"0\r\n\r\n")

        cases = [(send_length, CAP, b"200 OK", b"%d" % CAP), (send_length, CAP + 1, b"413 Content Too Large", None),
                 (send_chunked, CAP, b"200 OK", b"%d" % CAP), (send_chunked, CAP + 1, b"413 Content Too Large", None)]
        for send, size, status, body in cases:
            with self.subTest(send=send.__name__, size=size), connect(self.server.port, timeout=60) as s:
                # The refusal may come while the body is still on its way; the sender then stops.
                sender = threading.Thread(target=lambda: self.ignore_os_errors(send, s, size))
                sender.start()
                answer = read_all(s)
                sender.join()
                self.assertTrue(answer.startswith(b"HTTP/1.1 " + status + b"\r\n"), answer[:100])
                if body is not None:
                    self.assertTrue(answer.endswith(b"\r\n\r\n" + body), answer[-100:])

    @staticmethod
    def ignore_os_errors(send, s, size):
        try:
            send(s, size)
        except OSError:
            pass

    def test_head_answers_carry_no_body(self):
        # Whatever the handler wrote, a HEAD answer is the head alone; its length stays.
        cases = [("HEAD", "/any", 200, len("body for HEAD"), b""),
                 ("HEAD", "/missing", 404, len("404 Not Found: /missing"), b""),
                 ("GET", "/any", 200, len("body for GET"), b"body for GET"),
                 ("POST", "/any", 200, len("body for POST"), b"body for POST")]
        for method, path, status, length, body in cases:
            with self.subTest(method=method, path=path), connect(self.server.port) as s:
                s.sendall(b"%s %s HTTP/1.1\r\nHost: x\r\n\r\n" % (method.encode(), path.encode()))
                answer = read_all(s)
                head, _, rest = answer.partition(b"\r\n\r\n")
                self.assertTrue(head.startswith(b"HTTP/1.1 %d " % status), head)
                self.assertIn(b"\r\nContent-Length: %d" % length, head)
                self.assertEqual(rest, body)

    def test_slow_upload_succeeds(self):
        # 2 MB at no more than 200 KB/s: longer than any whole-request deadline would allow.
        size = 2_000_000
        with connect(self.server.port) as s:
            s.sendall(b"POST /size HTTP/1.1\r\nContent-Length: %d\r\n\r\n" % size)
            piece = b"u" * 20_000
            for _ in range(size // len(piece)):
                s.sendall(piece)
                time.sleep(0.1)
            answer = read_all(s)
        self.assertTrue(answer.startswith(b"HTTP/1.1 200 OK\r\n"), answer[:100])
        self.assertTrue(answer.endswith(b"\r\n\r\n%d" % size), answer[-100:])

    def test_large_uploads_at_once_are_all_served(self):
        # More body bytes at once than the server holds in memory: it reads them in turn.
        size, clients = 16_000_000, 6
        answers = [None] * clients

        def upload(i):
            with connect(self.server.port, timeout=120) as s:
                s.sendall(b"POST /size HTTP/1.1\r\nContent-Length: %d\r\n\r\n" % size)
                s.sendall(b"v" * size)
                answers[i] = read_all(s)

        threads = [threading.Thread(target=upload, args=(i,)) for i in range(clients)]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()
        for answer in answers:
            self.assertTrue(answer.endswith(b"\r\n\r\n%d" % size), answer[:100])


def server_reply(s):
    """What the server sent on this connection so far, read without waiting: None while it
    is still open and silent, b"" once closed with nothing said."""
    s.setblocking(False)
    try:
        return s.recv(4096)
    except BlockingIOError:
        return None
    except ConnectionResetError:
        return b""


class IdlePeerTests(unittest.TestCase):
    """Peers that connect and send no whole head cost the requests that come after them
    nothing: all of them are accepted and watched at once, and when the server runs out of
    descriptors it closes the oldest of them to make room."""

    IDLE = 2000
    HEAD_DEADLINE = 5.0  # the server's own time limit for a head

    @classmethod
    def setUpClass(cls):
        import resource
        soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
        wanted = cls.IDLE + 256
        if soft < wanted:
            if hard != resource.RLIM_INFINITY and hard < wanted:
                raise unittest.SkipTest("needs %d descriptors, the hard limit is %d" % (wanted, hard))
            resource.setrlimit(resource.RLIMIT_NOFILE, (wanted, hard))

    def test_idle_peers_do_not_delay_a_request(self):
        half_head = b"GET / HTTP/1.1\r\nHost: x\r\n"
        cases = [
            # (what each idle peer sends, the server's descriptor limit: None keeps the test's)
            (b"", None),
            (half_head, None),
            (b"", 256),
            (half_head, 256),
        ]
        for sent, limit in cases:
            with self.subTest(sent=sent, limit=limit):
                workdir = tempfile.mkdtemp()
                server = ScriptServer(workdir, descriptor_limit=limit)
                idle = []
                try:
                    # One request first, so that nothing the server does the first time (the
                    # sanitizers' first checks of a type need descriptors) meets a full table.
                    self.assertEqual(curl(server.url + "/"), "hello")

                    def open_idle():
                        s = socket.create_connection(("127.0.0.1", server.port), timeout=60)
                        if sent:
                            s.sendall(sent)
                        idle.append(s)
                        return s

                    for _ in range(self.IDLE):
                        open_idle()
                    # The last idle peer, opened right before the request: its head deadline
                    # starts when it is accepted.
                    witness = open_idle()
                    started = time.monotonic()
                    answer = curl(server.url + "/", "--max-time", "60")
                    elapsed = time.monotonic() - started
                    self.assertEqual(answer, "hello")
                    # Answered before the head deadline of the peer just ahead of it ran out:
                    # the idle peers do not stand in its way.
                    self.assertIsNone(server_reply(witness))
                    self.assertLess(elapsed, self.HEAD_DEADLINE)
                    if limit is not None:
                        # Out of descriptors: the oldest idle peers made room, closed unanswered.
                        self.assertEqual(server_reply(idle[0]), b"")
                finally:
                    for s in idle:
                        s.close()
                    server.stop(signal.SIGKILL)
                    shutil.rmtree(workdir, ignore_errors=True)


class HandlerTests(unittest.TestCase):
    def test_runtime_error_answers_500_and_serving_goes_on(self):
        with tempfile.TemporaryDirectory() as d:
            server = ScriptServer(d)
            try:
                for path in ("/divide", "/str"):
                    r = subprocess.run(["curl", "-s", "-i", "--max-time", "30", server.url + path], capture_output=True)
                    self.assertTrue(r.stdout.startswith(b"HTTP/1.1 500 Internal Server Error\r\n"), r.stdout)
                    self.assertNotIn(b"xnull", r.stdout)
                    # Printed at once, while the server still serves.
                    printed = ""
                    while "error[" not in printed:
                        line = server.read_line(30)
                        self.assertNotEqual(line, "", "no diagnostic printed for " + path)
                        printed += line
                    self.assertEqual(curl(server.url + "/"), "hello")
            finally:
                code, out, err = server.stop()
            self.assertEqual(code, 1)
            # Each diagnostic was printed once, not again at the end.
            self.assertNotIn("error[", out)

    def test_thrown_exception_is_printed_once_per_request_and_serving_goes_on(self):
        with tempfile.TemporaryDirectory() as d:
            server = ScriptServer(d)
            report = ("Unhandled Exception: Error: bad thing\nStack trace (most recent call first):\n"
                      "  at <anonymous> (%s:1:1)\n\n" % server.path)
            try:
                for count in (1, 2):
                    r = subprocess.run(["curl", "-s", "-i", "--max-time", "30", server.url + "/throw"], capture_output=True)
                    self.assertTrue(r.stdout.startswith(b"HTTP/1.1 500 Internal Server Error\r\n"), r.stdout)
                    # Printed at once, while the server goes on.
                    self.assertEqual(server.read_stderr_until(report * count, 30), report * count)
                    self.assertEqual(curl(server.url + "/"), "hello")
            finally:
                code, out, err = server.stop()
            # Nothing more at the end, and no error was recorded.
            self.assertEqual((code, err), (0, ""))

    def test_signal_ends_a_busy_handler(self):
        for path in ("/spin", "/sleep", "/await"):
            for sig in (signal.SIGINT, signal.SIGTERM):
                with self.subTest(path=path, sig=sig), tempfile.TemporaryDirectory() as d:
                    server = ScriptServer(d)
                    client = connect(server.port)
                    client.sendall(b"GET %s HTTP/1.1\r\n\r\n" % path.encode())
                    self.assertEqual(server.read_line(60), "busy\n")
                    code, out, err = server.stop(sig)
                    client.close()
                    self.assertIsNotNone(code, "the server outlived %s in %s" % (sig, path))
                    self.assertNotEqual(code, 0)


class RawServer:
    """A loopback server that answers each connection with `respond(connection, request)`."""

    def __init__(self, respond):
        self.listener = socket.socket()
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(8)
        self.port = self.listener.getsockname()[1]
        self.requests = []
        self.respond = respond
        self.thread = threading.Thread(target=self.run, daemon=True)
        self.thread.start()

    def run(self):
        while True:
            try:
                connection, _ = self.listener.accept()
            except OSError:
                return
            with connection:
                request = b""
                while b"\r\n\r\n" not in request:
                    data = connection.recv(65536)
                    if not data:
                        break
                    request += data
                self.requests.append(request)
                try:
                    self.respond(connection, request)
                except OSError:
                    pass

    def close(self):
        self.listener.close()


def reset_after(prefix):
    def respond(connection, request):
        connection.sendall(prefix)
        time.sleep(0.1)
        connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, b"\x01\x00\x00\x00\x00\x00\x00\x00")
    return respond


def close_after(data):
    return lambda connection, request: connection.sendall(data)


def huge_head(connection, request):
    connection.sendall(b"HTTP/1.1 200 OK\r\n")
    line = b"X-Filler: " + b"f" * 1000 + b"\r\n"
    for _ in range(2048):
        connection.sendall(line)
    connection.sendall(b"Content-Length: 2\r\n\r\nok")


def memory_limited(limit):
    """Keyword arguments for subprocess that refuse any single allocation of `limit` bytes or
    more: an address-space limit, or under the address sanitizer (whose shadow memory no such
    limit leaves room for) its own cap on one allocation."""
    env = dict(os.environ)
    env["ASAN_OPTIONS"] = (env.get("ASAN_OPTIONS", "") + ":max_allocation_size_mb=%d:allocator_may_return_null=0"
                           % (limit >> 20)).lstrip(":")

    def cap():
        import resource
        resource.setrlimit(resource.RLIMIT_AS, (limit + (768 << 20), resource.RLIM_INFINITY))

    probe = subprocess.run([VESK, "--version"], capture_output=True, preexec_fn=cap)
    if probe.returncode == 0:
        return {"env": env, "preexec_fn": cap}
    return {"env": env}


CLIENT_SCRIPT = """
use http
let answer: Response = http.request(METHOD, URL)
println(answer.statusCode)
println(answer.body)
"""


def run_client(url, method="GET"):
    with tempfile.TemporaryDirectory() as d:
        path = os.path.join(d, "client.vesk")
        with open(path, "w") as f:
            f.write(CLIENT_SCRIPT.replace("METHOD", '"%s"' % method).replace("URL", '"%s"' % url))
        r = subprocess.run([VESK, "run", path], capture_output=True, text=True, timeout=120)
        return r.stdout.split("\n")[:2]


class ClientTests(unittest.TestCase):
    def assert_refused(self, cases):
        """Each (name, respond, reason): the client's answer is 502 with the reason, naming the
        server's address and saying what was wrong rather than that nothing came."""
        for name, respond, reason in cases:
            with self.subTest(name):
                server = RawServer(respond)
                try:
                    status, body = run_client("http://127.0.0.1:%d/x" % server.port)
                finally:
                    server.close()
                self.assertEqual(status, "502")
                self.assertIn(reason, body)
                self.assertIn("The answer from 127.0.0.1 ", body)
                self.assertNotIn("No response", body)

    def test_answers_cut_short_are_502(self):
        cases = [
            ("reset mid-body", reset_after(b"HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n0123456789ab"),
             "12 of 1000 body bytes arrived"),
            ("short body", close_after(b"HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n0123456789ab"),
             "12 of 1000 body bytes arrived"),
            ("no last chunk", close_after(b"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n"),
             "chunked body ended before the last chunk"),
            ("reset without length", reset_after(b"HTTP/1.1 200 OK\r\n\r\nsome of it"), "the connection was reset"),
            ("head past 1 MiB", huge_head, "head larger than 1 MiB"),
            ("malformed chunk size",
             close_after(b"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\nzz\r\nmore\r\n0\r\n\r\n"),
             "malformed chunked body"),
            ("chunked with a length",
             close_after(b"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nContent-Length: 3\r\n\r\n"
                         b"5\r\nhello\r\n0\r\n\r\n"),
             "frames its body two ways"),
            ("a length with chunked after it",
             close_after(b"HTTP/1.1 200 OK\r\nContent-Length: 3\r\nTransfer-Encoding: chunked\r\n\r\n"
                         b"5\r\nhello\r\n0\r\n\r\n"),
             "frames its body two ways"),
            ("two different lengths",
             close_after(b"HTTP/1.1 200 OK\r\nContent-Length: 3\r\nContent-Length: 5\r\n\r\nhello"),
             "frames its body two ways"),
            ("a list of different lengths",
             close_after(b"HTTP/1.1 200 OK\r\nContent-Length: 5, 3\r\n\r\nhello"), "frames its body two ways"),
        ]
        self.assert_refused(cases)

    def test_answers_that_are_not_http_or_misframed_are_refused(self):
        def banner_then_wait(connection, request):
            # A peer of another protocol that sends its greeting and waits for one.
            connection.sendall(b"SSH-2.0-OpenSSH_9.6\r\n")
            time.sleep(5)

        not_http = "is not HTTP"
        cases = [
            ("another protocol that waits", banner_then_wait, not_http),
            ("another protocol", close_after(b"SSH-2.0-OpenSSH_9.6\r\nProtocol mismatch.\r\n"), not_http),
            ("a page without a head", close_after(b"<html>hello</html>"), not_http),
            ("an overlong code", close_after(b"HTTP/1.1 99999999999 OK\r\nContent-Length: 2\r\n\r\nok"), not_http),
            ("no code", close_after(b"HTTP/1.1\r\nContent-Length: 2\r\n\r\nok"), not_http),
            ("a negative code", close_after(b"HTTP/1.1 -200 OK\r\nContent-Length: 2\r\n\r\nok"), not_http),
            ("code 0", close_after(b"HTTP/1.1 0 OK\r\nContent-Length: 2\r\n\r\nok"), not_http),
            ("code 000", close_after(b"HTTP/1.1 000 OK\r\nContent-Length: 2\r\n\r\nok"), not_http),
            ("code 600", close_after(b"HTTP/1.1 600 OK\r\nContent-Length: 2\r\n\r\nok"), not_http),
            ("a code of four digits", close_after(b"HTTP/1.1 2000 OK\r\nContent-Length: 2\r\n\r\nok"), not_http),
            ("a signed length", close_after(b"HTTP/1.1 200 OK\r\nContent-Length: +5\r\n\r\nhello"),
             "Content-Length that is not a number"),
            ("a length with letters", close_after(b"HTTP/1.1 200 OK\r\nContent-Length: 5abc\r\n\r\nhello"),
             "Content-Length that is not a number"),
            ("an empty length", close_after(b"HTTP/1.1 200 OK\r\nContent-Length: \r\n\r\nhello"),
             "Content-Length that is not a number"),
            ("a coding before chunked",
             close_after(b"HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip, chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n"),
             "transfer coding this client does not implement"),
            ("a coding alone", close_after(b"HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip\r\n\r\nhello"),
             "transfer coding this client does not implement"),
            ("a blank before a colon", close_after(b"HTTP/1.1 200 OK\r\nContent-Length : 5\r\n\r\nhello"),
             "blank before the colon"),
            ("a blank before the coding's colon",
             close_after(b"HTTP/1.1 200 OK\r\nTransfer-Encoding : chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n"),
             "blank before the colon"),
        ]
        self.assert_refused(cases)

    def test_whole_answers_are_kept(self):
        cases = [
            ("GET", b"HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello", "200", "hello"),
            ("GET", b"HTTP/1.1 200 OK\r\n\r\nuntil close", "200", "until close"),
            ("GET", b"HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok", "200", "ok"),
            ("HEAD", b"HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n", "200", ""),
            ("GET", b"HTTP/1.1 204 No Content\r\nContent-Length: 7\r\n\r\n", "204", ""),
            ("GET", b"HTTP/1.1 200 OK\r\nContent-Length: 5\r\nContent-Length: 5\r\n\r\nhello", "200", "hello"),
            ("GET", b"HTTP/1.1 200 OK\r\nContent-Length: 5, 5\r\n\r\nhello", "200", "hello"),
            ("GET", b"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n", "200", "hello"),
            ("GET", b"HTTP/1.0 200\r\nContent-Length: 2\r\n\r\nok", "200", "ok"),
            ("GET", b"HTTP/1.1 599 Odd\r\nContent-Length: 2\r\n\r\nok", "599", "ok"),
        ]
        for method, answer, status, body in cases:
            with self.subTest(method=method, answer=answer[:30]):
                server = RawServer(close_after(answer))
                try:
                    self.assertEqual(run_client("http://127.0.0.1:%d/x" % server.port, method), [status, body])
                finally:
                    server.close()

    def test_request_target_is_encoded(self):
        server = RawServer(close_after(b"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"))
        try:
            status, body = run_client("http://127.0.0.1:%d/a b/\u00e9\\t?q=x y&r=<\\\">" % server.port)
        finally:
            server.close()
        self.assertEqual((status, body), ("200", "ok"))
        line = server.requests[0].split(b"\r\n")[0]
        self.assertEqual(line, b"GET /a%20b/%C3%A9%09?q=x%20y&r=%3C%22%3E HTTP/1.1")

    def test_bad_port_connects_nowhere(self):
        server = RawServer(close_after(b"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"))
        try:
            # The port plus 65536 must not wrap around to it, nor fall back to another port.
            status, body = run_client("http://127.0.0.1:%d/x" % (server.port + 65536))
        finally:
            server.close()
        self.assertEqual(status, "502")
        self.assertIn('Invalid port "%d"' % (server.port + 65536), body)
        self.assertEqual(server.requests, [])

    def test_announced_length_is_not_reserved(self):
        # 1 GiB announced, 3 bytes sent: the client holds what arrives, not what was announced.
        server = RawServer(close_after(b"HTTP/1.1 200 OK\r\nContent-Length: 1073741824\r\n\r\nabc"))
        try:
            with tempfile.TemporaryDirectory() as d:
                path = os.path.join(d, "client.vesk")
                with open(path, "w") as f:
                    f.write(CLIENT_SCRIPT.replace("METHOD", '"GET"').replace("URL", '"http://127.0.0.1:%d/x"' % server.port))
                r = subprocess.run([VESK, "run", path], capture_output=True, text=True, timeout=120,
                                   **memory_limited(512 << 20))
        finally:
            server.close()
        self.assertEqual(r.returncode, 0, r.stderr[-2000:])
        self.assertEqual(r.stdout.split("\n")[:2],
                         ["502", "The answer from 127.0.0.1 was cut short: 3 of 1073741824 body bytes arrived"])

    def test_receive_takes_memory_by_what_arrives(self):
        server = RawServer(close_after(b"y" * 64))
        script = """
use net
let s: Socket = net.socket()
println(s.connect("127.0.0.1", PORT))
s.send("GET / HTTP/1.1\\r\\n\\r\\n")
println(s.receive(2147483647).length())
""".replace("PORT", str(server.port))
        try:
            with tempfile.TemporaryDirectory() as d:
                path = os.path.join(d, "receive.vesk")
                with open(path, "w") as f:
                    f.write(script)
                child = subprocess.Popen([VESK, "run", path], stdout=subprocess.PIPE, text=True)
                out = child.stdout.read()
                _, _, usage = os.wait4(child.pid, 0)
                child.returncode = 0
                child.stdout.close()
        finally:
            server.close()
        self.assertEqual(out, "true\n64\n")
        # Far below the 2 GiB that was asked for (the sanitizers' own memory included).
        self.assertLess(usage.ru_maxrss, 1024 * 1024)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--vesk", required=True)
    args, rest = parser.parse_known_args()
    VESK = os.path.abspath(args.vesk)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
