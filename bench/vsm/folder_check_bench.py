#!/usr/bin/env python3
"""What checking installed package folders costs: an install of a project whose
one package (2,000 files, 64 MiB) is already in place, a repair after one of its
files changed, and packing a project of two sparse 2.2 GB files, which is refused.

Usage: folder_check_bench.py <vsm program>
"""
import os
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
    files, total = 2000, 64 << 20
    piece = os.urandom(total // files)
    contents = {"vesk.toml": '[package]\nname = "big"\nversion = "1.0.0"\n'}
    contents.update({f"src/part{i // 100}/file{i}.vesk": piece for i in range(files)})
    registry = Registry().start()
    registry.add("big", "1.0.0", files=contents)
    with tempfile.TemporaryDirectory(prefix="vsm-folder-check-bench-") as root:
        project, env = new_project(vsm, registry, root, "big")

        def timed(*args):
            started = time.monotonic()
            result = subprocess.run([vsm, *args], cwd=project, env=env, capture_output=True)
            return time.monotonic() - started, result

        first, _ = timed("install")
        runs = [timed("install")[0] for _ in range(5)]
        with open(os.path.join(project, "packages", "big", "src", "part0", "file0.vesk"), "wb") as f:
            f.write(b"changed")
        repair, result = timed("install")
        repaired = b"unpacked again" in result.stderr

        for name in ("a.bin", "b.bin"):
            with open(os.path.join(project, "src", name), "wb") as f:
                f.truncate(2200 * 1000 * 1000)
        refused, result = timed("package")
    registry.stop()
    print(f"first install of {files} files, {total >> 20} MiB: {first:.3f} s")
    print(f"install with the package in place: {min(runs):.3f} s (best of 5)")
    print(f"install after one file changed:    {repair:.3f} s ({'repaired' if repaired else 'not noticed'})")
    print(f"package of two sparse 2.2 GB files: {refused:.3f} s, exit {result.returncode}")


if __name__ == "__main__":
    main()
