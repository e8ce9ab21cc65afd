#!/usr/bin/env python3
"""Keeps the evaluator's header apart from the code that binds or runs scripts.

Library bindings and the commands that only run a script see the evaluator through the
native API in runtime/native/; a header they include that pulls in the evaluator's class
would make every change to a hot path rebuild them. Checks that no file under the given
folders includes runtime/interpreter/Interpreter.h, directly or through other headers, and
that Interpreter.h itself names at most MAX_INTERPRETER_INCLUDES project headers.
"""
import argparse
import os
import re
import sys

EVALUATOR_HEADER = "runtime/interpreter/Interpreter.h"
MAX_INTERPRETER_INCLUDES = 16
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.MULTILINE)


def project_includes(root, path):
    """The project headers `path` includes, as paths from the root."""
    with open(os.path.join(root, path), encoding="utf-8", errors="replace") as source:
        text = source.read()
    found = []
    for name in INCLUDE.findall(text):
        for candidate in (name, os.path.normpath(os.path.join(os.path.dirname(path), name))):
            if os.path.isfile(os.path.join(root, candidate)):
                found.append(candidate)
                break
    return found


def chain_to(root, start, target, cache):
    """The include chain from `start` to `target`, or None when `target` is not reached."""
    parents = {start: None}
    queue = [start]
    while queue:
        current = queue.pop(0)
        if current == target:
            chain = []
            while current is not None:
                chain.append(current)
                current = parents[current]
            return list(reversed(chain))
        if current not in cache:
            cache[current] = project_includes(root, current)
        for header in cache[current]:
            if header not in parents:
                parents[header] = current
                queue.append(header)
    return None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True, help="the source tree")
    parser.add_argument("paths", nargs="+", help="folders or files (from the root) that must not reach the evaluator")
    options = parser.parse_args()
    root = os.path.abspath(options.root)
    failures = []

    direct = project_includes(root, EVALUATOR_HEADER)
    if len(direct) > MAX_INTERPRETER_INCLUDES:
        failures.append(f"{EVALUATOR_HEADER} includes {len(direct)} project headers (at most "
                        f"{MAX_INTERPRETER_INCLUDES}): {', '.join(direct)}")

    files = []
    for path in options.paths:
        full = os.path.join(root, path)
        if os.path.isfile(full):
            files.append(path)
            continue
        for folder, _, names in os.walk(full):
            for name in names:
                if name.endswith((".h", ".cpp")):
                    files.append(os.path.relpath(os.path.join(folder, name), root))
    if not files:
        failures.append("no files to check under " + " ".join(options.paths))

    cache = {}
    for path in sorted(files):
        chain = chain_to(root, path, EVALUATOR_HEADER, cache)
        if chain:
            failures.append(" -> ".join(chain))

    for failure in failures:
        print(failure)
    print(f"{len(files)} files checked, {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
