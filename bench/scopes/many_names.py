#!/usr/bin/env python3
"""Times programs with very many names in one scope: N top-level `let`s, N locals in one
function, N top-level functions. Set-up per name must stay constant, so doubling N should about
double the time. Each program runs with the fast paths on and, for comparison, off
(VESK_PLAIN_EVAL=1); the median CPU time (user + system) of several runs is printed in seconds,
which other work on a shared machine stretches much less than wall time.

Usage: bench/scopes/many_names.py [vesk binary (default build/release/vesk)] [N ...]
"""
import os
import resource
import statistics
import subprocess
import sys
import tempfile


def top_level_lets(n):
    lines = [f"let v{i}: int = {i}" for i in range(n)]
    lines.append(f"println(v0 + v{n - 1})")
    return "\n".join(lines) + "\n"


def function_locals(n):
    lines = ["function main(): int {"]
    lines += [f"    let v{i}: int = {i}" for i in range(n)]
    lines.append(f"    return v0 + v{n - 1}")
    lines.append("}")
    lines.append("println(main())")
    return "\n".join(lines) + "\n"


def top_level_functions(n):
    lines = [f"function f{i}(): int {{ return {i} }}" for i in range(n)]
    lines.append(f"println(f0() + f{n - 1}())")
    return "\n".join(lines) + "\n"


PROGRAMS = [("lets", top_level_lets), ("locals", function_locals), ("functions", top_level_functions)]


def run(vesk, path, plain, runs=3):
    env = dict(os.environ)
    if plain:
        env["VESK_PLAIN_EVAL"] = "1"
    times = []
    for _ in range(runs):
        before = resource.getrusage(resource.RUSAGE_CHILDREN)
        done = subprocess.run([vesk, "run", path], env=env, capture_output=True, text=True)
        after = resource.getrusage(resource.RUSAGE_CHILDREN)
        times.append(after.ru_utime - before.ru_utime + after.ru_stime - before.ru_stime)
        if done.returncode != 0:
            sys.exit(f"{path} failed: {done.stderr[:500]}")
    return statistics.median(times), done.stdout.strip()


def main():
    vesk = sys.argv[1] if len(sys.argv) > 1 else "build/release/vesk"
    sizes = [int(a) for a in sys.argv[2:]] or [25000, 50000, 100000]
    print(f"{'program':<10} {'N':>7} {'fast cpu':>8} {'plain cpu':>8}")
    with tempfile.TemporaryDirectory() as folder:
        for name, make in PROGRAMS:
            for n in sizes:
                path = os.path.join(folder, f"{name}_{n}.vesk")
                with open(path, "w") as f:
                    f.write(make(n))
                fast, out_fast = run(vesk, path, False)
                plain, out_plain = run(vesk, path, True)
                if out_fast != out_plain:
                    sys.exit(f"{name} {n}: fast printed {out_fast!r}, plain {out_plain!r}")
                print(f"{name:<10} {n:>7} {fast:>8.2f} {plain:>8.2f}", flush=True)


if __name__ == "__main__":
    main()
