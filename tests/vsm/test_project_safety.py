#!/usr/bin/env python3
"""vsm against what happens around one run: two runs in one project, previews
that must change nothing, what a package may hold (links, the ignore files of
an enclosing git repository), tokens that would become headers, large files,
what killed runs leave behind and a registry whose releases keep failing.

Usage: test_project_safety.py --vsm <vsm program>
"""
import fcntl
import json
import os
import re
import resource
import shutil
import signal
import subprocess
import sys
import threading
import time
import tomllib
import zipfile
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import test_registry  # noqa: E402
from test_registry import RegistryTest, info  # noqa: E402

WAITING = "waiting for another vsm command to finish with this project"


def download_path(name, version):
    return f"/api/v1/packages/{name}/{version}/download"


def tree_of(*roots):
    """Every path below the roots with what it holds: bytes, a link target or a folder."""
    seen = {}
    for root in roots:
        for folder, dirs, files in os.walk(root):
            for name in dirs + files:
                path = os.path.join(folder, name)
                if os.path.islink(path):
                    seen[path] = ("link", os.readlink(path))
                elif os.path.isdir(path):
                    seen[path] = ("folder",)
                else:
                    with open(path, "rb") as f:
                        seen[path] = ("file", f.read())
    return seen


class ProjectLock(RegistryTest):
    def setUp(self):
        super().setUp()
        # Downloads are held for as long as a test needs, so the stall limit must not end them.
        self.env["VSM_NETWORK_TIMEOUT"] = "120"
        for name in ("alpha", "beta", "delta"):
            self.registry.add(name, "1.0.0")

    def tearDown(self):
        for held in self.registry.held.values():
            held.set()
        super().tearDown()

    def hold(self, name):
        """Holds the download of name 1.0.0 until the returned event is set."""
        event = threading.Event()
        self.registry.held[download_path(name, "1.0.0")] = event
        self.mark = len(self.registry.requests)
        return event

    def start(self, *args):
        return subprocess.Popen([test_registry.VSM, *args], cwd=self.project, env=self.env,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE)

    def wait_for(self, path, process):
        """Waits until `process` asks for `path` (the registry's only request for it since the mark)."""
        while path not in self.registry.paths()[self.mark:]:
            if process.poll() is not None:
                self.fail(f"vsm ended before it asked for {path}: {process.communicate()}")
            time.sleep(0.02)

    def lock_file(self):
        return os.path.join(self.project, ".vsm-lock")

    def state(self):
        """The dependencies of manifest, lockfile and packages folder."""
        manifest = tomllib.loads(self.read(self.project, "vesk.toml").decode()).get("dependencies", {})
        lock = tomllib.loads(self.read(self.project, "vesk.lock").decode()).get("package", [])
        folders = [n for n in os.listdir(os.path.join(self.project, "packages")) if not n.startswith(".")]
        return sorted(manifest), sorted(p["name"] for p in lock), sorted(folders)

    def test_a_second_run_waits_and_neither_loses_the_other_s_change(self):
        # (made before, the first run, whose download is held, the second run, the dependencies at the end)
        cases = [
            ([], ("add", "alpha"), ("add", "beta"), ["alpha", "beta"]),
            (["alpha"], ("add", "delta"), ("remove", "alpha"), ["delta"]),
            (["alpha", "beta"], ("install",), ("remove", "beta"), ["alpha"]),
        ]
        for before, first, second, expected in cases:
            with self.subTest(first=first, second=second):
                self.fresh()
                self.new_project()
                for name in before:
                    self.ok("add", name)
                slow = first[1] if len(first) > 1 else before[0]
                if first == ("install",):
                    for folder in (os.path.join(self.project, "packages", slow), self.cached(slow, "1.0.0")):
                        subprocess.run(["rm", "-rf", folder], check=True)
                release = self.hold(slow)
                one = self.start(*first)
                self.wait_for(download_path(slow, "1.0.0"), one)
                two = self.start(*second)
                # The second run says once that it waits, and goes on only after the first.
                said = two.stderr.readline().decode()
                self.assertIn(WAITING, said)
                self.assertIsNone(one.poll())
                release.set()
                out_one, err_one = one.communicate(timeout=120)
                out_two, err_two = two.communicate(timeout=120)
                self.assertEqual(one.returncode, 0, err_one)
                self.assertEqual(two.returncode, 0, err_two)
                self.assertNotIn(WAITING, err_two.decode())
                self.assertNotIn(WAITING, err_one.decode())
                self.assertEqual(self.state(), (expected, expected, expected))
                self.assertFalse(os.path.exists(self.lock_file()))

    def test_read_only_commands_do_not_wait(self):
        self.new_project()
        release = self.hold("alpha")
        writer = self.start("add", "alpha")
        self.wait_for(download_path("alpha", "1.0.0"), writer)
        for args in (("list",), ("install", "--dry-run"), ("package", "--dry-run")):
            result = self.vsm(*args)
            self.assertEqual(result.returncode, 0, result.stderr)
            self.assertNotIn(WAITING.encode(), result.stderr)
        # Each of them ended while the writer still held the project.
        self.assertIsNone(writer.poll())
        release.set()
        writer.communicate(timeout=120)
        self.assertEqual(writer.returncode, 0)

    def test_a_killed_run_neither_blocks_nor_leaves_temporary_files(self):
        self.new_project()
        self.hold("alpha")
        killed = self.start("add", "alpha")
        self.wait_for(download_path("alpha", "1.0.0"), killed)
        killed.send_signal(signal.SIGKILL)
        killed.communicate()
        # A killed holder cannot remove its lock file; the next run takes it over.
        self.assertTrue(os.path.exists(self.lock_file()))
        self.registry.held.pop(download_path("alpha", "1.0.0")).set()
        # What a write killed between its temporary file and the rename leaves; and
        # names that only look alike, which are not vsm's to remove.
        abandoned = [".vesk.lock.tmp-Ab12Cd", ".vesk.toml.tmp-zz99YY", ".app-0.1.0.vsm.tmp-q1w2e3"]
        kept = [".vesk.lock.tmp-Ab12Cd7", "vesk.lock.tmp-Ab12Cd", ".notes.tmp-abcdef", ".vesk.lock.tmp-Ab12"]
        for name in abandoned + kept:
            with open(os.path.join(self.project, name), "w") as f:
                f.write("partial")
        # A dry run writes nothing, so it removes nothing either.
        self.ok("install", "--dry-run")
        self.assertTrue(all(os.path.exists(os.path.join(self.project, n)) for n in abandoned))
        result = self.vsm("install")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertNotIn(WAITING.encode(), result.stderr)
        left = sorted(n for n in os.listdir(self.project) if ".tmp-" in n)
        self.assertEqual(left, sorted(kept))
        self.assertFalse(os.path.exists(self.lock_file()))

    def test_a_lock_file_that_is_no_file_of_vsm_s_is_named_and_left(self):
        self.new_project()
        manifest = self.read(self.project, "vesk.toml")
        elsewhere = os.path.join(self.root, "elsewhere")
        cases = {
            # what stands at .vsm-lock: (how to make it, the message's word)
            "a link to a file": (lambda path: (open(elsewhere, "w").close(), os.symlink(elsewhere, path)),
                                 "is a symbolic link"),
            "a link to nothing": (lambda path: os.symlink(os.path.join(self.root, "nothing"), path),
                                  "is a symbolic link"),
            "a folder": (os.mkdir, "is a folder"),
            "a FIFO": (os.mkfifo, "is not a regular file"),
        }
        for what, (make, word) in cases.items():
            make(self.lock_file())
            for args in (("install",), ("add", "alpha"), ("clean",)):
                with self.subTest(what=what, args=args):
                    self.fails(1, f"error[VSM014]: file system error\n  The project lock .vsm-lock {word}; vsm locks "
                                  "the project only with a plain file of its own.\n  = help: Move or remove .vsm-lock "
                                  "from the project folder, then run the command again.\n", *args, timeout=30)
                    self.assertTrue(os.path.lexists(self.lock_file()))
                    self.assertEqual(self.read(self.project, "vesk.toml"), manifest)
                    self.assertFalse(os.path.exists(os.path.join(self.project, "vesk.lock")))
            if os.path.isdir(self.lock_file()) and not os.path.islink(self.lock_file()):
                os.rmdir(self.lock_file())
            else:
                os.remove(self.lock_file())
        self.assertEqual(self.registry.requests, [])
        self.ok("add", "alpha")
        self.assertFalse(os.path.lexists(self.lock_file()))

    def test_changing_commands_leave_no_lock_file_whether_they_succeed_or_fail(self):
        self.new_project()
        # (arguments, exit status)
        cases = [(("add", "alpha"), 0), (("add", "nosuch"), 1), (("install",), 0), (("update",), 0),
                 (("remove", "alpha"), 0), (("remove", "alpha"), 1), (("clean",), 0), (("package",), 0)]
        for args, status in cases:
            with self.subTest(args=args):
                result = self.vsm(*args)
                self.assertEqual(result.returncode, status, result.stderr)
                self.assertNotIn(".vsm-lock", os.listdir(self.project))

    def test_many_runs_at_once_keep_every_change_and_leave_no_lock_file(self):
        self.new_project()
        names = [f"pkg{i}" for i in range(9)]
        for name in names:
            self.registry.add(name, "1.0.0")
        # The first run holds the project on its download; the next five queue behind it,
        # so each of them wins a lock file that the one before removed as it let go.
        release = self.hold(names[0])
        first = self.start("add", names[0])
        self.wait_for(download_path(names[0], "1.0.0"), first)
        waiting = [self.start("add", name) for name in names[1:6]]
        for run in waiting:
            self.assertIn(WAITING, run.stderr.readline().decode())
        self.assertIsNone(first.poll())
        release.set()
        # Runs that start while those hand the project on find the name gone or new.
        late = [self.start("add", name) for name in names[6:]]
        for run in [first] + waiting + late:
            out, err = run.communicate(timeout=120)
            self.assertEqual(run.returncode, 0, err)
            self.assertLessEqual(err.decode().count(WAITING), 1 if run in late else 0)
        self.assertEqual(self.state(), (names, names, names))
        self.assertFalse(os.path.exists(self.lock_file()))

    def test_a_lock_on_a_removed_lock_file_is_not_taken_as_the_project_s(self):
        self.new_project()
        # An outside holder that keeps to the same rules as vsm: lock the file the name leads to,
        # remove it while still holding it, then let go.
        old = open(self.lock_file(), "w")
        fcntl.flock(old, fcntl.LOCK_EX)
        self.mark = len(self.registry.requests)
        waiter = self.start("add", "alpha")
        self.assertIn(WAITING, waiter.stderr.readline().decode())
        # While the waiter is blocked on the old file, another holder replaces it by a new one.
        os.unlink(self.lock_file())
        new = open(self.lock_file(), "w")
        fcntl.flock(new, fcntl.LOCK_EX)
        old.close()
        # The waiter now holds a lock on a file no name leads to; it must wait for the new one.
        time.sleep(0.5)
        self.assertIsNone(waiter.poll())
        self.assertEqual(self.registry.paths()[self.mark:], [])
        os.unlink(self.lock_file())
        new.close()
        out, err = waiter.communicate(timeout=120)
        self.assertEqual(waiter.returncode, 0, err)
        self.assertNotIn(WAITING, err.decode())
        self.assertEqual(self.state(), (["alpha"], ["alpha"], ["alpha"]))
        self.assertFalse(os.path.exists(self.lock_file()))


