#!/usr/bin/env python3
"""Command-line tests of vsm: help, version, unknown commands, new and init,
and a check that every vesk.toml and vesk.lock vsm writes reads the same in
Python's tomllib.

Usage: test_cli.py --vsm <vsm program> --samples <vsm_writer_samples program>
"""
import argparse
import json
import os
import pty
import resource
import signal
import subprocess
import sys
import tempfile
import tomllib
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
VSM = None
SAMPLES = None


def run(args, cwd, preexec=None):
    env = dict(os.environ, ASAN_OPTIONS="detect_leaks=1")
    return subprocess.run([VSM] + args, cwd=cwd, capture_output=True, env=env, preexec_fn=preexec, timeout=60)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def golden(name):
    return read(os.path.join(HERE, "golden", name))


class Workspace(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory(prefix="vsm-cli-")
        self.dir = self.tmp.name

    def tearDown(self):
        self.tmp.cleanup()

    def expect(self, result, status, stdout=b"", stderr=b""):
        self.assertEqual(result.stderr, stderr)
        self.assertEqual(result.stdout, stdout)
        self.assertEqual(result.returncode, status)


class HelpAndVersion(Workspace):
    def test_help_forms(self):
        for args in ([], ["help"], ["help", "install"], ["-h"], ["install", "--help"], ["--version"],
                     ["--offline", "install"]):
            with self.subTest(args=args):
                self.expect(run(args, self.dir), 0, stdout=golden("help.txt"))

    def test_version_forms(self):
        for args in (["version"], ["install", "--version"], ["frobnicate", "--version"]):
            with self.subTest(args=args):
                self.expect(run(args, self.dir), 0, stdout=b"vsm 1.2.0 (Vesk Package Manager)\n")
        self.assertEqual(os.listdir(self.dir), [])

    def test_unknown_command(self):
        self.expect(run(["frobnicate", "--json"], self.dir), 2,
                    stderr="error: Unknown command 'frobnicate'. Run 'vsm help' for usage.\n".encode())


def run_on_terminal(args, cwd, env, terminal):
    """Runs vsm with the streams named in `terminal` ("stdout", "stderr") on a
    pseudo-terminal and the others on pipes; returns (stdout, stderr) bytes."""
    primary, secondary = pty.openpty()
    streams = {name: secondary if name in terminal else subprocess.PIPE for name in ("stdout", "stderr")}
    process = subprocess.Popen([VSM] + args, cwd=cwd, env=env, stdin=subprocess.DEVNULL, **streams)
    os.close(secondary)
    piped = process.communicate(timeout=60)
    seen = b""
    while True:
        try:
            data = os.read(primary, 4096)
        except OSError:  # the terminal's other end is closed once vsm has ended
            break
        if not data:
            break
        seen += data
    os.close(primary)
    seen = seen.replace(b"\r\n", b"\n")
    return (seen if "stdout" in terminal else piped[0]), (seen if "stderr" in terminal else piped[1])


class Colour(Workspace):
    def test_colour_only_on_a_terminal_and_without_no_color(self):
        created = b"Created binary (application) `demo` package\n"
        unknown = b"error: Unknown command 'frobnicate'. Run 'vsm help' for usage.\n"
        plain_env = {k: v for k, v in os.environ.items() if k != "NO_COLOR"}
        cases = [
            # terminal streams, NO_COLOR, expected stdout of `new`, expected stderr of an unknown command
            ((), None, created, unknown),
            (("stdout",), None, b"\x1b[1;32mCreated\x1b[0m binary (application) `demo` package\n", unknown),
            (("stderr",), None, created,
             b"\x1b[1;31merror\x1b[0m: Unknown command 'frobnicate'. Run 'vsm help' for usage.\n"),
            (("stdout", "stderr"), "1", created, unknown),
            (("stdout",), "", b"\x1b[1;32mCreated\x1b[0m binary (application) `demo` package\n", unknown),
        ]
        for terminal, no_color, out, err in cases:
            with self.subTest(terminal=terminal, no_color=no_color):
                env = dict(plain_env, ASAN_OPTIONS="detect_leaks=1")
                if no_color is not None:
                    env["NO_COLOR"] = no_color
                folder = tempfile.mkdtemp(dir=self.dir)
                self.assertEqual(run_on_terminal(["new", "demo"], folder, env, terminal)[0], out)
                self.assertEqual(run_on_terminal(["frobnicate"], folder, env, terminal)[1], err)


MANIFEST = b'[package]\nname = "demo"\nversion = "0.1.0"\nedition = "1"\nlicense = "MIT"\nreadme = "README.md"\n\n'


class New(Workspace):
    def test_new_writes_the_project(self):
        self.expect(run(["new", "demo", "ignored"], self.dir), 0,
                    stdout="Created binary (application) `demo` package\n".encode())
        project = os.path.join(self.dir, "demo")
        files = sorted(os.path.relpath(os.path.join(root, f), project)
                       for root, _, names in os.walk(project) for f in names)
        self.assertEqual(files, [".gitignore", "README.md", "src/main.vesk", "vesk.toml"])
        self.assertEqual(read(os.path.join(project, "vesk.toml")), MANIFEST)
        self.assertEqual(read(os.path.join(project, "src/main.vesk")),
                         b'function main(): int {\n    println("Hello from demo!")\n    return 0\n}\n')
        self.assertEqual(read(os.path.join(project, ".gitignore")), b"packages/\n*.vsm\nbuild/\ntarget/\n")
        self.assertEqual(read(os.path.join(project, "README.md")),
                         b"# demo\n\nA new Vesk programming language project.\n")
        self.assertEqual(tomllib.loads(MANIFEST.decode()),
                         {"package": {"name": "demo", "version": "0.1.0", "edition": "1", "license": "MIT",
                                      "readme": "README.md"}})

    def test_refusals(self):
        cases = [
            (["new"], 2, "error[VSM002]: invalid package name\n"
                         "  Missing project name. Usage: vsm new <project-name>\n"),
            (["new", "Demo"], 6, "error[VSM002]: invalid package name\n"
                                 "  Invalid package name 'Demo': package name should be lowercase\n"),
            (["new", "test"], 6, "error[VSM002]: invalid package name\n"
                                 "  Invalid package name 'test': package name 'test' is a reserved identifier\n"),
            (["new", "9lives"], 6, "error[VSM002]: invalid package name\n"
                                   "  Invalid package name '9lives': package name must start with an ASCII letter\n"),
        ]
        for args, status, stderr in cases:
            with self.subTest(args=args):
                self.expect(run(args, self.dir), status, stderr=stderr.encode())
        self.assertEqual(os.listdir(self.dir), [])

    def test_existing_folder_is_left_alone(self):
        os.mkdir(os.path.join(self.dir, "demo"))
        with open(os.path.join(self.dir, "demo", "keep.txt"), "w") as f:
            f.write("mine")
        self.expect(run(["new", "demo"], self.dir), 1,
                    stderr=b"error[VSM014]: file system error\n  Directory 'demo' already exists.\n")
        self.assertEqual(os.listdir(os.path.join(self.dir, "demo")), ["keep.txt"])

    def test_failed_write_is_reported_and_leaves_nothing(self):
        def small_files():
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
            resource.setrlimit(resource.RLIMIT_FSIZE, (40, 40))
        result = run(["new", "demo"], self.dir, preexec=small_files)
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stdout, b"")
        self.assertTrue(result.stderr.startswith(b"error[VSM001]: manifest parse error\n  Failed to write "),
                        result.stderr)
        self.assertEqual(os.listdir(self.dir), [])


