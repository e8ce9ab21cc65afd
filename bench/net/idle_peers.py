#!/usr/bin/env python3
"""What idle connections cost the requests the Vesk HTTP server serves beside them.

    bench/net/idle_peers.py [path/to/vesk (default build/release/vesk)] [requests (default 200)]

Opens 0, 500 and 2,000 connections that send nothing (then as many that sent half a head),
and times GET / requests one after another beside them: the median and the 95th percentile
in milliseconds.
"""
import os
import resource
import socket
import statistics
import sys
import time

from script_server import script_server, timed_exchange

SERVER = """
use http
let server: HttpServer = http.server()
server.get("/", function(req: Request, res: Response): void { res.send("ok") })
server.listen("127.0.0.1", 0)
println(server.port())
"""


def request_ms(port):
    elapsed, answer = timed_exchange(port, b"GET / HTTP/1.1\r\nHost: x\r\n\r\n")
    assert answer.endswith(b"\r\n\r\nok"), answer
    return elapsed


def main():
    vesk = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build/release/vesk")
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 200
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    if soft < 4500:
        resource.setrlimit(resource.RLIMIT_NOFILE, (min(4500, hard), hard))
    with script_server(vesk, SERVER) as port:
        for _ in range(50):
            request_ms(port)
        for sent, what in ((b"", "sending nothing"), (b"GET / HTTP/1.1\r\nHost: x\r\n", "half a head")):
            for idle_count in (0, 500, 2000):
                idle = []
                for _ in range(idle_count):
                    s = socket.create_connection(("127.0.0.1", port), timeout=60)
                    if sent:
                        s.sendall(sent)
                    idle.append(s)
                # Well within the server's 5 s head deadline, so the idle peers are all there.
                times = sorted(request_ms(port) for _ in range(count))
                print("%5d idle peers %-15s GET /: %.3f ms median, %.3f ms 95th percentile"
                      % (idle_count, what, statistics.median(times), times[int(len(times) * 0.95)]))
                for s in idle:
                    s.close()
                time.sleep(0.5)


if __name__ == "__main__":
    main()