class DryRun(RegistryTest):
    TOKEN = "tok-123456789"

    def setUp(self):
        super().setUp()
        self.new_project("demo")
        self.ok("add", "util")
        self.registry.users["ann"] = ("pw", self.TOKEN, "ann@example.org")
        self.ok("login", "--token", self.TOKEN, "--username", "ann")

    def test_previews_change_nothing_and_send_nothing(self):
        honoured = [("install",), ("update",), ("add", "log"), ("remove", "util"), ("clean",), ("cache", "clean"),
                    ("logout",), ("package",), ("publish", "--token", self.TOKEN), ("publish",), ("list",),
                    ("tree",), ("whoami",), ("search", "u"), ("info", "util"), ("cache", "list"), ("cache", "path")]
        refused = [("init",), ("new", "other"), ("run",), ("test",), ("login", "--token", self.TOKEN)]
        for args in honoured + refused:
            with self.subTest(args=args):
                before = tree_of(self.root)
                asked = len(self.registry.requests)
                result = self.vsm(*args, "--dry-run")
                if args in refused:
                    self.assertEqual(result.returncode, 2, result.stderr)
                    self.assertIn(f"'vsm {args[0]}' has no dry run: nothing was done.".encode(), result.stderr)
                    self.assertEqual(len(self.registry.requests), asked)
                else:
                    self.assertEqual(result.returncode, 0, result.stderr)
                sent = [(m, p) for m, p, _, _ in self.registry.requests[asked:]
                        if m != "GET" or p.endswith("/download")]
                self.assertEqual(sent, [])
                self.assertEqual(self.registry.published, [])
                self.assertEqual(tree_of(self.root), before)

    def test_publish_preview_describes_the_archive_it_would_send(self):
        out = self.ok("publish", "--dry-run", "--token", self.TOKEN)
        self.assertFalse(os.path.exists(os.path.join(self.project, "demo-0.1.0.vsm")))
        match = re.fullmatch(re.escape(info("Dry-run", "Would upload demo-0.1.0.vsm (")[:-1]) +
                             r"(\d+) bytes, (sha256:[0-9a-f]{64})\) to " + re.escape(self.registry.url) +
                             re.escape("; nothing was sent.\n"), out)
        self.assertIsNotNone(match, out)
        # The preview built the very archive a real run makes.
        self.ok("package")
        archive = self.read(self.project, "demo-0.1.0.vsm")
        self.assertEqual(int(match.group(1)), len(archive))
        digest = subprocess.run(["sha256sum", os.path.join(self.project, "demo-0.1.0.vsm")], capture_output=True,
                                check=True).stdout.split()[0].decode()
        self.assertEqual(match.group(2), "sha256:" + digest)


