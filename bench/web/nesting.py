#!/usr/bin/env python3
"""Build time of `vesk web build` against element nesting depth: one component whose divs
nest DEPTH levels deep, median of RUNS builds each (a benchmark, never a test).

    nesting.py VESK [DEPTH ...]        (default depths: 250 500 990)
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

RUNS = 5


def write_project(folder, depth):
    lines = ["component App:"] + ["    " * (d + 1) + 'div class="level":' for d in range(depth)]
    lines.append("    " * (depth + 1) + '"deepest"')
    os.makedirs(folder)
    with open(os.path.join(folder, "App.vesk"), "w") as f:
        f.write("\n".join(lines) + "\n")


def main():
    vesk = os.path.abspath(sys.argv[1])
    depths = [int(d) for d in sys.argv[2:]] or [250, 500, 990]
    work = tempfile.mkdtemp(prefix="vesk-nesting-")
    try:
        for depth in depths:
            folder = os.path.join(work, str(depth))
            write_project(folder, depth)
            times = []
            for _ in range(RUNS):
                start = time.perf_counter()
                subprocess.run([vesk, "web", "build", folder], check=True, stdout=subprocess.DEVNULL)
                times.append(time.perf_counter() - start)
            size = os.path.getsize(os.path.join(folder, "dist", "app.js"))
            print(f"nesting depth {depth}: build {statistics.median(times) * 1000:.0f} ms median of {RUNS} "
                  f"(min {min(times) * 1000:.0f}), app.js {size} bytes")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
