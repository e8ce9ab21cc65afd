#!/usr/bin/env python3
"""vsm at its edges, against the registry fixture: registry answers read
whole and exactly, manifests edited as the user wrote them, settings and
messages, and the manifest and lockfile kept a pair when a write fails.

Usage: test_edges.py --vsm <vsm program>
"""
import hashlib
import json
import os
import resource
import shutil
import signal
import sys
import tomllib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import test_registry  # noqa: E402
from test_registry import RegistryTest, info  # noqa: E402


def release_answer(registry, name, version, dependencies_json, checksum=True):
    """A release record whose dependencies are the given JSON text, as written."""
    checksum_json = f', "checksum": "{registry.packages[name]["releases"][version].checksum}"' if checksum else ""
    body = f'{{"name": "{name}", "version": "{version}", "dependencies": {dependencies_json}{checksum_json}}}'
    registry.answer[f"/api/v1/packages/{name}/{version}"] = (200, "application/json", body.encode())


class RegistryAnswers(RegistryTest):
    def setUp(self):
        super().setUp()
        self.registry.add("base", "1.0.0", description="Base")
        self.registry.add("app2", "1.0.0", {"base": "^1", "log": "^0.3"})

    def locked_names(self):
        lock = tomllib.loads(self.read(self.project, "vesk.lock").decode())
        return sorted(package["name"] for package in lock["package"])

    def test_nested_arrays_escapes_and_unknown_members_lose_no_dependency(self):
        cases = {
            "array with nested members and escapes":
                '[{"name": "b\\u0061se", "req": "^1", "features": [], "target": {"os": ["linux", ["x"]]}},'
                ' {"name": "log", "constraint": "\\u005e0.3", "optional": false, "note": "a \\"quoted\\" text"}]',
            "object from name to constraint": '{"base": "^1", "log": "^0.3"}',
        }
        for what, dependencies in cases.items():
            with self.subTest(what):
                self.fresh()
                self.registry.add("base", "1.0.0")
                self.registry.add("app2", "1.0.0", {"base": "^1", "log": "^0.3"})
                release_answer(self.registry, "app2", "1.0.0", dependencies)
                self.new_project()
                self.ok("add", "app2")
                self.assertEqual(self.locked_names(), ["app2", "base", "log"])
                self.assertTrue(os.path.isdir(os.path.join(self.project, "packages", "base")))

    def test_a_shape_vsm_cannot_use_is_an_error_naming_package_and_member(self):
        cases = {
            # dependencies JSON: the message's end
            '[{"name": "base", "req": 1}]': "member 'dependencies[].req' is a number, not a string.",
            '[{"req": "^1"}]': "member 'dependencies' holds a dependency without a name.",
            '[["base", "^1"]]': "member 'dependencies' is an array, not an object.",
            '{"base": ["^1"]}': "member 'dependencies.base' is an array, not a constraint text.",
            '"base"': "member 'dependencies' is a string, not an array or object.",
        }
        for dependencies, end in cases.items():
            with self.subTest(dependencies):
                self.fresh()
                self.registry.add("base", "1.0.0")
                self.registry.add("app2", "1.0.0", {"base": "^1"})
                release_answer(self.registry, "app2", "1.0.0", dependencies)
                self.new_project()
                manifest = self.read(self.project, "vesk.toml")
                self.fails(5, f"error[VSM008]: registry error\n  The registry {self.registry.url} sent an answer for release app2 "
                              f"1.0.0 that vsm cannot use: {end}\n  = help: The registry's answer does not have the "
                              "shape vsm reads.\n", "add", "app2")
                self.assertEqual(self.read(self.project, "vesk.toml"), manifest)
                self.assertFalse(os.path.exists(os.path.join(self.project, "vesk.lock")))

    def test_an_answer_that_is_not_json_and_a_constraint_that_does_not_read(self):
        self.new_project()
        path = "/api/v1/packages/app2/1.0.0"
        self.registry.answer[path] = (200, "application/json", b'{"name": "app2", "dependencies": [}')
        self.fails(5, f"error[VSM008]: registry error\n  The registry {self.registry.url} could not be used: an "
                      f"answer that is not JSON: expected a value at byte 35 (GET {path})\n"
                      "  = help: Check VSM_REGISTRY and the network; 'vsm install --offline' installs from vesk.lock "
                      "and the package cache.\n", "add", "app2")
        release_answer(self.registry, "app2", "1.0.0", '[{"name": "base", "req": "^^1"}]')
        self.fails(5, "error[VSM003]: invalid version or constraint\n  The registry gives release app2 1.0.0 the "
                      "dependency 'base' with the constraint '^^1', which is not a version constraint.\n"
                      "  = help: The release's record at the registry needs mending; nothing was installed.\n",
                   "add", "app2")
        self.assertFalse(os.path.exists(os.path.join(self.project, "vesk.lock")))

    def test_info_and_search_decode_escapes(self):
        self.new_project()
        self.registry.add("cafe", "1.0.0", description='caf\u00e9 "quoted" \\ back')
        out = self.ok("info", "cafe")
        self.assertIn('caf\u00e9 "quoted" \\ back', out)
        out = self.ok("search", "cafe")
        self.assertIn('caf\u00e9 "quoted" \\ back', out)
        # A wrapped search answer with nested members reads too.
        self.registry.answer["/api/v1/packages?q=caf"] = (200, "application/json", json.dumps(
            {"total": 1, "packages": [{"name": "cafe", "latest": "1.0.0", "tags": [["a"]],
                                       "description": "d\u00e9j\u00e0 {vu}"}]}, ensure_ascii=True).encode())
        self.assertIn("d\u00e9j\u00e0 {vu}", self.ok("search", "caf"))

    def test_checksums_compare_without_case_and_print_their_prefix_once(self):
        digest = self.registry.packages["base"]["releases"]["1.0.0"].checksum
        wrong = hashlib.sha256(b"other bytes").hexdigest()
        cases = {
            # checksum as the registry writes it: the wrong digest it names, or None when it is right
            "SHA256:" + digest.upper(): None,
            "sha256:" + digest.upper(): None,
            digest.upper(): None,
            "Sha256:" + digest[:10].upper() + digest[10:]: None,
            "SHA256:" + wrong.upper(): wrong,
            wrong.upper(): wrong,
        }
        for checksum, named in cases.items():
            with self.subTest(checksum=checksum):
                self.fresh()
                self.registry.add("base", "1.0.0")
                self.registry.answer["/api/v1/packages/base/1.0.0"] = (200, "application/json", json.dumps(
                    {"name": "base", "version": "1.0.0", "dependencies": [], "checksum": checksum}).encode())
                self.new_project()
                result = self.vsm("add", "base")
                if named is None:
                    self.assertEqual(result.returncode, 0, result.stderr)
                    self.assertIn(f'checksum = "sha256:{digest}"\n'.encode(), self.read(self.project, "vesk.lock"))
                    continue
                self.assertEqual((result.returncode, result.stderr.decode()), (
                    7, "error[VSM007]: checksum verification failed\n  Checksum verification failed for package "
                       f"'base 1.0.0'.\nExpected: sha256:{wrong}\nActual:   sha256:{digest}\n  = help: The "
                       "downloaded package may be corrupted or compromised.\n"))

    def test_pre_release_numbers_past_64_bits_are_ordered(self):
        for version in ("1.0.0-1", "1.0.0-99999999999999999999999", "1.0.0-18446744073709551616",
                        "1.0.0-18446744073709551615"):
            self.registry.add("pre", version)
        self.new_project()
        self.assertEqual(self.ok("add", "pre"),
                         info("Adding", "pre v^1.0.0-99999999999999999999999 to dependencies") +
                         info("Downloading", "pre v1.0.0-99999999999999999999999") +
                         info("Finished", "installation of dependencies"))
        self.ok("install")
        self.ok("update")
        self.assertIn(b'version = "1.0.0-99999999999999999999999"', self.read(self.project, "vesk.lock"))
        self.ok("remove", "pre")
        self.ok("add", "pre@>=1.0.0-18446744073709551616 <1.0.0-99999999999999999999999")
        self.assertIn(b'version = "1.0.0-18446744073709551616"', self.read(self.project, "vesk.lock"))

    def test_install_keeps_the_dependencies_the_lock_records(self):
        self.registry.add("z", "1.0.0")
        self.new_project()
        self.ok("add", "util")
        lock = self.read(self.project, "vesk.lock")
        util = self.registry.packages["util"]["releases"]["1.2.0"]
        warning = ("warning: The registry now gives util 1.2.0 other dependencies than vesk.lock records ({}); vsm "
                   "installs what vesk.lock records. Run 'vsm update' to take the registry's.\n")
        cases = {
            # util 1.2.0's dependencies now (same archive, same checksum): what the warning says
            "z added": ({"log": "^0.3", "z": "^1"}, "it adds z"),
            "log dropped, z added": ({"z": "^1"}, "it no longer lists log; adds z"),
        }
        for what, (dependencies, difference) in cases.items():
            with self.subTest(what):
                util.dependencies = dependencies
                shutil.rmtree(os.path.join(self.project, "packages"))
                before = len(self.registry.requests)
                result = self.vsm("install")
                self.assertEqual((result.returncode, result.stderr.decode()), (0, warning.format(difference)))
                self.assertNotIn("z", result.stdout.decode())
                self.assertEqual(self.read(self.project, "vesk.lock"), lock)
                self.assertEqual(sorted(os.listdir(os.path.join(self.project, "packages"))), ["log", "util"])
                self.assertFalse([p for p in self.registry.paths()[before:] if "/z" in p])
                self.assertEqual(self.vsm("tree").stdout.decode(), "app\n└── util 1.2.0\n    └── log 0.3.1\n")
        # update takes the registry's list.
        self.ok("update")
        self.assertIn(b'name = "z"', self.read(self.project, "vesk.lock"))
        self.assertNotIn(b'name = "log"', self.read(self.project, "vesk.lock"))

    def test_install_never_changes_a_locked_version(self):
        self.new_project()
        self.ok("add", "util")
        lock = self.read(self.project, "vesk.lock")
        # The registry withdraws the locked log 0.3.1 and offers 0.3.2 instead.
        del self.registry.packages["log"]["releases"]["0.3.1"]
        self.registry.add("log", "0.3.2")
        self.fails(4, "error[VSM004]: dependency not found\n  vesk.lock pins log 0.3.1, which the registry no longer "
                      "has; 'vsm install' never changes a locked version.\n  = help: Run 'vsm update' to move off "
                      "log 0.3.1 to a release the registry has.\n", "install")
        self.assertEqual(self.read(self.project, "vesk.lock"), lock)
        self.ok("update")
        self.assertIn(b'version = "0.3.2"', self.read(self.project, "vesk.lock"))


