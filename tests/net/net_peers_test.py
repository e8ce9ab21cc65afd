#!/usr/bin/env python3
"""The HTTP server and client of vesk over real loopback sockets with real peers.

    net_peers_test.py --vesk PATH/TO/vesk [unittest arguments]

A script server is driven by curl, wrk and raw python3 sockets (split packets, slow bytes,
garbage) and stopped with SIGINT and SIGTERM; the script client talks to
`python3 -m http.server` and to a node server that answers chunked.
"""
import argparse
import os
import select
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time
import unittest

VESK = None
HERE = os.path.dirname(os.path.abspath(__file__))

SERVER_SCRIPT = """
use http
let server: HttpServer = http.server()
server.get("/", function(req: Request, res: Response): void { res.send("hello") })
server.get("/users/:id", function(req: Request, res: Response): void {
    res.setCookie("last", req.getParam("id"))
    res.json("{\\"id\\":\\"" + req.getParam("id") + "\\"}")
})
server.post("/echo", function(req: Request, res: Response): void { res.send(req.body) })
server.get("/fail", function(req: Request, res: Response): void { throw "bad" })
server.get("/cookie", function(req: Request, res: Response): void {
    try {
        res.setCookie(req.getParam("name"), req.getParam("value"))
        res.send("set")
    } catch (e) {
        res.send("refused: " + e.getMessage())
    }
})
server.get("/cookie-list", function(req: Request, res: Response): void {
    try {
        res.cookies.set(req.getParam("name"), req.getParam("value"))
        res.send("set")
    } catch (e) {
        res.send("refused: " + e.getMessage())
    }
})
server.listen("127.0.0.1", PORT)
"""


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_for_port(port, timeout=90):
    deadline = time.time() + timeout
    while time.time() < deadline:
        try:
            socket.create_connection(("127.0.0.1", port), timeout=1).close()
            return True
        except OSError:
            time.sleep(0.05)
    return False


def raw_exchange(port, pieces, pause=0.0, timeout=10):
    with socket.create_connection(("127.0.0.1", port), timeout=timeout) as s:
        for piece in pieces:
            s.sendall(piece)
            if pause:
                time.sleep(pause)
        answer = b""
        while True:
            try:
                data = s.recv(65536)
            except ConnectionResetError:
                break
            if not data:
                break
            answer += data
        return answer


class Answer:
    def __init__(self, stdout):
        self.stdout = stdout


def curl(*args):
    # Bytes in, text out without newline translation, so CRLF stays visible.
    r = subprocess.run(["curl", "-s", "--max-time", "10", *args], capture_output=True)
    return Answer(r.stdout.decode("utf-8", "replace"))


