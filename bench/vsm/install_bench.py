#!/usr/bin/env python3
"""Warm-cache install of 100 packages against the test registry fixture:
counts the registry requests online and with --offline, and times both.

Usage: install_bench.py <vsm program>
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "vsm"))
from registry_fixture import Registry  # noqa: E402

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from bench_project import new_project  # noqa: E402


def main():
    vsm = os.path.abspath(sys.argv[1])
    count = 100
    registry = Registry().start()
    for i in range(count):
        # Each package needs the next one, so the project reaches all of them.
        deps = {f"pkg{i + 1:03d}": "^1"} if i + 1 < count else {}
        registry.add(f"pkg{i:03d}", "1.0.0", deps)
        registry.add(f"pkg{i:03d}", "1.1.0", deps)
    with tempfile.TemporaryDirectory(prefix="vsm-install-bench-") as root:
        project, env = new_project(vsm, registry, root, "pkg000")

        def install(*flags):
            shutil.rmtree(os.path.join(project, "packages"), ignore_errors=True)
            before = len(registry.requests)
            started = time.monotonic()
            subprocess.run([vsm, "install", *flags], cwd=project, env=env, check=True, capture_output=True)
            return time.monotonic() - started, len(registry.requests) - before

        cold, cold_requests = install()
        warm, warm_requests = install()
        offline, offline_requests = install("--offline")
        installed = len(os.listdir(os.path.join(project, "packages")))
    registry.stop()
    print(f"{installed} packages installed")
    print(f"cold install:          {cold:.3f} s, {cold_requests} requests")
    print(f"warm-cache install:    {warm:.3f} s, {warm_requests} requests "
          f"({warm_requests / count:.2f} per package; target at most 1)")
    print(f"warm-cache --offline:  {offline:.3f} s, {offline_requests} requests (target 0, under 1 s)")


if __name__ == "__main__":
    main()
