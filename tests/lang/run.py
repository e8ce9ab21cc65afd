#!/usr/bin/env python3
"""Runs the language test scripts under tests/lang.

Each .vesk file is one behaviour. Its expectations sit in comments:

    // expect: TEXT              next line of standard output ("// expect:" alone is an empty line)
    // expect-error: CODE [FILE:]LINE:COL [MESSAGE]
                                 next diagnostic; FILE defaults to the script itself
                                 ("-" for a diagnostic without a file),
                                 MESSAGE, when given, must match exactly
    // expect-note: [FILE:]LINE:COL [MESSAGE]
                                 next diagnostic is a note (no code), as for expect-error
    // expect-help: TEXT         a help line of the diagnostic expected just before; when a
                                 diagnostic has any, its help lines must be exactly these
    // expect-stderr: TEXT       next line of standard error (without any, stderr must be empty)
    // exit: N                   exit status (default 1 when errors are expected, else 0)
    // command: WORDS            the vesk command before the path (default: run)
    // args: ARGS                script arguments after the path (shell-style quoting)
    // stdin: TEXT               a line fed to standard input
    // env: NAME=VALUE           an environment variable for the run

A sibling NAME.stdout file, when present, must equal standard output byte for byte
(then `expect` and `expect-error` lines are not used). Files and folders whose names
start with "_" are helpers (modules, fixtures) and are not run on their own.
The script runs with its own folder as working directory and its file name as path.
"""
import argparse
import concurrent.futures
import difflib
import os
import re
import shlex
import subprocess
import sys

HEADING = re.compile(r"^(error|warning|note|help)(?:\[([A-Za-z0-9]+)\])?: (.*)$")
POSITION = re.compile(r"^  --> (.*):(\d+):(\d+)$")
BODY = re.compile(r"^(   \||\s*\d+ \| ?|   = )")
DIRECTIVE = re.compile(r"//\s*(expect|expect-error|expect-note|expect-help|expect-stderr|exit|command|args|stdin|env):(?: (.*))?$")
HELP = re.compile(r"^   = help: (.*)$")
EXPECTED_ERROR = re.compile(r"^(\S+)\s+(?:(.+):)?(\d+):(\d+)(?:\s+(.*))?$")


class Spec:
    def __init__(self, path):
        self.path = path
        self.stdout = []
        self.errors = []
        self.helps = []  # per expected diagnostic, the help lines it must carry (none: not checked)
        self.stderr = []
        self.exit = None
        self.command = ["run"]
        self.args = []
        self.stdin = []
        self.env = {}
        name = os.path.basename(path)
        with open(path, "rb") as f:
            text = f.read().decode("utf-8", "replace")
        for lineno, line in enumerate(text.split("\n"), 1):
            m = DIRECTIVE.search(line)
            if not m:
                continue
            kind, value = m.group(1), (m.group(2) or "").rstrip("\r")
            if kind == "expect":
                self.stdout.append(value)
            elif kind in ("expect-error", "expect-note"):
                text = value.strip() if kind == "expect-error" else "note " + value.strip()
                e = EXPECTED_ERROR.match(text)
                if not e:
                    raise ValueError(f"{path}:{lineno}: bad {kind} '{value}'")
                code, file, ln, col, msg = e.groups()
                if file == "-":
                    file = ""
                self.errors.append((code, name if file is None else file, int(ln), int(col), msg))
                self.helps.append([])
            elif kind == "expect-help":
                if not self.helps:
                    raise ValueError(f"{path}:{lineno}: expect-help before any expected diagnostic")
                self.helps[-1].append(value)
            elif kind == "expect-stderr":
                self.stderr.append(value)
            elif kind == "exit":
                self.exit = int(value)
            elif kind == "command":
                self.command = value.split()
            elif kind == "args":
                self.args = shlex.split(value)
            elif kind == "stdin":
                self.stdin.append(value)
            elif kind == "env":
                k, _, v = value.partition("=")
                self.env[k] = v
        if self.exit is None:
            self.exit = 1 if self.errors else 0
        exact = os.path.splitext(path)[0] + ".stdout"
        self.exact_stdout = open(exact, "rb").read() if os.path.exists(exact) else None


