#!/usr/bin/env python3
"""Golden tests of the `vesk` command line: texts, streams and exit statuses of every command.

    run_cli_tests.py --vesk PATH/TO/vesk [unittest arguments]

Each test runs vesk in a fresh temporary folder. The updater and assistant hooks are tested
against recording fake children placed beside a copy of vesk, so the arguments they receive
can be compared byte for byte.
"""
import argparse
import os
import re
import resource
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import unittest

VESK = None

# The help text's golden copy is shared with the language tests.
HELP_FILE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lang", "cli", "help.stdout")

VERSION = (
    "Vesk Compiler & Runtime Toolchain v1.2.0\n"
    "Language: Vesk (Explicitly Typed General-Purpose Language)\n"
)

UNFORMATTED = "fn main(): void {\nlet x:int=1+2\nif(x==3){\nprintln(\"a=b,c\")\n}\n}\n"
FORMATTED = "fn main(): void {\n    let x: int = 1 + 2\n    if (x == 3) {\n        println(\"a=b,c\")\n    }\n}\n"

# A fake child: records its argument vector (NUL-separated, $0 first) in $VESK_TEST_RECORD and
# exits with $VESK_TEST_EXIT; with $VESK_TEST_SIGNAL it kills itself with that signal.
FAKE_CHILD = """#!/bin/sh
printf '%s\\0' "$0" "$@" > "$VESK_TEST_RECORD"
if [ -n "$VESK_TEST_SIGNAL" ]; then kill -s "$VESK_TEST_SIGNAL" $$; fi
exit "${VESK_TEST_EXIT:-0}"
"""

# Arguments that a shell would split, expand or run; they must arrive untouched.
TRICKY_ARGUMENTS = ["a b", "", "\"quoted\"", "'single'", "$HOME", "$(touch pwned)", "x; touch pwned",
                    "back\\slash", "*", "line\nbreak", "--write", "ü"]


def is_root():
    return hasattr(os, "geteuid") and os.geteuid() == 0


class CliTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="vesk-cli-")

    def tearDown(self):
        for root, dirs, _ in os.walk(self.folder):
            for d in dirs:
                os.chmod(os.path.join(root, d), 0o700)
        shutil.rmtree(self.folder, ignore_errors=True)

    def path(self, *parts):
        return os.path.join(self.folder, *parts)

    def write(self, name, text, mode=None):
        full = self.path(name)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "wb") as f:
            f.write(text.encode() if isinstance(text, str) else text)
        if mode is not None:
            os.chmod(full, mode)
        return full

    def read(self, name):
        with open(self.path(name), "rb") as f:
            return f.read().decode()

    def vesk(self, *args, program=None, env=None, cwd=None, stdin=None):
        full_env = dict(os.environ)
        full_env.update(env or {})
        result = subprocess.run([program or VESK, *args], cwd=cwd or self.folder, env=full_env,
                                input=(stdin or "").encode(), stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, timeout=120)
        return result.returncode, result.stdout.decode("utf-8", "replace"), result.stderr.decode("utf-8", "replace")

    def assertRun(self, args, code, stdout="", stderr="", **kwargs):
        result = self.vesk(*args, **kwargs)
        self.assertEqual(result, (code, stdout, stderr), f"vesk {args!r}")
        return result


class Dispatcher(CliTest):
    def test_help(self):
        with open(HELP_FILE, encoding="utf-8") as f:
            help_text = f.read()
        for args in ([], ["help"], ["-h"], ["--help"], ["help", "extra"]):
            self.assertRun(args, 0, help_text)

    def test_version(self):
        for args in (["version"], ["-v"], ["--version"], ["version", "extra"]):
            self.assertRun(args, 0, VERSION)

    def test_unknown_words(self):
        for word in ("RUN", "-V", ".vesk", "", "x.vesk.txt", "Help"):
            self.assertRun([word], 1, "", f"Error: unknown command '{word}'. Run 'vesk help' for available commands.\n")

    def test_missing_file_arguments(self):
        for command in ("run", "check", "build"):
            self.assertRun([command], 1, "",
                           f"Error: missing file argument for '{command}'. Usage: vesk {command} <file.vesk>\n")
        message = "Error: missing file argument for 'fmt'. Usage: vesk fmt <file.vesk> [--write]\n"
        for args in (["fmt"], ["format"], ["fmt", "-w"], ["fmt", "--write"], ["fmt", "", "-w"]):
            self.assertRun(args, 1, "", message)

    def test_editor_servers_end_with_their_input(self):
        # The protocol tests live under tests/servers; here only the dispatch and the exit status.
        for command in ("lsp", "dap"):
            self.assertRun([command], 0, "", "")
            self.assertRun([command, "ignored"], 0, "", "", stdin="Content-Length: 0\r\n\r\n")

    def test_web_usage_and_subcommand_errors(self):
        code, out, err = self.vesk("web")
        self.assertEqual((code, err), (0, ""))
        self.assertTrue(out.startswith("Vesk Web CLI\nUsage: vesk web <subcommand> [args]\n\nSubcommands:\n"), out)
        self.assertRun(["web", "create"], 1, "", "Error: missing project name. Usage: vesk web create <name>\n")
        self.assertRun(["web", "deploy"], 1, "",
                       "Error: unknown web subcommand 'deploy'. Run 'vesk web' for available subcommands.\n")

    def test_web_usage_says_what_build_and_dev_do(self):
        # The build writes plain files with the project's own runtime and nothing watches the
        # sources: the usage must neither promise a bundler nor a reload.
        code, out, _ = self.vesk("web")
        self.assertEqual(code, 0)
        for claim in ("React", "Vite", "bundle", "hot-reload", "reload"):
            self.assertNotIn(claim, out)
        lines = {line.split()[0]: line for line in out.splitlines() if line.startswith("  ")}
        self.assertIn("dist/", lines["dev"])
        self.assertIn("dist/", lines["preview"])
        named = [word.strip(",:") for word in lines["build"].split() if "." in word and word[0].isalpha()]
        self.assertEqual(named, ["index.html", "style.css", "app.js"])
        for args in (["web", "create", "demo"], ["web", "build", "demo"]):
            self.assertEqual(self.vesk(*args)[0], 0, args)
        for name in named:
            self.assertTrue(os.path.isfile(self.path(os.path.join("demo", "dist", name))), name)