class PackedFiles(RegistryTest):
    """A project inside a real git repository, with links of every kind."""

    def setUp(self):
        super().setUp()
        mono = os.path.join(self.root, "mono")
        os.makedirs(mono)
        subprocess.run(["git", "init", "-q", mono], check=True)
        self.new_project_in(mono)
        files = {
            "../.gitignore": "*.secret\n/proj/src/anchored.vesk\n",
            "../.git/info/exclude": "*.local\n",
            ".gitignore": "packages/\n*.vsm\n*.pem\n.env\n!keep.secret\n",
            "server.pem": "-----BEGIN PRIVATE KEY-----", ".env": "TOKEN=secret", "lib/shared.vesk": "shared",
            "src/db.secret": "db", "src/keep.secret": "kept", "src/anchored.vesk": "a", "src/x.local": "local",
            "src/deep/anchored.vesk": "deep", "../outside.txt": "outside",
        }
        for name, content in files.items():
            path = os.path.normpath(os.path.join(self.project, name))
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as f:
                f.write(content)
        links = {"src/pemlink": "../server.pem", "src/envlink": "../.env", "src/outlink": "../../outside.txt",
                 "src/shared.vesk": "../lib/shared.vesk", "src/dirlink": "../lib", "src/broken": "../nowhere",
                 "src/abslink": os.path.join(os.path.dirname(self.project), "outside.txt")}
        for name, target in links.items():
            os.symlink(target, os.path.join(self.project, name))

    def new_project_in(self, folder):
        result = self.vsm("new", "proj", cwd=folder)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.project = os.path.join(folder, "proj")

    def git_ignores(self, relative):
        result = subprocess.run(["git", "check-ignore", "-q", os.path.join("proj", relative)],
                                cwd=os.path.dirname(self.project))
        return result.returncode == 0

    def test_links_and_ignore_files_decide_as_git_does(self):
        out = self.ok("package")
        left_out = {
            "src/abslink": "a link to a place outside the project",
            "src/anchored.vesk": "ignored by git",
            "src/broken": "a link whose target does not exist",
            "src/db.secret": "ignored by git",
            "src/dirlink": "a link to a folder, which is not followed",
            "src/envlink": "a link to .env, which git ignores",
            "src/outlink": "a link to a place outside the project",
            "src/pemlink": "a link to server.pem, which git ignores",
            "src/x.local": "ignored by git",
        }
        for path, why in left_out.items():
            self.assertIn(info("Leaving out", f"{path} ({why})"), out)
        with zipfile.ZipFile(os.path.join(self.project, "proj-0.1.0.vsm")) as archive:
            names = sorted(archive.namelist())
            self.assertEqual(names, ["README.md", "src/deep/anchored.vesk", "src/keep.secret", "src/main.vesk",
                                     "src/shared.vesk", "vesk.toml"])
            self.assertEqual(archive.read("src/shared.vesk"), b"shared")
            packed = b"".join(archive.read(n) for n in names)
        for secret in (b"PRIVATE KEY", b"TOKEN=secret", b"outside", b"db"):
            self.assertNotIn(secret, packed)
        # For every plain file under src/ the real git agrees.
        for folder, _, files in os.walk(os.path.join(self.project, "src")):
            for name in files:
                path = os.path.relpath(os.path.join(folder, name), self.project)
                if not os.path.islink(os.path.join(folder, name)):
                    self.assertEqual(self.git_ignores(path), path not in names, path)

        # publish packs the same way, and the secrets never travel.
        self.registry.users["ann"] = ("pw", "tok-123456789", "ann@example.org")
        self.ok("publish", "--token", "tok-123456789")
        self.assertNotIn(b"PRIVATE KEY", self.registry.published[0][1])