class ManifestAsTheUserWroteIt(RegistryTest):
    def write_manifest(self, data):
        with open(os.path.join(self.project, "vesk.toml"), "wb") as f:
            f.write(data)

    def test_add_and_remove_edit_every_layout_in_place(self):
        inline = ('# d4, written by hand\npackage = { name = "d4", version = "0.1.0" }\n'
                  'dependencies = { log = "^0.3" }  # what it needs\n')
        bom = b"\xef\xbb\xbf"
        cases = {
            # what: (manifest as written, after `add util@^1.0`)
            "inline tables": (inline.encode(), inline.replace('log = "^0.3" }', 'log = "^0.3", util = "^1.0" }').encode()),
            "CR LF line ends": (inline.replace("\n", "\r\n").encode(),
                                inline.replace('log = "^0.3" }', 'log = "^0.3", util = "^1.0" }')
                                .replace("\n", "\r\n").encode()),
            "a byte-order mark and a table added": (
                bom + b'[package]\r\nname = "d4"\r\n',
                bom + b'[package]\r\nname = "d4"\r\n\r\n[dependencies]\r\nutil = "^1.0"\r\n'),
        }
        for what, (written, added) in cases.items():
            with self.subTest(what):
                self.fresh()
                self.new_project()
                self.write_manifest(written)
                self.ok("add", "util@^1.0")
                self.assertEqual(self.read(self.project, "vesk.toml"), added)
                self.ok("remove", "util")
                self.assertEqual(self.read(self.project, "vesk.toml"), written)

    def test_the_table_add_made_goes_with_its_last_entry(self):
        self.new_project()
        fresh = self.read(self.project, "vesk.toml")
        for table, options in (("dependencies", ()), ("dev-dependencies", ("--dev",))):
            with self.subTest(table):
                self.ok("add", "log", *options)
                self.assertIn(f"[{table}]\nlog = ".encode(), self.read(self.project, "vesk.toml"))
                self.ok("remove", "log")
                self.assertEqual(self.read(self.project, "vesk.toml"), fresh)

    def test_a_boolean_in_another_spelling_is_named(self):
        self.new_project()
        for word in ("True", "yes", "TRUE"):
            with self.subTest(word):
                self.write_manifest(f'[package]\nname = "app"\nflag = {word}\n'.encode())
                self.fails(1, "error[VSM001]: manifest parse error\n  Failed to read vesk.toml: Line 3, column 8: "
                              f"'{word}' is not a TOML value; Booleans are written true and false (for the key "
                              "'flag')\n", "install")