def split_output(text):
    """Separates printed diagnostics from the program's own output."""
    lines = text.split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    program, diags = [], []
    i = 0
    while i < len(lines):
        h = HEADING.match(lines[i])
        p = POSITION.match(lines[i + 1]) if h and i + 1 < len(lines) else None
        if not p:
            program.append(lines[i])
            i += 1
            continue
        code = h.group(2) or ("note" if h.group(1) == "note" else "")
        helps = []
        diags.append((code, p.group(1), int(p.group(2)), int(p.group(3)), h.group(3), helps))
        i += 2
        while i < len(lines) and BODY.match(lines[i]):
            m = HELP.match(lines[i])
            if m:
                helps.append(m.group(1))
            i += 1
        if i < len(lines) and lines[i] == "":
            i += 1
    return program, diags


def diag_text(d):
    return f"{d[0]} {d[1]}:{d[2]}:{d[3]} {d[4] or ''}".rstrip()


def run_one(vesk, path, timeout):
    spec = Spec(path)
    env = dict(os.environ)
    env.update(spec.env)
    cmd = [vesk] + spec.command + [os.path.basename(path)] + spec.args
    stdin = "".join(s + "\n" for s in spec.stdin).encode()
    try:
        proc = subprocess.run(cmd, cwd=os.path.dirname(path), input=stdin, capture_output=True,
                              timeout=timeout, env=env)
    except subprocess.TimeoutExpired:
        return path, [f"timed out after {timeout}s: {' '.join(cmd)}"]
    out = proc.stdout.decode("utf-8", "replace")
    err = proc.stderr.decode("utf-8", "replace")
    problems = []
    if spec.exact_stdout is not None:
        if proc.stdout != spec.exact_stdout:
            problems.append("standard output differs from the .stdout file:")
            problems += difflib.unified_diff(spec.exact_stdout.decode("utf-8", "replace").split("\n"),
                                             out.split("\n"), "expected", "actual", lineterm="")
    else:
        program, diags = split_output(out)
        if program != spec.stdout:
            problems.append("standard output:")
            problems += difflib.unified_diff(spec.stdout, program, "expected", "actual", lineterm="")
        want = []
        got = [diag_text(d) for d in diags]
        for index, ((code, file, ln, col, msg), actual) in enumerate(zip(spec.errors, diags)):
            file = actual[1] if file and actual[1].endswith(file) else file
            want.append(diag_text((code, file, ln, col, msg if msg is not None else actual[4])))
            if spec.helps[index]:
                want[-1] += "".join("\n    = help: " + h for h in spec.helps[index])
                got[index] += "".join("\n    = help: " + h for h in actual[5])
        want += [diag_text((c, f, l, k, m)) for (c, f, l, k, m) in spec.errors[len(diags):]]
        if want != got:
            problems.append("diagnostics:")
            problems += difflib.unified_diff(want, got, "expected", "actual", lineterm="")
    err_lines = err.split("\n")
    if err_lines and err_lines[-1] == "":
        err_lines.pop()
    if err_lines != spec.stderr:
        problems.append("standard error:")
        problems += difflib.unified_diff(spec.stderr, err_lines, "expected", "actual", lineterm="")
    if proc.returncode != spec.exit:
        problems.append(f"exit status: expected {spec.exit}, got {proc.returncode}")
    if problems:
        problems.insert(0, "command: " + " ".join(shlex.quote(c) for c in cmd))
    return path, problems


def collect(root, filters):
    found = []
    for folder, dirs, files in os.walk(root):
        dirs[:] = sorted(d for d in dirs if not d.startswith("_"))
        for f in sorted(files):
            if f.endswith(".vesk") and not f.startswith("_"):
                p = os.path.join(folder, f)
                if not filters or any(s in p for s in filters):
                    found.append(p)
    return found


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--vesk", required=True)
    ap.add_argument("--timeout", type=float, default=60)
    # VESK_LANG_JOBS lets people sharing a machine keep the harness to a few processes.
    default_jobs = int(os.environ.get("VESK_LANG_JOBS", "0")) or os.cpu_count() or 2
    ap.add_argument("--jobs", type=int, default=default_jobs)
    ap.add_argument("root")
    ap.add_argument("filters", nargs="*", help="run only scripts whose path contains one of these")
    a = ap.parse_args()
    vesk = os.path.abspath(a.vesk)
    paths = collect(os.path.abspath(a.root), a.filters)
    failed = 0
    with concurrent.futures.ThreadPoolExecutor(a.jobs) as pool:
        for path, problems in pool.map(lambda p: run_one(vesk, p, a.timeout), paths):
            if problems:
                failed += 1
                print(f"FAIL {os.path.relpath(path, a.root)}")
                for line in problems:
                    print("    " + line)
    print(f"{len(paths) - failed} passed, {failed} failed, {len(paths)} scripts")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