class ScriptServer:
    """A vesk script serving on a free port until it is signalled."""

    def __init__(self, workdir, script=SERVER_SCRIPT):
        self.port = free_port()
        path = os.path.join(workdir, "server.vesk")
        with open(path, "w") as f:
            f.write(script.replace("PORT", str(self.port)))
        self.process = subprocess.Popen([VESK, "run", path], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        if not wait_for_port(self.port):
            code, out, err = self.stop()
            raise RuntimeError("server did not start (%s): %s %s" % (code, out, err))

    def stop(self, sig=signal.SIGINT):
        if self.process.poll() is None:
            self.process.send_signal(sig)
        try:
            out, err = self.process.communicate(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            out, err = self.process.communicate()
        return self.process.returncode, out.decode(), err.decode()


class ServerTests(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp()
        self.server = ScriptServer(self.dir)
        self.url = "http://127.0.0.1:%d" % self.server.port

    def tearDown(self):
        self.server.stop(signal.SIGKILL)
        shutil.rmtree(self.dir, ignore_errors=True)

    def test_routes_with_curl(self):
        r = curl("-i", self.url + "/users/a%20b")
        self.assertIn("HTTP/1.1 200 OK\r\n", r.stdout)
        self.assertIn("Content-Type: application/json; charset=utf-8\r\nSet-Cookie: last=a b; Path=/\r\n", r.stdout)
        self.assertTrue(r.stdout.endswith('\r\n\r\n{"id":"a b"}'))
        self.assertEqual(curl(self.url + "/missing").stdout, "404 Not Found: /missing")
        self.assertEqual(curl("-X", "POST", "--data-binary", "x" * 5000, self.url + "/echo").stdout, "x" * 5000)
        # curl sends "Expect: 100-continue" for large bodies.
        big = "y" * 2_000_000
        r = subprocess.run(["curl", "-s", "--max-time", "20", "-X", "POST", "--data-binary", "@-", self.url + "/echo"],
                           input=big.encode(), capture_output=True)
        self.assertEqual(r.stdout.decode(), big)
        # The interim answer comes before any body byte is sent.
        with socket.create_connection(("127.0.0.1", self.server.port), timeout=10) as s:
            s.sendall(b"POST /echo HTTP/1.1\r\nExpect: 100-continue\r\nContent-Length: 3\r\n\r\n")
            self.assertEqual(s.recv(64), b"HTTP/1.1 100 Continue\r\n\r\n")
            s.sendall(b"abc")
            answer = b""
            while True:
                data = s.recv(4096)
                if not data:
                    break
                answer += data
            self.assertTrue(answer.endswith(b"\r\n\r\nabc"), answer)
        self.assertEqual(curl("-o", "/dev/null", "-w", "%{http_code}", self.url + "/fail").stdout, "500")

    def test_raw_clients(self):
        port = self.server.port
        split = raw_exchange(port, [b"POST /ec", b"ho HTTP/1.1\r\nContent-", b"Length: 4\r\n\r\nab", b"cd"], pause=0.05)
        self.assertTrue(split.endswith(b"\r\n\r\nabcd"), split)
        slow = raw_exchange(port, [bytes([c]) for c in b"GET / HTTP/1.1\r\n\r\n"], pause=0.01)
        self.assertTrue(slow.endswith(b"\r\n\r\nhello"), slow)
        garbage = raw_exchange(port, [b"\x00\xffgarbage\r\n\r\n"])
        self.assertTrue(garbage.startswith(b"HTTP/1.1 400 Bad Request\r\n"), garbage)
        self.assertTrue(raw_exchange(port, [b"POST /echo HTTP/1.1\r\nContent-Length: -1\r\n\r\n"]).startswith(b"HTTP/1.1 400"))
        huge = raw_exchange(port, [b"POST /echo HTTP/1.1\r\nContent-Length: 999999999999\r\n\r\n"])
        self.assertTrue(huge.startswith(b"HTTP/1.1 413"), huge)
        long_head = raw_exchange(port, [b"GET / HTTP/1.1\r\nX: " + b"a" * 100000 + b"\r\n\r\n"])
        self.assertTrue(long_head.startswith(b"HTTP/1.1 431"), long_head[:100])
        chunked = raw_exchange(port, [b"POST /echo HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n", b"0\r\n\r\n"], pause=0.05)
        self.assertTrue(chunked.endswith(b"\r\n\r\nabc"), chunked)
        # A client that connects and leaves does not stop the next one.
        socket.create_connection(("127.0.0.1", port)).close()
        self.assertEqual(curl(self.url + "/").stdout, "hello")

    def test_framing_the_server_cannot_read_safely_is_refused(self):
        port = self.server.port
        cases = [
            # A blank before the colon: some readers take the field, others do not.
            (b"POST /echo HTTP/1.1\r\nTransfer-Encoding : chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n", b"400"),
            (b"POST /echo HTTP/1.1\r\nContent-Length : 3\r\n\r\nabc", b"400"),
            (b"POST /echo HTTP/1.1\r\nContent-Length\t: 3\r\n\r\nabc", b"400"),
            (b"GET / HTTP/1.1\r\nHost : x\r\n\r\n", b"400"),
            # A folded field line: some readers unfold it into the field before, others read a
            # field of its own (here a length that would make "abc" a body).
            (b"POST /echo HTTP/1.1\r\nX: a\r\n Content-Length: 3\r\n\r\nabc", b"400"),
            (b"POST /echo HTTP/1.1\r\nX: a\r\n\tContent-Length: 3\r\n\r\nabc", b"400"),
            (b"GET / HTTP/1.1\r\n Host: x\r\n\r\n", b"400"),
            # A coding the server does not implement, alone or before chunked, in one field or two.
            (b"POST /echo HTTP/1.1\r\nTransfer-Encoding: gzip, chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n", b"501"),
            (b"POST /echo HTTP/1.1\r\nTransfer-Encoding: gzip\r\nTransfer-Encoding: chunked\r\n\r\n"
             b"3\r\nabc\r\n0\r\n\r\n", b"501"),
            # Chunked not last, or twice: where the body ends is unclear.
            (b"POST /echo HTTP/1.1\r\nTransfer-Encoding: chunked, gzip\r\n\r\n3\r\nabc\r\n0\r\n\r\n", b"400"),
            (b"POST /echo HTTP/1.1\r\nTransfer-Encoding: chunked, chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n", b"400"),
            (b"POST /echo HTTP/1.1\r\nTransfer-Encoding: gzip\r\n\r\nabc", b"400"),
            # What stays accepted.
            (b"POST /echo HTTP/1.1\r\nTransfer-Encoding: Chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n", b"200"),
            (b"POST /echo HTTP/1.1\r\nContent-Length: 3\r\nX-Note: a : b\r\n\r\nabc", b"200"),
            (b"POST /echo HTTP/1.1\r\nContent-Length:3\r\n\r\nabc", b"200"),
        ]
        for request, status in cases:
            with self.subTest(request=request):
                answer = raw_exchange(port, [request])
                self.assertTrue(answer.startswith(b"HTTP/1.1 " + status + b" "), answer[:100])
                if status == b"200":
                    self.assertTrue(answer.endswith(b"\r\n\r\nabc"), answer)
        # A head that ends with the connection instead of a blank line is read the same way.
        for head in (b"GET / HTTP/1.1\r\nHost : x\r\n", b"GET / HTTP/1.1\r\nX: a\r\n Host: x\r\n",
                     b"GET / HTTP/1.1\nX: a\n\tHost: x\n"):
            with self.subTest(head=head), socket.create_connection(("127.0.0.1", port), timeout=10) as s:
                s.sendall(head)
                s.shutdown(socket.SHUT_WR)
                self.assertTrue(s.recv(64).startswith(b"HTTP/1.1 400 "))

    def test_head_cap_holds_however_the_head_arrives(self):
        # The head is the request line and the field lines before the blank line that ends it:
        # 16,384 bytes are read and one more is refused, whether the head comes in one piece or
        # the bytes that end it come 0.2 s later.
        def head_of(size):
            head = b"GET / HTTP/1.1\r\nX-Pad: "
            return head + b"p" * (size - len(head))

        for size, status in ((16383, b"200"), (16384, b"200"), (16385, b"431")):
            for late in (0, 1, 2, 4):
                with self.subTest(size=size, late=late):
                    request = head_of(size) + b"\r\n\r\n"
                    pieces = [request[:len(request) - late], request[len(request) - late:]] if late else [request]
                    answer = self.send_pieces(pieces, pause=0.2)
                    self.assertTrue(answer.startswith(b"HTTP/1.1 " + status + b" "), answer[:100])
                    if status == b"200":
                        self.assertTrue(answer.endswith(b"\r\n\r\nhello"), answer[-100:])

    def send_pieces(self, pieces, pause):
        """The answer to pieces sent apart; a refusal may come before the last piece is sent."""
        with socket.create_connection(("127.0.0.1", self.server.port), timeout=10) as s:
            for piece in pieces:
                try:
                    s.sendall(piece)
                except OSError:
                    break
                time.sleep(pause)
            answer = b""
            while True:
                data = s.recv(65536)
                if not data:
                    return answer
                answer += data

    def test_set_cookie_refuses_what_would_break_the_header(self):
        cases = [
            ("sid", "abc", None),
            ("sid", "a%20b%3Dc!", None),
            ("sid", "", None),
            ("__Host-id.1", "x", None),
            ("a%3Bb", "1", "a cookie name may hold only"),
            ("a%20b", "1", "a cookie name may hold only"),
            ("a%3Db", "1", "a cookie name may hold only"),
            ("", "1", "a cookie name cannot be empty"),
            ("sid", "b%3B%20Path%3D%2Fx", "a cookie value cannot hold"),
            ("sid", "1%2C2", "a cookie value cannot hold"),
            ("sid", "x%0D%0ASet-Cookie%3A%20admin%3D1", "a cookie value cannot hold"),
            ("sid", "x%0Ay", "a cookie value cannot hold"),
            ("sid", "x%00y", "a cookie value cannot hold"),
            ("sid", "x%7Fy", "a cookie value cannot hold"),
            ("sid", "x%09y", "a cookie value cannot hold"),
        ]
        # res.setCookie and res.cookies.set refuse alike, with the same error.
        for (name, value, refusal), route in [(case, route) for case in cases for route in ("cookie", "cookie-list")]:
            with self.subTest(name=name, value=value, route=route):
                r = curl("-i", "%s/%s?name=%s&value=%s" % (self.url, route, name, value))
                head, _, body = r.stdout.partition("\r\n\r\n")
                if refusal is None:
                    self.assertEqual(body, "set")
                    self.assertEqual(head.count("Set-Cookie:"), 1, head)
                else:
                    self.assertTrue(body.startswith("refused: setCookie: " + refusal), body)
                    self.assertNotIn("Set-Cookie", head)
                    self.assertNotIn("admin", head)

    def test_trickling_client_does_not_stop_others(self):
        port = self.server.port
        result = {}

        def trickle():
            with socket.create_connection(("127.0.0.1", port), timeout=20) as s:
                try:
                    for c in b"GET / HTTP/1.1\r\nX-Slow: " + b"z" * 30:
                        s.sendall(bytes([c]))
                        # Stop sending as soon as the server has answered.
                        if select.select([s], [], [], 1.0)[0]:
                            break
                except OSError:
                    pass
                try:
                    result["answer"] = s.recv(4096)
                except OSError as e:
                    result["answer"] = repr(e).encode()

        thread = threading.Thread(target=trickle)
        thread.start()
        time.sleep(0.5)
        start = time.time()
        served = [curl(self.url + "/").stdout for _ in range(3)]
        elapsed = time.time() - start
        self.assertEqual(served, ["hello"] * 3)
        self.assertLess(elapsed, 15)  # the trickle alone would take 45 s
        thread.join()
        # Cut off by the request deadline (408) or, when a pause passed the idle limit, answered
        # from what had arrived (400): either way it was not served to the end.
        self.assertTrue(result["answer"].startswith(b"HTTP/1.1 4"), result)

    def test_wrk_then_still_answers(self):
        if not shutil.which("wrk"):
            self.skipTest("wrk is not installed")
        r = subprocess.run(["wrk", "-t2", "-c8", "-d5s", self.url + "/"], capture_output=True, text=True, timeout=60)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertIn("Requests/sec", r.stdout)
        self.assertEqual(curl(self.url + "/").stdout, "hello")


class SignalTests(unittest.TestCase):
    def test_interrupt_and_terminate_exit_zero(self):
        for sig in (signal.SIGINT, signal.SIGTERM):
            with tempfile.TemporaryDirectory() as d:
                server = ScriptServer(d)
                self.assertEqual(curl("http://127.0.0.1:%d/" % server.port).stdout, "hello")
                code, out, err = server.stop(sig)
                self.assertEqual((code, out, err), (0, "", ""), sig)
                self.assertFalse(wait_for_port(server.port, timeout=0.3))

    def test_recorded_error_answers_500_and_status_one_at_the_end(self):
        script = SERVER_SCRIPT.replace('res.send("hello")', 'let zero: int = req.path.length() - 1\n    res.send("" + (1 / zero))')
        with tempfile.TemporaryDirectory() as d:
            server = ScriptServer(d, script)
            url = "http://127.0.0.1:%d" % server.port
            # Every such request is answered 500, and the other routes are still served.
            for _ in range(2):
                self.assertEqual(curl("-o", "/dev/null", "-w", "%{http_code}", url + "/").stdout, "500")
            self.assertEqual(curl(url + "/missing").stdout, "404 Not Found: /missing")
            code, out, err = server.stop()
            self.assertEqual(code, 1)
            self.assertEqual(out.count("error[E0026]"), 2, out)


CLIENT_SCRIPT = """
use http
let plain: Response = http.get("BASE/hello.txt")
println(plain.statusCode, plain.getHeader("Content-Length"), plain.body)
println(http.get("BASE/missing.txt").statusCode)
let chunked: Response = http.post("NODE/path?q=1", "payload")
println(chunked.statusCode, chunked.body, chunked.cookies.keys())
let big: Response = http.get("BASE/big.txt")
println(big.body.length(), big.getBody().length(), big.text() == big.body)
big.send("replaced")
println(big.getBody(), big.body)
let later: any = http.fetch("NODE/async", "PUT", "x")
let other: any = http.getAsync("BASE/hello.txt")
println((await later).body, (await other).body.length())
"""


class ClientTests(unittest.TestCase):
    def test_against_python_and_node(self):
        with tempfile.TemporaryDirectory() as d:
            with open(os.path.join(d, "hello.txt"), "w") as f:
                f.write("hello from python\n")
            with open(os.path.join(d, "big.txt"), "w") as f:
                f.write("0123456789" * 30000)
            pport = free_port()
            python = subprocess.Popen([sys.executable, "-m", "http.server", "--bind", "127.0.0.1", str(pport)], cwd=d,
                                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            node = subprocess.Popen(["node", os.path.join(HERE, "chunked_server.js")], stdout=subprocess.PIPE, text=True)
            try:
                nport = int(node.stdout.readline())
                self.assertTrue(wait_for_port(pport))
                script = os.path.join(d, "client.vesk")
                with open(script, "w") as f:
                    f.write(CLIENT_SCRIPT.replace("BASE", "http://127.0.0.1:%d" % pport)
                            .replace("NODE", "http://localhost:%d" % nport))
                r = subprocess.run([VESK, "run", script], capture_output=True, text=True, timeout=60)
                self.assertEqual(r.stderr, "")
                self.assertEqual(r.stdout.split("\n"), [
                    "200 18 hello from python", "", "404",
                    '200 POST /path?q=1 [payload] end ["a", "b"]',
                    "300000 300000 true", "replaced replaced",
                    "PUT /async [x] end 18", ""])
            finally:
                python.kill()
                node.kill()
                python.wait()
                node.wait()
                node.stdout.close()


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--vesk", required=True)
    args, rest = parser.parse_known_args()
    VESK = os.path.abspath(args.vesk)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