class SourceCommands(CliTest):
    def test_missing_and_unreadable_paths_fail_every_command(self):
        os.mkdir(self.path("folder.vesk"))
        for name in ("missing.vesk", "folder.vesk"):
            for command in ("check", "build"):
                self.assertRun([command, name], 1, "", f"Error: could not open file '{name}'\n")
        if not is_root():
            self.write("secret.vesk", "let x: int = 1\n", mode=0)
            self.assertRun(["check", "secret.vesk"], 1, "", "Error: could not open file 'secret.vesk'\n")

    def test_check_and_build(self):
        self.write("ok.vesk", "let x: int = 1\n")
        self.write("empty.vesk", "")
        for name in ("ok.vesk", "empty.vesk"):
            checked = f"\u2713 Static check passed: 0 errors in '{name}'\n"
            self.assertRun(["check", name], 0, checked)
            self.assertRun(["build", name], 0, checked + f"\u2713 Build complete: '{name}' verified successfully.\n")

    def test_errors_print_diagnostics_on_standard_output(self):
        self.write("bad.vesk", "let s: string = \"open\n")
        for command in ("check", "build"):
            code, out, err = self.vesk(command, "bad.vesk")
            self.assertEqual((code, err), (1, ""))
            self.assertIn("error[E0003]: unterminated string literal", out)
            self.assertNotIn("\u2713", out)


class FormatCommand(CliTest):
    def test_prints_without_touching_the_file(self):
        self.write("a.vesk", UNFORMATTED)
        self.assertRun(["fmt", "a.vesk"], 0, FORMATTED)
        self.assertRun(["format", "a.vesk"], 0, FORMATTED)
        self.assertEqual(self.read("a.vesk"), UNFORMATTED)

    def test_write_rewrites_the_first_file_only(self):
        for args in (["fmt", "a.vesk", "--write"], ["fmt", "--write", "a.vesk"], ["fmt", "-w", "a.vesk", "b.vesk"]):
            self.write("a.vesk", UNFORMATTED)
            self.write("b.vesk", UNFORMATTED)
            self.assertRun(args, 0, "\u2713 File formatted: a.vesk\n")
            self.assertEqual(self.read("a.vesk"), FORMATTED)
            self.assertEqual(self.read("b.vesk"), UNFORMATTED)
        self.assertEqual(sorted(os.listdir(self.folder)), ["a.vesk", "b.vesk"])

    def test_empty_file_becomes_one_line_feed(self):
        self.write("empty.vesk", "")
        self.assertRun(["fmt", "empty.vesk"], 0, "\n")

    def test_missing_file_and_folder(self):
        self.assertRun(["fmt", "missing.vesk", "--write"], 1, "",
                       "Error: could not open file 'missing.vesk'\nError: file not found 'missing.vesk'\n")
        self.assertFalse(os.path.exists(self.path("missing.vesk")))
        os.mkdir(self.path("dir.vesk"))
        self.assertRun(["fmt", "dir.vesk", "-w"], 1, "", "Error: could not open file 'dir.vesk'\n")
        self.assertTrue(os.path.isdir(self.path("dir.vesk")))

    def test_unwritable_folder_leaves_the_file_whole(self):
        if is_root():
            self.skipTest("root writes into read-only folders")
        self.write("ro/a.vesk", UNFORMATTED)
        os.chmod(self.path("ro"), 0o500)
        self.assertRun(["fmt", "ro/a.vesk", "--write"], 1, "", "Error: could not open file 'ro/a.vesk' for writing.\n")
        self.assertEqual(self.read("ro/a.vesk"), UNFORMATTED)

    def test_a_write_that_fails_names_its_reason_and_keeps_the_file(self):
        text = UNFORMATTED * 2000  # formatted, larger than the file-size limit below
        self.write("big.vesk", text)

        def limit_file_size():
            resource.setrlimit(resource.RLIMIT_FSIZE, (4096, 4096))

        result = subprocess.run([VESK, "fmt", "-w", "big.vesk"], cwd=self.folder, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, preexec_fn=limit_file_size, timeout=120)
        self.assertEqual((result.returncode, result.stdout, result.stderr.decode()),
                         (1, b"", "Error: could not write file 'big.vesk': File too large\n"))
        self.assertEqual(self.read("big.vesk"), text)
        self.assertEqual(os.listdir(self.folder), ["big.vesk"])

    def test_unreadable_file_is_never_written(self):
        if is_root():
            self.skipTest("root reads every file")
        self.write("secret.vesk", UNFORMATTED, mode=0o200)
        self.assertRun(["fmt", "secret.vesk", "--write"], 1, "", "Error: could not open file 'secret.vesk'\n")
        os.chmod(self.path("secret.vesk"), 0o600)
        self.assertEqual(self.read("secret.vesk"), UNFORMATTED)


