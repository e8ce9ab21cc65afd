#!/usr/bin/env python3
"""What a Cookie header costs the Vesk HTTP server, against a plain header of the same size.

    bench/net/cookie_cost.py [path/to/vesk (default build/release/vesk)] [requests per round (default 20)]

For each count of cookies (every name of one and two letters or digits, up to 3,906 of them in
11.7 KB), requests carrying one Cookie header with that many cookies go one after another to a
route that reads no cookie, and so do requests whose head carries an X-Pad header of the same
length instead. The median milliseconds of each, over two interleaved rounds, and their ratio
are printed; a route that reads one cookie is measured at the largest count.
"""
import os
import statistics
import string
import sys

from script_server import script_server, timed_exchange

SERVER = """
use http
let server: HttpServer = http.server()
server.get("/", function(req: Request, res: Response): void { res.send("ok") })
server.get("/read", function(req: Request, res: Response): void { res.send(req.getCookie("zz") + "k") })
server.listen("127.0.0.1", 0)
println(server.port())
"""

COUNTS = [0, 100, 500, 1000, 2000, 3906]


def cookie_value(count):
    alphabet = string.ascii_letters + string.digits
    names = list(alphabet) + [a + b for a in alphabet for b in alphabet]
    return ";".join(names[:count])


def one_request_ms(port, request):
    elapsed, answer = timed_exchange(port, request)
    assert answer.startswith(b"HTTP/1.1 200"), answer[:200]
    return elapsed


def main():
    vesk = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build/release/vesk")
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 20
    size = len(cookie_value(COUNTS[-1]))
    with script_server(vesk, SERVER) as port:
        for _ in range(50):  # warm-up
            one_request_ms(port, b"GET / HTTP/1.1\r\nHost: x\r\n\r\n")
        print("cookies  bytes   with Cookie ms  same-size plain ms  ratio")
        for count in COUNTS:
            value = cookie_value(count) if count else ""
            pad = "p" * max(size - len(value), 1)
            # Both heads have the same length: the cookies, or a plain header, make up the rest.
            with_cookies = ("GET / HTTP/1.1\r\nHost: x\r\nCookie: %s\r\nX-Pad: %s\r\n\r\n"
                            % (value or "a", pad)).encode()
            plain = ("GET / HTTP/1.1\r\nHost: x\r\nX-Note: %s\r\nX-Pad: %s\r\n\r\n"
                     % ("v" * len(value or "a"), pad)).encode()
            assert len(with_cookies) == len(plain)
            cookie_times, plain_times = [], []
            for _ in range(2):
                for _ in range(rounds):
                    cookie_times.append(one_request_ms(port, with_cookies))
                    plain_times.append(one_request_ms(port, plain))
            c, p = statistics.median(cookie_times), statistics.median(plain_times)
            print("%7d  %5d   %14.3f  %18.3f  %5.2f" % (count, len(with_cookies), c, p, c / p))
        read = ("GET /read HTTP/1.1\r\nHost: x\r\nCookie: %s\r\n\r\n" % cookie_value(COUNTS[-1])).encode()
        plain = ("GET / HTTP/1.1\r\nHost: x\r\nX-Note: %s\r\n\r\n" % cookie_value(COUNTS[-1])).encode()
        reading, plain_times = [], []
        for _ in range(2 * rounds):
            reading.append(one_request_ms(port, read))
            plain_times.append(one_request_ms(port, plain))
        print("route reading one of %d cookies: %.3f ms median (same-size plain head: %.3f ms)"
              % (COUNTS[-1], statistics.median(reading), statistics.median(plain_times)))


if __name__ == "__main__":
    main()