class ManifestAndLockStayAPair(RegistryTest):
    def test_a_manifest_that_cannot_be_written_puts_the_lock_back(self):
        # A manifest larger than the file size limit fails to write after the
        # small lockfile was written; nothing else vsm writes comes near it.
        limit = 16384

        def limited():
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
            resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))

        big_comment = "# " + "x" * (2 * limit) + "\n"
        for had_lock in (True, False):
            with self.subTest(had_lock=had_lock):
                self.fresh()
                self.new_project()
                if had_lock:
                    self.ok("add", "log")
                manifest = self.read(self.project, "vesk.toml") + big_comment.encode()
                with open(os.path.join(self.project, "vesk.toml"), "wb") as f:
                    f.write(manifest)
                lock = self.read(self.project, "vesk.lock") if had_lock else None
                self.fails(1, "error[VSM001]: manifest parse error\n  Failed to write vesk.toml: cannot write "
                              "vesk.toml: File too large\n", "add", "util", preexec=limited)
                self.assertEqual(self.read(self.project, "vesk.toml"), manifest)
                if had_lock:
                    self.assertEqual(self.read(self.project, "vesk.lock"), lock)
                else:
                    self.assertFalse(os.path.exists(os.path.join(self.project, "vesk.lock")))
                self.assertEqual([f for f in os.listdir(self.project) if ".tmp" in f], [])