NOBODY = 65534


class FormatWriteAsAnotherUser(CliTest):
    """fmt --write run by an unprivileged user on real files: only what that user may write is
    written, and the file keeps its owner, mode and other names."""

    def setUp(self):
        super().setUp()
        if not is_root():
            self.skipTest("needs root to make files that belong to another user")
        os.chmod(self.folder, 0o755)
        self.own = self.path("own")  # the user's folder
        self.locked = self.path("locked")  # root's folder, which the user may not write
        os.mkdir(self.own)
        os.chown(self.own, NOBODY, NOBODY)
        os.mkdir(self.locked, 0o755)

    def as_nobody(self, *args):
        result = subprocess.run([VESK, *args], cwd=self.folder, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                user=NOBODY, group=NOBODY, extra_groups=[], timeout=120)
        return result.returncode, result.stdout.decode(), result.stderr.decode()

    def make(self, relative, owner, mode):
        full = self.write(relative, UNFORMATTED, mode=mode)
        os.chown(full, owner, owner)
        return full

    def test_owner_mode_and_links(self):
        formatted_line = lambda name: f"\u2713 File formatted: {name}\n"
        cases = [
            # (file, owner, mode, exit status, stdout, stderr, text afterwards)
            ("own/ro.vesk", 0, 0o444, 1, "", "Error: could not open file 'own/ro.vesk' for writing.\n", UNFORMATTED),
            ("own/roots.vesk", 0, 0o666, 0, formatted_line("own/roots.vesk"), "", FORMATTED),
            ("own/mine.vesk", NOBODY, 0o640, 0, formatted_line("own/mine.vesk"), "", FORMATTED),
            ("locked/w.vesk", 0, 0o666, 0, formatted_line("locked/w.vesk"), "", FORMATTED),
            ("locked/ro.vesk", 0, 0o644, 1, "", "Error: could not open file 'locked/ro.vesk' for writing.\n",
             UNFORMATTED),
        ]
        for name, owner, mode, code, out, err, text in cases:
            with self.subTest(name=name):
                full = self.make(name, owner, mode)
                self.assertEqual(self.as_nobody("fmt", "-w", name), (code, out, err))
                self.assertEqual(self.read(name), text)
                info = os.stat(full)
                self.assertEqual((info.st_uid, stat.S_IMODE(info.st_mode)), (owner, mode))
        # Nothing of the writer's own is left beside the files.
        self.assertEqual(sorted(os.listdir(self.own)), ["mine.vesk", "ro.vesk", "roots.vesk"])
        self.assertEqual(sorted(os.listdir(self.locked)), ["ro.vesk", "w.vesk"])

    def test_hard_links_see_the_formatted_text(self):
        first = self.make("own/hl.vesk", NOBODY, 0o644)
        os.link(first, self.path("own/hl2.vesk"))
        self.assertEqual(self.as_nobody("fmt", "-w", "own/hl.vesk"), (0, "\u2713 File formatted: own/hl.vesk\n", ""))
        self.assertEqual(self.read("own/hl2.vesk"), FORMATTED)
        self.assertEqual(os.stat(first).st_nlink, 2)
        self.assertTrue(os.path.samefile(first, self.path("own/hl2.vesk")))


class RunCommand(CliTest):
    def test_script_arguments_in_both_forms(self):
        self.write("prog.vesk", "println(\"hello\")\n")
        for args in (["run", "prog.vesk", "a", "b c"], ["prog.vesk", "a", "b c"], ["run", "prog.vesk"]):
            self.assertRun(args, 0, "hello\n")
        self.write("prog.txt", "println(\"any name\")\n")
        self.assertRun(["run", "prog.txt"], 0, "any name\n")

    def test_missing_file(self):
        self.assertRun(["run", "missing.vesk"], 1, "", "Error: could not open file 'missing.vesk'\n")
        self.assertRun(["missing.vesk", "x"], 1, "", "Error: could not open file 'missing.vesk'\n")

    def test_runtime_error_prints_diagnostics_after_the_output(self):
        self.write("err.vesk", "println(\"before\")\nlet a: int[] = [1]\nprintln(a[3])\nprintln(\"after\")\n")
        code, out, err = self.vesk("run", "err.vesk")
        self.assertEqual((code, err), (1, ""))
        self.assertTrue(out.startswith("before\nnull\nafter\nerror[E0027]: index out of bounds"), out)

    def test_uncaught_exception_fails_the_run(self):
        self.write("throw.vesk", "throw \"died\"\n")
        code, out, err = self.vesk("run", "throw.vesk")
        self.assertEqual((code, out), (1, ""))
        self.assertIn("died", err)