class GitsOwnAnswer(RegistryTest):
    """Inside a repository, src/ packs what git itself lists, whatever the source of its rules."""

    def setUp(self):
        super().setUp()
        self.mono = os.path.join(self.root, "mono")
        os.makedirs(self.mono)
        self.git("init", "-q", self.mono, cwd=self.root)
        result = self.vsm("new", "proj", cwd=self.mono)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.project = os.path.join(self.mono, "proj")

    def git(self, *args, cwd=None, env=None):
        return subprocess.run(["git", *args], cwd=cwd or self.project, env=env or self.env, capture_output=True,
                              check=True).stdout

    def put(self, relative, content="x"):
        path = os.path.join(self.project, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write(content)

    def packed(self, env=None):
        result = self.vsm("package", env=env)
        self.assertEqual(result.returncode, 0, result.stderr)
        with zipfile.ZipFile(os.path.join(self.project, "proj-0.1.0.vsm")) as archive:
            return sorted(n for n in archive.namelist() if n.startswith("src/")), result.stdout.decode()

    def gits_answer(self, env=None):
        listed = self.git("ls-files", "-z", "--cached", "--others", "--exclude-standard", "--", "src", env=env)
        return sorted(n for n in listed.decode().split("\0") if n and os.path.isfile(os.path.join(self.project, n)))

    def test_every_source_of_git_s_rules_decides(self):
        xdg = os.path.join(self.root, "xdg")
        # Each case adds files, environment variables and settings to the ones before it.
        cases = {
            # git's default global file, under HOME when XDG_CONFIG_HOME is not set ...
            "global ignore file": ({".config/git/ignore": "*.secret\n"}, {}, {}, ["src/a.secret"]),
            # ... and under XDG_CONFIG_HOME when it is.
            "XDG_CONFIG_HOME": ({"xdg/git/ignore": "*.xdg\n"}, {"XDG_CONFIG_HOME": xdg}, {}, ["src/b.xdg"]),
            "core.excludesFile": ({"excludes": "*.excl\n"}, {},
                                  {"core.excludesFile": os.path.join(self.root, "excludes")}, ["src/c.excl"]),
            "core.ignorecase": ({}, {}, {"core.ignorecase": "true"}, ["src/CREDS.TXT"]),
        }
        self.put(".gitignore", "packages/\n*.vsm\ncreds.txt\n*.log\n")
        for name in ("src/a.secret", "src/b.xdg", "src/c.excl", "src/CREDS.TXT", "src/tracked.log", "src/new.log",
                     "src/deep/keep.vesk"):
            self.put(name)
        # Committed before .gitignore named it: git keeps a tracked file.
        self.git("add", "-f", "src/tracked.log")
        env = self.env
        for case, (files, variables, settings, ignored) in cases.items():
            with self.subTest(case=case):
                for relative, content in files.items():
                    path = os.path.join(self.root, relative)
                    os.makedirs(os.path.dirname(path), exist_ok=True)
                    with open(path, "w") as f:
                        f.write(content)
                for key, value in settings.items():
                    self.git("config", key, value)
                env = dict(env, **variables)
                names, out = self.packed(env)
                self.assertEqual(names, self.gits_answer(env))
                for name in ignored + ["src/new.log"]:
                    self.assertNotIn(name, names)
                    self.assertIn(info("Leaving out", f"{name} (ignored by git)"), out)
                self.assertIn("src/tracked.log", names)
                self.assertIn("src/deep/keep.vesk", names)

    def test_folders_git_ignores_whole_and_repositories_inside_stay_out(self):
        self.put(".gitignore", "src/build/\n")
        self.put("src/build/out.vesk")
        self.put("src/sub/inner.vesk")
        self.git("init", "-q", os.path.join(self.project, "src", "sub"))
        names, out = self.packed()
        self.assertEqual(names, ["src/main.vesk"])
        self.assertEqual(names, self.gits_answer())
        self.assertIn(info("Leaving out", "src/build/ (ignored by git)"), out)
        self.assertIn(info("Leaving out", "src/sub/ (a git repository of its own, which is not packed)"), out)

    def test_a_linked_src_folder_is_decided_where_its_files_lie(self):
        shutil.move(os.path.join(self.project, "src"), os.path.join(self.project, "code"))
        os.symlink("code", os.path.join(self.project, "src"))
        self.put(".gitignore", "code/*.log\n")
        self.put("code/run.log")
        self.put("code/lib/util.vesk")
        names, out = self.packed()
        self.assertEqual(names, ["src/lib/util.vesk", "src/main.vesk"])
        self.assertIn(info("Leaving out", "src/run.log (ignored by git)"), out)

    def test_without_git_vsm_reads_the_ignore_files_itself(self):
        self.put(".gitignore", "*.log\n")
        self.put("src/new.log")
        env = dict(self.env, PATH=os.path.join(self.root, "no-programs"))
        names, out = self.packed(env)
        self.assertEqual(names, ["src/main.vesk"])
        self.assertIn(info("Leaving out", "src/new.log (excluded by .gitignore)"), out)

    def test_a_repository_git_cannot_read_is_a_clear_error(self):
        shutil.rmtree(os.path.join(self.mono, ".git"))
        with open(os.path.join(self.mono, ".git"), "w") as f:
            f.write("gitdir: /nowhere\n")
        result = self.vsm("package")
        self.assertEqual(result.returncode, 1, result.stderr)
        # git's own first line follows, whatever its wording in this version of git.
        self.assertIn(f"Failed to package project: git could not list the files of the repository around "
                      f"{self.project}: fatal: ".encode(), result.stderr)
        self.assertIn(b"/nowhere", result.stderr)
        self.assertFalse([n for n in os.listdir(self.project) if n.endswith(".vsm")])


class Tokens(RegistryTest):
    def test_a_token_with_a_control_character_is_never_sent(self):
        self.new_project("demo")
        bad_tokens = {"tok\r\nX-Injected: yes": "0x0D", "tok\nX": "0x0A", "tok\x7f": "0x7F", "\ttok": "0x09"}
        for token, byte in bad_tokens.items():
            credentials = os.path.join(self.home, "credentials.json")
            sources = {
                "VSM_TOKEN": (dict(self.env, VSM_TOKEN=token), ()),
                "the --token option": (self.env, ("--token", token)),
                f"the saved login {credentials}": (self.env, ()),
            }
            for origin, (env, extra) in sources.items():
                with self.subTest(token=token, origin=origin):
                    if origin.startswith("the saved login"):
                        os.makedirs(self.home, exist_ok=True)
                        with open(credentials, "w") as f:
                            json.dump({"token": token, "username": "ann", "email": "",
                                       "registryUrl": self.registry.url}, f)
                    asked = len(self.registry.requests)
                    result = self.vsm("publish", *extra, env=env)
                    self.assertEqual(result.returncode, 8, result.stderr)
                    self.assertIn(f"The token from {origin} holds a control character (byte {byte})".encode(),
                                  result.stderr)
                    self.assertEqual(self.registry.paths()[asked:], [])
                    if os.path.exists(credentials):
                        os.remove(credentials)
            with self.subTest(token=token, command="login"):
                result = self.vsm("login", "--token", token)
                self.assertEqual(result.returncode, 8, result.stderr)
                self.assertFalse(os.path.exists(credentials))


class LargeFiles(RegistryTest):
    def peak_kb(self, *args):
        """Runs vsm under /usr/bin/time and returns the result and its peak resident memory in KiB."""
        report = os.path.join(self.root, "time.txt")
        env = dict(self.env, ASAN_OPTIONS="detect_leaks=0")
        result = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", report, test_registry.VSM, *args],
                                cwd=self.project, env=env, capture_output=True, timeout=1200)
        with open(report) as f:
            return result, int(f.read().split()[-1])

    def sparse(self, name, size):
        with open(os.path.join(self.project, name), "wb") as f:
            f.truncate(size)

    def test_a_large_file_is_streamed_and_one_past_the_limit_is_refused_unread(self):
        self.new_project("demo")
        gib = 1 << 30
        self.sparse("src/big.bin", gib)
        result, peak = self.peak_kb("package")
        self.assertEqual(result.returncode, 0, result.stderr)
        # Memory stays far below the size of the file packed.
        self.assertLess(peak * 1024, gib // 4, f"peak {peak} KiB")
        archive = os.path.join(self.project, "demo-0.1.0.vsm")
        with zipfile.ZipFile(archive) as packed:
            entry = packed.getinfo("src/big.bin")
            self.assertEqual((entry.file_size, entry.compress_size), (gib, gib))
            crc = 0
            zeros = bytes(1 << 24)
            for _ in range(gib // len(zeros)):
                crc = zlib.crc32(zeros, crc)
            self.assertEqual(entry.CRC, crc)
        os.remove(archive)
        os.remove(os.path.join(self.project, "src/big.bin"))

        # A file of the format's largest size fits no archive with a header; one
        # byte more is over the limit for a single file. Neither is read.
        limit = 0xFFFFFFFF
        for size, message in ((limit, "Package archive would exceed 4 GiB, the limit of the archive format."),
                              (limit + 1, f"src/huge.bin is {limit + 1} bytes; a package archive holds files of "
                                          f"at most {limit} bytes (4 GiB), the limit of its format.")):
            with self.subTest(size=size):
                self.sparse("src/huge.bin", size)
                result, peak = self.peak_kb("package")
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertIn(f"Failed to package project: {message}".encode(), result.stderr)
                self.assertLess(peak * 1024, gib // 4, f"peak {peak} KiB")
                self.assertFalse([n for n in os.listdir(self.project) if n.endswith(".vsm") or ".vsm.tmp-" in n])

    def test_files_that_together_pass_the_limit_are_refused_before_anything_is_read_or_written(self):
        self.new_project("demo")
        size = 2200 * 1000 * 1000
        self.sparse("src/a.bin", size)
        self.sparse("src/b.bin", size)
        self.registry.users["ann"] = ("pw", "tok-123456789", "ann@example.org")
        # Any file vsm writes past 1 MiB ends it (SIGXFSZ): a temporary archive cannot be started.
        def small_files():
            resource.setrlimit(resource.RLIMIT_FSIZE, (1 << 20, 1 << 20))
        for command, prefix in ((["package"], "Failed to package project"),
                                (["publish", "--token", "tok-123456789"], "Packaging failed before publish")):
            with self.subTest(command=command[0]):
                result = self.vsm(*command, preexec=small_files)
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertIn(f"{prefix}: Package archive would exceed 4 GiB, the limit of the archive "
                              "format.".encode(), result.stderr)
                self.assertFalse([n for n in os.listdir(self.project) if ".vsm" in n and n != ".vsm-lock"])
        self.assertEqual(self.registry.requests, [])

    def test_publish_streams_the_archive_that_package_makes(self):
        self.new_project("demo")
        size = 512 << 20
        self.sparse("src/big.bin", size)
        packed = self.ok("package")
        checksum = re.search(r"SHA-256:\n  sha256:([0-9a-f]{64})\n", packed).group(1)
        archive_size = os.path.getsize(os.path.join(self.project, "demo-0.1.0.vsm"))
        self.assertGreater(archive_size, size)

        self.registry.users["ann"] = ("pw", "tok-123456789", "ann@example.org")
        result, peak = self.peak_kb("publish", "--token", "tok-123456789")
        self.assertEqual(result.returncode, 0, result.stderr)
        # Memory stays far below the size of the archive sent.
        self.assertLess(peak * 1024, size // 4, f"peak {peak} KiB")
        [(headers, body)] = self.registry.published
        self.assertEqual(headers["Content-Length"], str(archive_size))
        self.assertEqual(headers["Content-Type"], "application/octet-stream")
        self.assertEqual((body.size, body.hexdigest()), (archive_size, checksum))

    def test_an_archive_that_shrinks_while_it_is_sent_fails_the_publish(self):
        self.new_project("demo")
        self.sparse("src/big.bin", 64 << 20)
        self.registry.users["ann"] = ("pw", "tok-123456789", "ann@example.org")
        self.env["VSM_NETWORK_TIMEOUT"] = "60"
        reached, resume = threading.Event(), threading.Event()
        self.registry.pause_body["/api/v1/packages/publish"] = (reached, resume)
        process = subprocess.Popen([test_registry.VSM, "publish", "--token", "tok-123456789"], cwd=self.project,
                                   env=self.env, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        try:
            self.assertTrue(reached.wait(120), "the upload never started")
            archive = os.path.join(self.project, "demo-0.1.0.vsm")
            os.truncate(archive, 1 << 20)
        finally:
            resume.set()
        out, err = process.communicate(timeout=120)
        self.assertEqual(process.returncode, 1, err)
        self.assertIn(f"Failed to publish package: Could not read archive to publish: {archive} "
                      "(it ended early or could not be read).".encode(), err)
        self.assertNotIn(b"Published", out)
        self.assertEqual(self.registry.published, [])
        [(method, path, headers, body)] = self.registry.wait_for_requests(1)
        self.assertLess(body.size, int(headers["Content-Length"]))


class Leftovers(RegistryTest):
    def plant(self, *names):
        temp = os.path.join(self.home, "temp")
        os.makedirs(temp, exist_ok=True)
        for name in names:
            with open(os.path.join(temp, name), "wb") as f:
                f.write(b"half a download")
        return temp

    def test_abandoned_download_files_go_and_ones_in_use_stay(self):
        self.new_project()
        temp = self.plant("log-a1b2c3.vsm", "util-zzzzzz.vsm", "other")
        # A download another run is doing: its file is locked.
        with open(os.path.join(temp, "util-inuse1.vsm"), "wb") as busy:
            fcntl.flock(busy, fcntl.LOCK_EX)
            self.assertEqual(self.ok("cache", "clean"), info("Cleaned", "global package cache."))
            self.assertEqual(os.listdir(temp), ["util-inuse1.vsm"])
        self.plant("log-d4e5f6.vsm")
        self.ok("add", "util")
        self.assertEqual(os.listdir(temp), [])


class FailedReleases(RegistryTest):
    def test_the_resolver_stops_after_a_bounded_number_of_unreadable_releases(self):
        limit = 16
        for failing, status in ((limit - 1, 0), (limit, 5)):
            with self.subTest(failing=failing):
                self.fresh()
                self.new_project()
                # Listed versions 1.0.1 .. 1.0.<failing> have no release record; 1.0.0 has one.
                self.registry.add("big", "1.0.0")
                listed = ["1.0.0"] + [f"1.0.{i}" for i in range(1, failing + 1)]
                self.registry.answer["/api/v1/packages/big/versions"] = (200, "application/json",
                                                                         json.dumps(listed).encode())
                result = self.vsm("add", "big@^1.0")
                asked = [p for p in self.registry.paths() if re.fullmatch(r"/api/v1/packages/big/1\.0\.\d+", p)]
                self.assertEqual(result.returncode, status, result.stderr)
                if status == 0:
                    self.assertEqual(len(asked), failing + 1)
                    self.assertIn(b'name = "big"\nversion = "1.0.0"', self.read(self.project, "vesk.lock"))
                    continue
                self.assertEqual(len(asked), limit)
                shown = ", ".join(f"1.0.{i}" for i in range(failing, 0, -1))
                self.assertIn(f"gives no release record for {limit} listed versions of 'big' ({shown}); "
                              "vsm stopped asking.".encode(), result.stderr)
                self.assertNotIn(b"big", self.read(self.project, "vesk.toml"))


if __name__ == "__main__":
    # The registry suite's runner reads --vsm and runs the tests of this file.
    test_registry.main()
