#!/usr/bin/env python3
"""How long a good client waits for a Vesk server while slow clients hold connections.

    bench/net/slow_clients.py [path/to/vesk (default build/release/vesk)] [slow clients (default 10)]

For each kind of slow client (none, silent, trickling one byte every 100 ms, requesting a 10 MB
answer and never reading), that many such clients connect first and 0.5 s pass; then 4 good requests
are timed one after another. Prints the mean and the longest wait of the good requests, in milliseconds.
"""
import os
import select
import socket
import sys
import threading
import time

from script_server import script_server, timed_exchange

SERVER = """
use http
let big: string = "x"
while (big.length() < 10000000) { big = big + big }
let server: HttpServer = http.server()
server.get("/", function(req: Request, res: Response): void { res.send("Hello, World!") })
server.get("/big", function(req: Request, res: Response): void { res.send(big) })
server.listen("127.0.0.1", 0)
println(server.port())
"""

SLOW_CLIENTS = int(sys.argv[2]) if len(sys.argv) > 2 else 10
GOOD_REQUESTS = 4


def good_request(port):
    elapsed, answer = timed_exchange(port, b"GET / HTTP/1.1\r\n\r\n")
    assert answer.endswith(b"Hello, World!"), answer
    return elapsed


def silent(port, stop):
    s = socket.create_connection(("127.0.0.1", port))
    return [s]


def trickling(port, stop):
    s = socket.create_connection(("127.0.0.1", port))

    def run():
        for c in b"GET / HTTP/1.1\r\nX-Slow: " + b"z" * 1000:
            if stop.is_set() or select.select([s], [], [], 0)[0]:
                return
            try:
                s.sendall(bytes([c]))
            except OSError:
                return
            time.sleep(0.1)

    threading.Thread(target=run, daemon=True).start()
    return [s]


def not_reading(port, stop):
    s = socket.socket()
    s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
    s.connect(("127.0.0.1", port))
    s.sendall(b"GET /big HTTP/1.1\r\n\r\n")
    return [s]


def measure(port, make_slow):
    stop = threading.Event()
    held = []
    if make_slow:
        for _ in range(SLOW_CLIENTS):
            held += make_slow(port, stop)
        # Long enough for the handlers of the requests already sent, short of the idle limit.
        time.sleep(0.5)
    waits = [good_request(port) for _ in range(GOOD_REQUESTS)]
    stop.set()
    for s in held:
        s.close()
    time.sleep(1.5)  # let the server drop what the slow clients left
    return sum(waits) / len(waits), max(waits)


def main():
    vesk = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build/release/vesk")
    with script_server(vesk, SERVER) as port:
        good_request(port)
        print("%d slow clients, then %d good requests (ms)   mean     max" % (SLOW_CLIENTS, GOOD_REQUESTS))
        for name, make in (("none", None), ("silent", silent), ("trickling", trickling),
                           ("not reading 10 MB", not_reading)):
            mean, longest = measure(port, make)
            print("  %-40s %7.1f %7.1f" % (name, mean, longest))


if __name__ == "__main__":
    main()