class Init(Workspace):
    def folder(self, name):
        path = os.path.join(self.dir, name)
        os.mkdir(path)
        return path

    def manifest_name(self, path):
        return tomllib.loads(read(os.path.join(path, "vesk.toml")).decode())["package"]["name"]

    def test_init_names_the_package_after_the_folder(self):
        path = self.folder("tool-kit")
        self.expect(run(["init"], path), 0,
                    stdout=f"Initialized Vesk package 'tool-kit' at {path}\n".encode())
        self.assertEqual(read(os.path.join(path, "vesk.toml")), MANIFEST.replace(b"demo", b"tool-kit"))
        self.assertEqual(read(os.path.join(path, "src/main.vesk")),
                         b'function main(): int {\n    println("Hello from tool-kit!")\n    return 0\n}\n')
        self.assertEqual(sorted(os.listdir(path)), ["src", "vesk.toml"])

    def test_invalid_names_become_my_project(self):
        for folder, args in (("My Project", []), ("2fast", []), ("fine", ["Bad Name"])):
            with self.subTest(folder=folder, args=args):
                path = self.folder(folder)
                result = run(["init"] + args, path)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(self.manifest_name(path), "my-project")

    def test_explicit_name_and_existing_entry_file(self):
        path = self.folder("here")
        os.mkdir(os.path.join(path, "src"))
        with open(os.path.join(path, "src", "main.vesk"), "w") as f:
            f.write("// mine\n")
        self.assertEqual(run(["init", "named"], path).returncode, 0)
        self.assertEqual(self.manifest_name(path), "named")
        self.assertEqual(read(os.path.join(path, "src", "main.vesk")), b"// mine\n")

    def test_second_init_is_refused(self):
        path = self.folder("twice")
        self.assertEqual(run(["init"], path).returncode, 0)
        before = read(os.path.join(path, "vesk.toml"))
        self.expect(run(["init", "other"], path), 1,
                    stderr=b"error[VSM001]: manifest parse error\n  Directory already contains a vesk.toml manifest.\n")
        self.assertEqual(read(os.path.join(path, "vesk.toml")), before)


class WrittenFilesReadInTomllib(Workspace):
    def test_every_sample_reads_the_same(self):
        subprocess.run([SAMPLES, self.dir], check=True, timeout=60)
        written = sorted(f for f in os.listdir(self.dir) if not f.endswith(".json"))
        self.assertGreaterEqual(len(written), 7)
        for name in written:
            with self.subTest(file=name):
                text = read(os.path.join(self.dir, name)).decode("utf-8")
                ours = json.loads(read(os.path.join(self.dir, name + ".json")))
                self.assertEqual(tomllib.loads(text), ours)


def main():
    global VSM, SAMPLES
    parser = argparse.ArgumentParser()
    parser.add_argument("--vsm", required=True)
    parser.add_argument("--samples", required=True)
    options, rest = parser.parse_known_args()
    VSM = os.path.abspath(options.vsm)
    SAMPLES = os.path.abspath(options.samples)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=1)


if __name__ == "__main__":
    main()