class OutputThatCannotBeWritten(CliTest):
    """A command whose standard output is lost (here a full device) fails and says so."""

    def vesk_into_full_device(self, *args):
        with open("/dev/full", "wb") as full:
            result = subprocess.run([VESK, *args], cwd=self.folder, stdout=full, stderr=subprocess.PIPE, timeout=120)
        return result.returncode, result.stderr.decode()

    def test_every_command_that_writes_fails(self):
        if not os.path.exists("/dev/full"):
            self.skipTest("no /dev/full on this system")
        self.write("a.vesk", UNFORMATTED)
        self.write("hello.vesk", "println(\"hello\")\n")
        self.write("exits.vesk", "use process\nprintln(\"hello\")\nprocess.exit(0)\n")
        self.write("exits3.vesk", "use process\nprintln(\"hello\")\nprocess.exit(3)\n")
        self.write("bad.vesk", "let x: int = \"s\"\n")
        self.write("suite/t.vesk", "@test\nfn t(): void {\n}\n")
        message = "Error: could not write to standard output\n"
        cases = [
            (["version"], 1), (["help"], 1), (["fmt", "a.vesk"], 1), (["run", "hello.vesk"], 1), (["hello.vesk"], 1),
            (["check", "a.vesk"], 1), (["build", "a.vesk"], 1), (["run", "exits.vesk"], 1), (["test", "suite"], 1),
            # A command that failed already keeps its own status.
            (["run", "exits3.vesk"], 3), (["check", "bad.vesk"], 1),
        ]
        for args, code in cases:
            with self.subTest(args=args):
                self.assertEqual(self.vesk_into_full_device(*args), (code, message))
        self.assertEqual(self.read("a.vesk"), UNFORMATTED)
        # Nothing written, nothing lost: a command that writes nothing succeeds.
        self.write("quiet.vesk", "let x: int = 1\n")
        self.assertEqual(self.vesk_into_full_device("run", "quiet.vesk"), (0, ""))


def normalise_durations(text):
    return re.sub(r"\((\d+\.\d)ms\)", "(Xms)", re.sub(r" in \d+ms$", " in Nms", text, flags=re.M))


