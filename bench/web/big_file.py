#!/usr/bin/env python3
"""The development server and a large file: its memory and the page's wait.

    bench/web/big_file.py [path/to/vesk (default build/release/vesk)] [GiB (default 3)]

A sparse file of the given size in dist is fetched by curl while a second reader takes
64 KiB of it and stops; meanwhile GET / is timed (median of 20). Prints the server's resident
memory before, its peak (VmHWM) after the whole file went out, the download's rate and the
page's time beside the same page with no large transfer under way.
"""
import os
import re
import socket
import statistics
import subprocess
import sys
import tempfile
import time


def page_ms(port):
    started = time.perf_counter()
    with socket.create_connection(("127.0.0.1", port), timeout=60) as s:
        s.sendall(b"GET / HTTP/1.1\r\nHost: x\r\n\r\n")
        answer = b""
        while True:
            data = s.recv(65536)
            if not data:
                break
            answer += data
    assert answer.startswith(b"HTTP/1.1 200") and answer.endswith(b"<p>home</p>"), answer
    return (time.perf_counter() - started) * 1000


def memory_kib(pid, field):
    with open("/proc/%d/status" % pid) as f:
        return int(re.search(r"^%s:\s+(\d+) kB" % field, f.read(), re.M).group(1))


def main():
    vesk = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build/release/vesk")
    size = int(float(sys.argv[2]) * (1 << 30)) if len(sys.argv) > 2 else 3 << 30
    with tempfile.TemporaryDirectory() as d:
        dist = os.path.join(d, "dist")
        os.makedirs(dist)
        with open(os.path.join(dist, "index.html"), "w") as f:
            f.write("<p>home</p>")
        with open(os.path.join(dist, "big.bin"), "wb") as f:
            f.truncate(size)
        server = subprocess.Popen([vesk, "web", "preview", "--port", "0"], cwd=d, stdout=subprocess.PIPE)
        try:
            banner = b""
            while b"Local:" not in banner:
                banner += server.stdout.readline()
            port = int(re.search(rb"localhost:(\d+)", banner).group(1))
            idle = statistics.median(page_ms(port) for _ in range(20))
            before = memory_kib(server.pid, "VmRSS")

            slow = socket.create_connection(("127.0.0.1", port))
            slow.sendall(b"GET /big.bin HTTP/1.1\r\nHost: x\r\n\r\n")
            taken = 0
            while taken < 65536:
                taken += len(slow.recv(65536))
            started = time.perf_counter()
            download = subprocess.Popen(["curl", "-s", "-o", "/dev/null", "-w", "%{size_download}",
                                         "http://127.0.0.1:%d/big.bin" % port], stdout=subprocess.PIPE, text=True)
            busy = statistics.median(page_ms(port) for _ in range(20))
            got = int(download.communicate()[0])
            seconds = time.perf_counter() - started
            slow.close()
            peak = memory_kib(server.pid, "VmHWM")
        finally:
            server.kill()
            server.wait()
    print("file %.1f GiB: curl got %d bytes in %.1f s (%.0f MiB/s)" % (size / (1 << 30), got, seconds,
                                                                      got / seconds / (1 << 20)))
    print("server memory: %d KiB resident before, %d KiB peak after (%.4f of the file)"
          % (before, peak, peak * 1024 / size))
    print("GET / while a slow reader holds the file and curl fetches it: %.2f ms median (idle: %.2f ms)"
          % (busy, idle))


if __name__ == "__main__":
    main()
