#!/usr/bin/env python3
"""Start-up time of vesk against Lua 5.4 (and any other commands), interleaved.

Process start on a shared machine drifts with the load by more than the differences measured
here, so the commands run in turn (one run of each, round-robin) rather than one after another,
and each row shows the minimum, 10th percentile and median wall time with the ratio to the
first command, plus the page faults and CPU time of one run.

Usage: bench/interp/startup.py [--runs N] [build folder ...]
  (default: build/release; each build's vesk runs bench/interp/hello.vesk)
"""
import argparse
import os
import statistics
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))


def run_once(argv):
    """Wall milliseconds, minor faults and CPU milliseconds of one run, output discarded."""
    null = os.open(os.devnull, os.O_WRONLY)
    try:
        started = time.perf_counter_ns()
        pid = os.posix_spawnp(argv[0], argv, os.environ,
                              file_actions=[(os.POSIX_SPAWN_DUP2, null, 1)])
        _, status, usage = os.wait4(pid, 0)
        wall = (time.perf_counter_ns() - started) / 1e6
    finally:
        os.close(null)
    if os.waitstatus_to_exitcode(status) != 0:
        raise SystemExit(f"{' '.join(argv)} failed")
    return wall, usage.ru_minflt, (usage.ru_utime + usage.ru_stime) * 1000


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=200)
    parser.add_argument("builds", nargs="*", default=["build/release"])
    options = parser.parse_args()
    os.chdir(HERE)
    commands = [("lua5.4", ["lua5.4", "hello.lua"])]
    for build in options.builds:
        vesk = os.path.join(ROOT, build, "vesk") if not os.path.isabs(build) else os.path.join(build, "vesk")
        commands.append((build, [vesk, "run", "hello.vesk"]))
    results = {name: [] for name, _ in commands}
    for _ in range(3):  # warm the page cache
        for _, argv in commands:
            run_once(argv)
    for _ in range(options.runs):
        for name, argv in commands:
            results[name].append(run_once(argv))
    print(f"load average {' '.join(open('/proc/loadavg').read().split()[:3])}, {options.runs} interleaved runs")
    print(f"{'command':<28} {'min ms':>8} {'p10 ms':>8} {'median':>8} {'ratio min/p10/med':>20} {'faults':>7} {'cpu ms':>7}")
    base = None
    for name, _ in commands:
        walls = sorted(r[0] for r in results[name])
        row = (walls[0], walls[len(walls) // 10], statistics.median(walls))
        base = base or row
        ratio = "/".join(f"{a / b:.2f}" for a, b in zip(row, base))
        faults = statistics.median(r[1] for r in results[name])
        cpu = statistics.median(r[2] for r in results[name])
        print(f"{name:<28} {row[0]:8.2f} {row[1]:8.2f} {row[2]:8.2f} {ratio:>20} {faults:7.0f} {cpu:7.2f}")


if __name__ == "__main__":
    main()