class TestCommand(CliTest):
    PASSING = ("let base: int = 10\nlet counter: int = 0\n\n"
               "@test\nfn adds(): void {\n    assert(base + 1 == 11, \"adds\")\n}\n\n"
               "@test\nfn returns_early(): void {\n    counter = counter + 1\n    return\n}\n\n"
               "@test\nfn runs_after_a_return(): void {\n    counter = counter + 1\n    assert(counter == 2, \"both ran\")\n}\n")
    FAILING = ("@test\nfn fails(): void {\n    assert(1 == 2, \"one is not two\")\n}\n\n"
               "@test\nfn index_error(): void {\n    let a: int[] = [1]\n    println(a[5])\n}\n\n"
               "@test\nfn throws(): void {\n    throw \"boom\"\n}\n\n"
               "@test\nfn passes_after_failures(): void {\n    println(\"ok\")\n}\n")

    def run_tests(self, *args):
        code, out, err = self.vesk("test", *args)
        return code, normalise_durations(out), err

    def test_passing_file(self):
        self.write("pass.vesk", self.PASSING)
        self.assertEqual(self.run_tests("pass.vesk"), (0, (
            "Running 1 test suite (3 tests)...\n"
            "[PASS] pass.vesk::adds (Xms)\n"
            "[PASS] pass.vesk::returns_early (Xms)\n"
            "[PASS] pass.vesk::runs_after_a_return (Xms)\n"
            "Result: 3 passed, 0 failed in Nms\n"), ""))

    def test_each_test_is_judged_by_what_happened_during_it(self):
        self.write("fail.vesk", self.FAILING)
        code, out, err = self.run_tests("fail.vesk")
        self.assertEqual((code, err), (1, ""))
        lines = out.split("\n")
        self.assertEqual(lines[0], "Running 1 test suite (4 tests)...")
        self.assertEqual(lines[1], "[FAIL] fail.vesk::fails (Xms) - Assertion failure: one is not two")
        self.assertEqual(lines[2], "error[E9001]: Assertion failure: one is not two")
        at = lines.index("[FAIL] fail.vesk::index_error (Xms)")
        self.assertEqual(lines[at - 1], "null")  # what the test printed comes before its line
        self.assertEqual(lines[at + 1], "error[E0027]: index out of bounds: index 5 is out of range for list of size 1")
        self.assertIn("[FAIL] fail.vesk::throws (Xms) - Error: boom", lines)
        self.assertIn("ok\n[PASS] fail.vesk::passes_after_failures (Xms)\n", out)
        self.assertTrue(out.endswith("Result: 1 passed, 3 failed in Nms\n"))

    def test_type_errors_and_failed_setup_fail_every_test_of_the_file(self):
        self.write("typed.vesk", "@test\nfn a(): void {\n    let x: int = \"s\"\n}\n\n@test\nfn b(): void {\n}\n")
        code, out, err = self.run_tests("typed.vesk")
        self.assertEqual((code, err), (1, ""))
        self.assertTrue(out.startswith("Running 1 test suite (2 tests)...\n"
                                       "[FAIL] typed.vesk::a (Xms) - not run: the file has type errors\n"
                                       "error[E0012]: type mismatch"), out)
        self.assertIn("\n[FAIL] typed.vesk::b (Xms) - not run: the file has type errors\nResult: 0 passed, 2 failed", out)
        self.write("setup.vesk", "throw \"setup exploded\"\n\n@test\nfn t(): void {\n    println(\"never\")\n}\n")
        self.assertEqual(self.run_tests("setup.vesk"), (1, (
            "Running 1 test suite (1 test)...\n"
            "[FAIL] setup.vesk::t (Xms) - setup failed: Error: setup exploded\n"
            "Result: 0 passed, 1 failed in Nms\n"), ""))

    def test_files_without_tests_run_as_programs(self):
        self.write("plain.vesk", "println(\"plain\")\n")
        self.assertEqual(self.run_tests("plain.vesk"), (0, (
            "Running 1 test suite (1 test)...\nplain\n[PASS] plain.vesk (Xms)\nResult: 1 passed, 0 failed in Nms\n"), ""))
        self.write("dies.vesk", "throw \"died\"\n")
        code, out, err = self.run_tests("dies.vesk")
        self.assertEqual((code, out), (1, "Running 1 test suite (1 test)...\n[FAIL] dies.vesk (Xms)\n"
                                          "Result: 0 passed, 1 failed in Nms\n"))
        self.assertIn("died", err)

    def test_broken_file_is_a_failed_suite_with_its_diagnostics(self):
        self.write("broken.vesk", "let s: string = \"open\n")
        code, out, err = self.run_tests("broken.vesk")
        self.assertEqual((code, err), (1, ""))
        self.assertTrue(out.startswith("Running 1 test suite (1 test)...\n"
                                       "[FAIL] broken.vesk (Xms) - file could not be parsed\n"
                                       "error[E0003]: unterminated string literal\n"), out)
        self.assertTrue(out.endswith("Result: 0 passed, 1 failed in Nms\n"))

    def test_folder_with_passing_failing_and_broken_files(self):
        self.write("suite/pass.vesk", self.PASSING)
        self.write("suite/deep/fail.vesk", self.FAILING)
        self.write("suite/deep/plain.vesk", "println(\"plain\")\n")
        self.write("suite/broken.vesk", "fn (\n")
        self.write("suite/empty.vesk", "")
        self.write("suite/notes.txt", "not a test")
        self.write("suite/.vesk", "println(\"no name, no extension\")\n")
        code, out, err = self.run_tests("suite")
        self.assertEqual((code, err), (1, ""))
        lines = out.split("\n")
        self.assertEqual(lines[0], "Running 4 test suites (9 tests)...")
        results = sorted(line for line in lines if line.startswith("["))
        self.assertEqual(results, sorted([
            "[PASS] suite/pass.vesk::adds (Xms)", "[PASS] suite/pass.vesk::returns_early (Xms)",
            "[PASS] suite/pass.vesk::runs_after_a_return (Xms)",
            "[FAIL] suite/deep/fail.vesk::fails (Xms) - Assertion failure: one is not two",
            "[FAIL] suite/deep/fail.vesk::index_error (Xms)", "[FAIL] suite/deep/fail.vesk::throws (Xms) - Error: boom",
            "[PASS] suite/deep/fail.vesk::passes_after_failures (Xms)", "[PASS] suite/deep/plain.vesk (Xms)",
            "[FAIL] suite/broken.vesk (Xms) - file could not be parsed"]))
        self.assertEqual(lines[-2], "Result: 5 passed, 4 failed in Nms")

    def test_a_script_that_exits_never_decides_the_verdict(self):
        exits = ("use process\n\n@test\nfn before(): void {\n    assert(OK, \"before\")\n}\n\n"
                 "@test\nfn exits(): void {\n    println(\"leaving\")\n    process.exit(CODE)\n}\n\n"
                 "@test\nfn after(): void {\n    println(\"never\")\n}\n")
        not_run = "[FAIL] t.vesk::after (Xms) - not run: process.exit({}) ended the test run"
        cases = [
            # (first test passes, exit code, the lines of the three tests, the summary)
            ("false", 0, ["[FAIL] t.vesk::before (Xms) - Assertion failure: before", "[PASS] t.vesk::exits (Xms)",
                          not_run.format(0)], "1 passed, 2 failed"),
            ("true", 3, ["[PASS] t.vesk::before (Xms)", "[FAIL] t.vesk::exits (Xms) - ended by process.exit(3)",
                         not_run.format(3)], "1 passed, 2 failed"),
        ]
        for ok, exit_code, lines, summary in cases:
            with self.subTest(ok=ok, exit_code=exit_code):
                self.write("t.vesk", exits.replace("OK", ok).replace("CODE", str(exit_code)))
                code, out, err = self.run_tests("t.vesk")
                self.assertEqual((code, err), (1, ""))
                self.assertEqual([line for line in out.split("\n") if line.startswith("[")], lines)
                self.assertIn("leaving\n[", out)
                self.assertNotIn("never", out)
                self.assertTrue(out.endswith(f"Result: {summary} in Nms\n"), out)
        # The last test may end the process with 0 when nothing failed and nothing is left.
        self.write("last.vesk", "use process\n\n@test\nfn only(): void {\n    process.exit(0)\n}\n")
        self.assertEqual(self.run_tests("last.vesk"), (0, (
            "Running 1 test suite (1 test)...\n[PASS] last.vesk::only (Xms)\nResult: 1 passed, 0 failed in Nms\n"), ""))
        # An exit in the setup leaves every test of the file unrun.
        self.write("setup.vesk", "use process\nprocess.exit(0)\n\n@test\nfn t(): void {\n}\n")
        self.assertEqual(self.run_tests("setup.vesk"), (1, (
            "Running 1 test suite (1 test)...\n[FAIL] setup.vesk::t (Xms) - not run: process.exit(0) ended the test run\n"
            "Result: 0 passed, 1 failed in Nms\n"), ""))

    def test_a_plain_script_that_exits_in_a_folder_with_a_failure(self):
        # Whichever file the folder lists first, the failure is never lost.
        self.write("suite/fail.vesk", "@test\nfn fails(): void {\n    assert(1 == 2, \"one is not two\")\n}\n")
        self.write("suite/plain.vesk", "use process\nprintln(\"bye\")\nprocess.exit(0)\n")
        code, out, err = self.run_tests("suite")
        self.assertEqual((code, err), (1, ""))
        results = sorted(line for line in out.split("\n") if line.startswith("["))
        self.assertEqual(len(results), 2, out)
        self.assertTrue(results[0].startswith("[FAIL] suite/fail.vesk::fails "), results)
        self.assertIn(results[1], ["[PASS] suite/plain.vesk (Xms)"])
        self.assertTrue(out.endswith("Result: 1 passed, 1 failed in Nms\n"), out)

    def test_empty_and_missing_paths(self):
        os.mkdir(self.path("nothing"))
        self.assertEqual(self.run_tests("nothing"),
                         (0, "Running 0 test suites (0 tests)...\nResult: 0 passed, 0 failed in Nms\n", ""))
        self.assertRun(["test", "missing"], 1, "", "Error: path 'missing' not found.\n")
        self.assertRun(["test"], 1, "", "Error: path 'tests' not found.\n")
        self.write("tests/a.vesk", "println(\"default folder\")\n")
        code, out, err = self.run_tests()
        self.assertEqual((code, err), (0, ""))
        self.assertIn("[PASS] tests/a.vesk (Xms)", out)

    def test_unreadable_file_fails(self):
        if is_root():
            self.skipTest("root reads every file")
        self.write("suite/secret.vesk", "println(1)\n", mode=0)
        code, out, err = self.run_tests("suite")
        self.assertEqual((code, err), (1, "Error: could not open file 'suite/secret.vesk'\n"))
        self.assertIn("[FAIL] suite/secret.vesk (Xms) - file could not be read", out)

    def test_unreadable_folder_is_reported_and_fails(self):
        if is_root():
            self.skipTest("root reads every folder")
        self.write("suite/ok.vesk", "println(\"ok\")\n")
        self.write("suite/locked/hidden.vesk", "println(1)\n")
        os.chmod(self.path("suite/locked"), 0)
        code, out, err = self.run_tests("suite")
        self.assertEqual(code, 1)
        self.assertTrue(err.startswith("Error: could not read folder 'suite/locked': "), err)
        self.assertIn("[PASS] suite/ok.vesk (Xms)", out)
        self.assertTrue(out.endswith("Result: 1 passed, 0 failed in Nms\n"), out)

