#!/usr/bin/env python3
"""Two costs of the Vesk HTTP server that a peer controls.

    bench/net/slow_readers_cookies.py [path/to/vesk (default build/release/vesk)] [requests (default 50)]

1. Slow readers: a 10 MiB answer read 8 KiB at a time at a steady 256 KiB/s and 1 MiB/s, and
   fetched with `curl --limit-rate` at the same rates; prints the body bytes delivered (curl's
   exit status 18: the answer ended early).
2. Cookies: requests carrying one Cookie header of 11,691 bytes naming 3,906 cookies (every name
   of one and of two letters or digits), sent one after another; prints the mean milliseconds per
   request beside the same request without the header.
"""
import os
import socket
import statistics
import string
import subprocess
import sys
import time

from script_server import script_server, timed_exchange

SERVER = """
use http
let mib: string = "y"
while (mib.length() < 1048576) { mib = mib + mib }
let ten: string = ""
for (let i: int = 0; i < 10; i++) { ten = ten + mib }
let server: HttpServer = http.server()
server.get("/", function(req: Request, res: Response): void { res.send("ok") })
server.get("/ten", function(req: Request, res: Response): void { res.send(ten) })
server.listen("127.0.0.1", 0)
println(server.port())
"""

TEN = 10 * 1048576


def cookie_header():
    alphabet = string.ascii_letters + string.digits
    names = list(alphabet) + [a + b for a in alphabet for b in alphabet]
    # 36 of the separators carry a space, which brings the value to 11,691 bytes.
    value = "".join(name + ("; " if i < 36 else ";") for i, name in enumerate(names))[:-1]
    assert len(names) == 3906 and len(value) == 11691, (len(names), len(value))
    return value


def paced_body_bytes(port, rate):
    with socket.create_connection(("127.0.0.1", port), timeout=60) as s:
        s.sendall(b"GET /ten HTTP/1.1\r\nHost: x\r\n\r\n")
        answer = bytearray()
        started = time.monotonic()
        while True:
            data = s.recv(8192)
            if not data:
                break
            answer += data
            ahead = len(answer) / rate - (time.monotonic() - started)
            if ahead > 0:
                time.sleep(ahead)
    return len(answer) - answer.index(b"\r\n\r\n") - 4


def request_ms(port, extra, count):
    request = b"GET / HTTP/1.1\r\nHost: x\r\n" + extra + b"\r\n"
    times = []
    for _ in range(count):
        elapsed, answer = timed_exchange(port, request)
        times.append(elapsed)
        assert answer.endswith(b"\r\n\r\nok"), answer[:200]
    return statistics.mean(times)


def main():
    vesk = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build/release/vesk")
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 50
    with script_server(vesk, SERVER) as port:
        for rate, text in ((256 * 1024, "256 KiB/s"), (1024 * 1024, "1 MiB/s")):
            print("steady reader at %s: %d of %d bytes delivered" % (text, paced_body_bytes(port, rate), TEN))
        for rate in ("256k", "1m"):
            r = subprocess.run(["curl", "-s", "--max-time", "120", "--limit-rate", rate, "-o", "/dev/null",
                                "-w", "%{size_download}", "http://127.0.0.1:%d/ten" % port],
                               capture_output=True, text=True)
            print("curl --limit-rate %s: %s of %d bytes delivered (curl exit %d)"
                  % (rate, r.stdout, TEN, r.returncode))
        plain = request_ms(port, b"", count)
        cookies = request_ms(port, b"Cookie: " + cookie_header().encode() + b"\r\n", count)
        print("Cookie header of 11,691 bytes, 3,906 names: %.2f ms per request (without it %.2f ms)"
              % (cookies, plain))


if __name__ == "__main__":
    main()