class SettingsAndMessages(RegistryTest):
    def test_settings_that_do_not_read_are_refused_by_name(self):
        self.new_project()
        cases = [
            ("VSM_MAX_DOWNLOAD_BYTES", "abc", "a whole number of bytes above 0",
             "the most bytes a download may bring (at most 4294967295)"),
            ("VSM_MAX_DOWNLOAD_BYTES", "0", "a whole number of bytes above 0",
             "the most bytes a download may bring (at most 4294967295)"),
            ("VSM_MAX_DOWNLOAD_BYTES", "99999999999999999999", "a whole number of bytes above 0",
             "the most bytes a download may bring (at most 4294967295)"),
            ("VSM_NETWORK_TIMEOUT", "-1", "a whole number of seconds from 1 to 86400",
             "the seconds a connection may stall (30 when unset)"),
            ("VSM_NETWORK_TIMEOUT", "0", "a whole number of seconds from 1 to 86400",
             "the seconds a connection may stall (30 when unset)"),
            ("VSM_NETWORK_TIMEOUT", "86401", "a whole number of seconds from 1 to 86400",
             "the seconds a connection may stall (30 when unset)"),
            ("VSM_NETWORK_TIMEOUT", "5s", "a whole number of seconds from 1 to 86400",
             "the seconds a connection may stall (30 when unset)"),
        ]
        for name, value, what, help in cases:
            with self.subTest(name=name, value=value):
                self.registry.requests.clear()
                self.fails(2, f"error[VSM015]: usage error\n  {name} is '{value}', which is not {what}.\n"
                              f"  = help: Set {name} to {help}, or unset it.\n",
                           "add", "log", env=dict(self.env, **{name: value}))
                self.assertEqual(self.registry.requests, [])
        # The edges themselves read.
        for name, value in (("VSM_NETWORK_TIMEOUT", "1"), ("VSM_NETWORK_TIMEOUT", "86400"),
                            ("VSM_MAX_DOWNLOAD_BYTES", "1000000"), ("VSM_NETWORK_TIMEOUT", "")):
            with self.subTest(name=name, value=value):
                self.ok("info", "log", env=dict(self.env, **{name: value}))

    def test_json_is_honoured_or_refused(self):
        self.new_project()
        for command in (["search", "log"], ["cache", "list"], ["cache"], ["whoami"]):
            with self.subTest(command=command):
                shown = " ".join(command[:1] if command[0] != "cache" else ["cache", "list"])
                self.fails(2, f"error[VSM015]: usage error\n  'vsm {shown}' has no JSON output; --json is "
                              "refused.\n  = help: Leave out --json; 'vsm list', 'vsm tree' and 'vsm info' write "
                              "JSON.\n", *command, "--json")
        self.assertEqual(json.loads(self.ok("info", "log", "--json"))["name"], "log")

    def test_offline_without_a_lock_names_what_offline_forbids(self):
        self.new_project()
        self.ok("add", "util")
        os.remove(os.path.join(self.project, "vesk.lock"))
        shutil.rmtree(os.path.join(self.home, "cache", "packages", "log"))
        before = len(self.registry.requests)
        result = self.vsm("install", "--offline")
        self.assertEqual(result.returncode, 5, result.stderr)
        self.assertEqual(result.stderr.decode(), "error[VSM008]: registry error\n  No release of 'util' is recorded "
                         "in vesk.lock, so none in the package cache can be chosen, and offline mode (--offline or "
                         "VSM_OFFLINE) forbids asking the registry.\n  = help: Run 'vsm install' once with network "
                         "access; later offline installs take the releases vesk.lock records from the package "
                         "cache.\n")
        self.assertEqual(len(self.registry.requests), before)

    def test_an_endless_answer_is_named_as_passing_its_limit(self):
        self.new_project()
        path = "/api/v1/packages/log"
        self.registry.stream[path] = 200 << 20
        self.fails(5, f"error[VSM008]: registry error\n  The registry {self.registry.url} could not be used: the "
                      f"answer passed its size limit of 64 MiB (GET {path})\n  = help: Check VSM_REGISTRY and the "
                      "network; 'vsm install --offline' installs from vesk.lock and the package cache.\n",
                   "info", "log")
        self.assertLess(self.registry.sent[path], 200 << 20)

    def test_a_release_republished_with_other_bytes_is_named_not_cleaned_away(self):
        self.new_project()
        self.ok("add", "log")
        old = self.registry.packages["log"]["releases"]["0.3.1"]
        other = os.path.join(self.root, "other")
        os.mkdir(other)
        self.project = other
        self.ok("init")
        new = self.registry.add("log", "0.3.1", files={"vesk.toml": "", "src/main.vesk": "// other bytes\n"})
        archive = self.cached("log", "0.3.1")
        self.fails(7, f"error[VSM007]: checksum verification failed\n  The registry gives package 'log 0.3.1' the "
                      f"checksum sha256:{new.checksum}, but the archive of that release in the package cache has "
                      f"sha256:{old.checksum}.\nArchive:  {archive}\n  = help: The registry now serves other bytes "
                      "under a version it published before, or the cached archive was changed; vsm installs "
                      "neither. Ask the registry's maintainers why release log 0.3.1 changed.\n", "add", "log")
        self.assertNotIn(b"cache clean", self.vsm("add", "log").stderr)
        self.assertFalse(os.path.exists(os.path.join(other, "packages", "log")))

    def test_project_folders_in_the_way_and_names(self):
        self.new_project()
        self.fails(1, "error[VSM014]: file system error\n  Directory 'app' already exists.\n", "new", "app",
                   cwd=self.root)
        with open(os.path.join(self.project, "packages"), "w") as f:
            f.write("not a folder")
        self.fails(1, "error[VSM014]: file system error\n  'packages' in the project is not a folder; vsm installs "
                      "packages into the folder 'packages'.\n  = help: Move or rename the file 'packages', then "
                      "run the command again.\n", "add", "log")
        os.remove(os.path.join(self.project, "packages"))
        # One rule for names, wherever a user types one, checked before any request.
        for name, reason in (("123", "package name must start with an ASCII letter"),
                             ("1abc", "package name must start with an ASCII letter"),
                             ("..", "package name must start with an ASCII letter"),
                             ("Log", "package name should be lowercase"),
                             ("core", "package name 'core' is a reserved identifier")):
            with self.subTest(name=name):
                self.registry.requests.clear()
                self.fails(6, f"error[VSM002]: invalid package name\n  Invalid package name '{name}': {reason}\n",
                           "new", name, cwd=self.root)
                for command in ("add", "info"):
                    self.fails(1, f"error[VSM002]: invalid package name\n  '{name}' is not a valid package name: "
                                  f"{reason}.\n", command, name)
                self.assertEqual(self.registry.requests, [])