class Hooks(CliTest):
    """update, rollback and ai start programs found beside the vesk program, never in the current folder."""

    @classmethod
    def setUpClass(cls):
        # A copy, not a symbolic link: /proc/self/exe sees through links to the real program.
        cls.copy_folder = tempfile.mkdtemp(prefix="vesk-cli-program-")
        cls.copy = os.path.join(cls.copy_folder, "vesk")
        shutil.copy2(VESK, cls.copy)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.copy_folder, ignore_errors=True)

    def setUp(self):
        super().setUp()
        self.install = self.path("install")
        os.makedirs(self.install)
        self.program = os.path.join(self.install, "vesk")
        try:
            os.link(self.copy, self.program)  # a hard link names this folder as the program's own
        except OSError:
            shutil.copy2(self.copy, self.program)
        self.record = self.path("record")
        self.project = self.path("project")
        os.makedirs(self.project)

    def fake(self, relative, root=None):
        full = os.path.join(root or self.install, relative)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w") as f:
            f.write(FAKE_CHILD)
        os.chmod(full, 0o755)
        return full

    def run_hook(self, *args, env=None, code=0, stderr=""):
        full_env = {"VESK_TEST_RECORD": self.record}
        full_env.update(env or {})
        if os.path.exists(self.record):
            os.remove(self.record)
        result = self.vesk(*args, program=self.program, env=full_env, cwd=self.project)
        self.assertEqual((result[0], result[2]), (code, stderr), f"vesk {args!r}")
        if not os.path.exists(self.record):
            return None
        with open(self.record, "rb") as f:
            return f.read().decode().split("\0")[:-1]

    def test_updater_gets_the_command_word_and_every_argument_unchanged(self):
        updater = self.fake("VeskUpdater.exe")
        self.assertEqual(self.run_hook("update"), [updater, "update"])
        self.assertEqual(self.run_hook("update", "core"), [updater, "update", "core"])
        self.assertEqual(self.run_hook("rollback"), [updater, "rollback"])
        self.assertEqual(self.run_hook("rollback", *TRICKY_ARGUMENTS), [updater, "rollback", *TRICKY_ARGUMENTS])
        self.assertFalse(os.path.exists(os.path.join(self.project, "pwned")))

    def test_updater_candidates_in_order(self):
        candidates = ["VeskUpdater.exe", "build/VeskUpdater/Release/VeskUpdater.exe",
                      "build/VeskUpdater/Debug/VeskUpdater.exe", "VeskUpdater/VeskUpdater.exe"]
        made = [self.fake(c) for c in candidates]
        for expected in made:
            self.assertEqual(self.run_hook("update")[0], expected)
            os.remove(expected)

    def test_updater_in_the_current_folder_is_never_started(self):
        for relative in ("VeskUpdater.exe", "VeskUpdater/VeskUpdater.exe"):
            self.fake(relative, root=self.project)
        message = ("Error: VeskUpdater.exe not found. Please ensure VeskUpdater is compiled and in the same "
                   "directory as vesk.exe.\n")
        self.assertIsNone(self.run_hook("update", code=1, stderr=message))
        self.assertIsNone(self.run_hook("rollback", "x", code=1, stderr=message))

    def test_child_exit_status_and_signals(self):
        updater = self.fake("VeskUpdater.exe")
        self.run_hook("update", env={"VESK_TEST_EXIT": "3"}, code=3)
        self.run_hook("rollback", env={"VESK_TEST_SIGNAL": "TERM"}, code=128 + signal.SIGTERM,
                      stderr=f"Error: '{updater}' was ended by signal {int(signal.SIGTERM)} (SIGTERM)\n")

    def test_assistant_runs_node_with_the_script_beside_vesk(self):
        bin_folder = self.path("bin")
        self.fake("node", root=bin_folder)
        self.fake("node", root=self.project)  # a project's own "node" is not on the search path
        env = {"PATH": bin_folder + os.pathsep + "/usr/bin:/bin"}
        script = os.path.join(self.install, "VeskAI/bin/veskai.js")
        recorded = self.run_hook("ai", env=env)
        self.assertEqual(recorded[1:], [script])
        recorded = self.run_hook("ai", "explain", "a b", *TRICKY_ARGUMENTS, env=env)
        self.assertEqual(recorded[1:], [script, "explain", "a b", *TRICKY_ARGUMENTS])
        self.run_hook("ai", "chat", env={**env, "VESK_TEST_EXIT": "3"}, code=3)

    def test_assistant_without_node(self):
        empty = self.path("empty-bin")
        os.makedirs(empty)
        self.assertIsNone(self.run_hook("ai", "doctor", env={"PATH": empty}, code=127,
                                        stderr="Error: could not start 'node': No such file or directory\n"))


class ShippedHookPrograms(CliTest):
    """The updater and the assistant script that the build puts beside vesk."""

    def test_updater(self):
        code, out, err = self.vesk("update")
        self.assertEqual((code, err), (0, ""))
        self.assertIn("installed version v1.2.0", out)
        self.assertIn("no update source is configured", out)
        code, out, err = self.vesk("rollback", "vsm")
        self.assertEqual((code, err), (0, ""))
        self.assertIn("nothing of vsm was rolled back", out)
        code, out, err = self.vesk("update", "compiler")
        self.assertEqual((code, out), (1, ""))
        self.assertIn("unknown component 'compiler'", err)

    def needs_node(self):
        if shutil.which("node") is None:
            self.skipTest("Node.js is not installed")

    def test_assistant_doctor_and_unconfigured_service(self):
        self.needs_node()
        code, out, err = self.vesk("ai", "doctor")
        self.assertEqual((code, err), (0, ""), out)
        self.assertIn("Node.js: v", out)
        self.assertIn("vesk: Vesk Compiler & Runtime Toolchain v1.2.0", out)
        for subcommand in ("chat", "fix"):
            code, out, err = self.vesk("ai", subcommand)
            self.assertEqual((code, out), (1, ""))
            self.assertIn("no assistant service is configured", err)

    def test_assistant_explains_each_diagnostic(self):
        self.needs_node()
        self.write("bad.vesk", "let x: int = \"a\"\nlet s: string = \"open\n")
        code, out, err = self.vesk("ai", "explain", "bad.vesk")
        self.assertEqual((code, err), (0, ""), out)
        self.assertIn("E0003 at bad.vesk:2:17: unterminated string literal", out)
        self.assertIn("closing double quote", out)
        self.write("good.vesk", "let x: int = 1\n")
        self.assertRun(["ai", "explain", "good.vesk"], 0, "No diagnostics: 'good.vesk' passed the static check.\n")
        code, out, err = self.vesk("ai", "explain", "missing.vesk")
        self.assertEqual(code, 1)
        self.assertIn("Error: could not open file 'missing.vesk'", err)