class OfflineMeansNoRequest(RegistryTest):
    FORBIDS = "error[VSM008]: registry error\n  Offline mode (--offline or VSM_OFFLINE) forbids {}; nothing was " \
              "sent.\n  = help: Run the command again without --offline and with VSM_OFFLINE unset.\n"

    def test_every_command_sends_nothing_offline_either_way_it_is_asked_for(self):
        self.new_project()
        self.ok("add", "util")
        self.registry.users["ann"] = ("pw", "tok-ann-1234", "ann@example.org")
        tree, tree_json = self.ok("tree"), self.ok("tree", "--json")
        template = os.path.join(self.root, "template")
        shutil.copytree(self.project, template)
        not_recorded = ("error[VSM008]: registry error\n  No release of 'zzz' is recorded in vesk.lock, so none in "
                        "the package cache can be chosen, and offline mode (--offline or VSM_OFFLINE) forbids asking "
                        "the registry.\n  = help: Run 'vsm install' once with network access; later offline installs "
                        "take the releases vesk.lock records from the package cache.\n")
        # command: what offline forbids (None: the command needs no registry and runs)
        cases = [
            (["init"], None), (["new", "other"], None), (["add", "log"], None), (["add", "zzz"], not_recorded),
            (["remove", "util"], None), (["install"], None),
            (["update"], self.FORBIDS.format("asking the registry for newer releases")),
            (["list"], None), (["tree"], None), (["tree", "--json"], None),
            (["build"], None), (["run"], None), (["clean"], None), (["check"], None), (["test"], None),
            (["package"], None), (["publish", "--dry-run"], None),
            (["publish"], self.FORBIDS.format("publishing to the registry")),
            (["publish", "--token", "tok-ann-1234"], self.FORBIDS.format("publishing to the registry")),
            (["login", "--username", "ann", "--password", "pw"],
             self.FORBIDS.format("logging in to the registry (a token given with --token is saved without a "
                                 "request)")),
            (["login", "--token", "tok-ann-1234"], None), (["whoami"], None), (["logout"], None),
            (["search", "util"], self.FORBIDS.format("searching the registry")),
            (["info", "util"], self.FORBIDS.format("asking the registry about 'util'")),
            (["cache", "list"], None),
        ]
        for how in ("--offline", "VSM_OFFLINE=1"):
            env = dict(self.env, VSM_OFFLINE="1") if how != "--offline" else self.env
            extra = ["--offline"] if how == "--offline" else []
            for command, forbidden in cases:
                with self.subTest(how=how, command=command):
                    shutil.rmtree(self.project)
                    shutil.copytree(template, self.project)
                    self.registry.requests.clear()
                    result = self.vsm(*command, *extra, env=env, timeout=60)
                    self.assertEqual(self.registry.paths(), [])
                    if forbidden:
                        self.assertEqual((result.returncode, result.stderr.decode()), (5, forbidden))
                    else:
                        self.assertNotEqual(result.returncode, 5, result.stderr)
                        self.assertNotIn(b"offline", result.stderr.lower())
                    if command[0] == "tree":
                        self.assertEqual(result.stdout.decode(), tree_json if "--json" in command else tree)
                    if command[0] in ("add", "install", "remove") and not forbidden:
                        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(self.registry.published, [])



if __name__ == "__main__":
    # The registry suite's runner reads --vsm and runs the tests of this file.
    test_registry.main()