class LongChainsAndFloods(CliTest):
    """Generated code: long flat chains are no nesting, and one bad line cannot flood the output."""

    CHECKED = "\u2713 Static check passed: 0 errors in '{}'\n"

    def check_and_run(self, name, text, expected_output):
        self.write(name, text)
        self.assertRun(["check", name], 0, self.CHECKED.format(name))
        self.assertRun(["run", name], 0, expected_output)

    def test_long_else_if_chain_checks_and_runs(self):
        branches = 5000
        lines = ["fn pick(n: int): string {", "    if (n == 0) {", "        return \"b0\""]
        for i in range(1, branches):
            lines += [f"    }} else if (n == {i}) {{", f"        return \"b{i}\""]
        lines += ["    } else {", "        return \"other\"", "    }", "}"]
        # The same chain as a statement in a loop body, where the loop is analysed first.
        lines += ["let hits: int = 0", f"for (let k: int = 0; k < 3; k++) {{", "    if (k == -1) {", "        hits += 100"]
        for i in range(1, branches):
            lines += [f"    }} else if (k == {branches + i}) {{", "        hits += 100"]
        lines += ["    } else {", "        hits += 1", "    }", "}"]
        lines += ["println(pick(0), pick(2500), pick(4999), pick(5000), hits)"]
        self.check_and_run("chain.vesk", "\n".join(lines) + "\n", "b0 b2500 b4999 other 3\n")

    def test_long_operator_chains_check_and_run(self):
        terms = 20000
        ones, floats = " + ".join(["1"] * terms), " * ".join(["1.0"] * terms)
        letters, tests = " + ".join(['"a"'] * 3000), " && ".join(["x > 0"] * 5000)
        differences = " - ".join(["i"] * terms)
        program = (f"let x: int = {ones}\n"
                   f"let y: float = {floats} - 0.5\n"
                   f"let s: string = {letters}\n"
                   f"let big: bool = {tests}\n"
                   "let n: int = 0\n"
                   f"for (let i: int = 0; i < 3; i++) {{\n    n = n + {differences} + i * {terms - 2}\n}}\n"
                   "println(x, y, s.length(), big, n)\n")
        self.check_and_run("sum.vesk", program, f"{terms} 0.5 3000 true 0\n")

    def test_true_nesting_is_still_limited(self):
        for name, text in (("parens.vesk", "let x: int = " + "(" * 1200 + "1" + ")" * 1200 + "\n"),
                           ("minus.vesk", "let x: int = " + "- " * 1200 + "1\n")):
            with self.subTest(name=name):
                self.write(name, text)
                code, out, err = self.vesk("check", name)
                self.assertEqual((code, err), (1, ""))
                self.assertIn("error[E0006]: code nests too deeply", out)

    def test_one_line_with_thousands_of_errors_is_capped(self):
        # A parse that derails on a line reports the first error there, not its echoes.
        line = "fn f(g: " + "(int) -> " * 3000 + "int): void {}\n"
        self.write("derailed.vesk", line + "let x: int = \"s\"\n")
        code, out, err = self.vesk("check", "derailed.vesk")
        self.assertEqual((code, err), (1, ""))
        headings = [l for l in out.split("\n") if l.startswith("error")]
        self.assertEqual(headings, ["error[E1001]: expected ')' after parameter list",
                                    "error[E1001]: expected '}' ending block"])
        # Characters that are no tokens are each an error.
        line = "let x: int = " + "$ " * 3000 + "\n"
        self.write("flood.vesk", line)
        code, out, err = self.vesk("check", "flood.vesk")
        self.assertEqual((code, err), (1, ""))
        self.assertLess(len(out), 200 * len(line))
        headings = [l for l in out.split("\n") if l.startswith("error")]
        self.assertEqual(len(headings), 101, headings[-3:])
        self.assertRegex(headings[-1], r"^error: \d+ more errors in this file not shown \(only the first 100 are "
                                       r"reported\)$")
        # Fewer errors than the limit are all shown, with no closing line.
        self.write("few.vesk", "".join(f"let a{i}: int = \"s\"\n" for i in range(100)))
        code, out, err = self.vesk("check", "few.vesk")
        self.assertEqual((code, out.count("error[E"), "not shown" in out), (1, 100, False))
        self.write("more.vesk", "".join(f"let a{i}: int = \"s\"\n" for i in range(103)))
        code, out, err = self.vesk("check", "more.vesk")
        self.assertEqual(code, 1)
        self.assertIn("error: 3 more errors in this file not shown (only the first 100 are reported)\n"
                      "  --> more.vesk:101:", out)


def main():
    global VESK
    parser = argparse.ArgumentParser()
    parser.add_argument("--vesk", required=True)
    options, rest = parser.parse_known_args()
    VESK = os.path.abspath(options.vesk)
    unittest.main(argv=[sys.argv[0], *rest], verbosity=1)


if __name__ == "__main__":
    main()
