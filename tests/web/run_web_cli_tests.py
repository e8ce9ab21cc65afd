#!/usr/bin/env python3
"""Golden tests of `vesk web` project commands: messages, streams, exit statuses and the exact
files written, with `node --check` on every generated app.js.

    run_web_cli_tests.py --vesk PATH/TO/vesk [unittest arguments]
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import tomllib
import unittest

VESK = None
HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURES = os.path.join(HERE, "fixtures")

CREATED = (
    "✓ Vesk Web project '{name}' created successfully!\n\n"
    "Architecture:\n"
    "  Vesk Web -> HTML, CSS & Vanilla JS (Zero npm dependencies)\n\n"
    "Next steps:\n"
    "  cd {name}\n"
    "  vesk web dev\n"
    "  vesk web build\n"
)

BUILT = (
    "✓ Vesk Web compiled to pure HTML, CSS & Vanilla JS successfully!\n"
    "  {dir}/dist/index.html\n"
    "  {dir}/dist/style.css\n"
    "  {dir}/dist/app.js\n"
    "Zero external npm dependencies required. Deployable to any static host.\n"
)

PAGE = (
    "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n  <meta charset=\"UTF-8\">\n"
    "  <meta name=\"viewport\" content=\"width=device-width, initial-scale=1.0\">\n"
    "  <title>Vesk Web Application</title>\n  <link rel=\"stylesheet\" href=\"style.css\">\n</head>\n<body>\n"
    "  <div id=\"root\"></div>\n  <script defer src=\"app.js\"></script>\n</body>\n</html>\n"
)


# The names the compiled code relies on that a program can write: these only as component
# names, the others wherever the compiled code binds a name.
COMPONENT_ONLY_NAMES = ["VeskRouterApp", "browser", "API", "e"]
BOUND_NAMES = ["vesk", "window", "_args", "_props", "_idx", "undefined", "__proto__", "const", "debugger", "delete",
               "enum", "export", "extends", "implements", "import", "in", "instanceof", "interface", "package",
               "private", "protected", "public", "static", "super", "this", "typeof", "var", "with", "yield",
               "arguments", "eval"]


def tree(root):
    """Every entry below root, folders with a trailing slash, sorted."""
    found = []
    for folder, dirs, files in os.walk(root):
        rel = os.path.relpath(folder, root)
        for d in dirs:
            found.append(os.path.normpath(os.path.join(rel, d)) + "/")
        for f in files:
            found.append(os.path.normpath(os.path.join(rel, f)))
    return sorted(found)


class WebCliTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="vesk-web-")

    def tearDown(self):
        shutil.rmtree(self.folder, ignore_errors=True)

    def path(self, *parts):
        return os.path.join(self.folder, *parts)

    def write(self, name, text):
        full = self.path(name)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "wb") as f:
            f.write(text.encode())
        return full

    def read(self, name):
        with open(self.path(name), "rb") as f:
            return f.read().decode()

    def vesk(self, *args, cwd=None):
        r = subprocess.run([VESK, *args], cwd=cwd or self.folder, capture_output=True)
        return r.returncode, r.stdout.decode(), r.stderr.decode()

    def assertRun(self, args, code, out, err="", cwd=None):
        self.assertEqual(self.vesk(*args, cwd=cwd), (code, out, err), args)

    def assertValidScript(self, path):
        r = subprocess.run(["node", "--check", path], capture_output=True)
        self.assertEqual(r.returncode, 0, r.stderr.decode())

    def create(self, name="demo"):
        self.assertRun(["web", "create", name], 0, CREATED.format(name=name))
        return self.path(name)

    # --- create -------------------------------------------------------------------------------

    def test_create_writes_exactly_the_scaffold(self):
        project = self.create()
        self.assertEqual(tree(project), ["public/", "src/", "src/App.vesk", "src/components/", "src/styles/",
                                         "src/styles/global.vesk", "vesk.toml"])
        self.assertEqual(self.read("demo/vesk.toml"),
                         "[project]\nname = \"demo\"\nversion = \"1.0.0\"\n\n[web]\nentry = \"src/App.vesk\"\n"
                         "title = \"demo\"\nport = 3000\n")
        app, style = self.read("demo/src/App.vesk"), self.read("demo/src/styles/global.vesk")
        self.assertEqual((len(app.encode()), app.count("\n")), (1377, 62))
        self.assertEqual((len(style.encode()), style.count("\n")), (299, 15))
        self.assertTrue(app.startswith("Use Web\n\ncomponent App:\n    state count: Int = 0\n"))
        self.assertTrue(app.endswith("        hover:\n            background: \"#334155\"\n"))
        self.assertTrue(style.endswith("    *:\n        boxSizing: \"border-box\"\n"))

    def test_create_refusals(self):
        self.create()
        self.assertRun(["web", "create", "demo"], 1, "", "Error: directory 'demo' already exists.\n")
        self.write("plain", "x")
        self.assertRun(["web", "create", "plain"], 1, "", "Error: directory 'plain' already exists.\n")
        os.symlink("nowhere", self.path("dangling"))
        self.assertRun(["web", "create", "dangling"], 1, "", "Error: directory 'dangling' already exists.\n")
        before = tree(self.folder)
        self.assertRun(["web", "create", ""], 1, "", "Error: project name must not be empty.\n")
        self.assertRun(["web", "create"], 1, "", "Error: missing project name. Usage: vesk web create <name>\n")
        self.assertEqual(tree(self.folder), before)

    def test_create_failure_is_reported(self):
        self.write("file", "x")
        code, out, err = self.vesk("web", "create", "file/sub")
        self.assertEqual((code, out), (1, ""))
        self.assertTrue(err.startswith("Error: could not create 'file/sub"), err)

    def test_create_nested_and_odd_names(self):
        self.create("apps/demo")
        self.assertTrue(os.path.isdir(self.path("apps/demo/src/components")))
        name = 'we"ird\\na\tme'
        self.create(name)
        with open(self.path(name, "vesk.toml"), "rb") as f:
            manifest = tomllib.load(f)
        self.assertEqual((manifest["project"]["name"], manifest["web"]["title"]), (name, name))

    # --- build, check, clean ------------------------------------------------------------------

    def test_scaffold_builds_checks_and_cleans(self):
        project = self.create()
        self.assertRun(["web", "build"], 0, BUILT.format(dir="."), cwd=project)
        self.assertEqual(tree(self.path("demo/dist")), ["app.js", "index.html", "style.css"])
        self.assertEqual(self.read("demo/dist/index.html"), PAGE)
        css = self.read("demo/dist/style.css")
        self.assertTrue(css.startswith("/* Style: Global */\nbody {\n  margin: 0;\n"), css)
        self.assertIn("/* Style: App */\n.app {\n  max-width: 600px;\n", css)
        self.assertIn("button:hover {\n  background: #1d4ed8;\n}\n\n", css)
        js = self.read("demo/dist/app.js")
        self.assertTrue(js.startswith("/*\n * Vesk Web Micro-Reactive Runtime\n"))
        self.assertIn("onClick: (e) => { state.count++; }", js)
        self.assertIn("onClick: (e) => { state.count = 0; }", js)
        self.assertIn("() => \"Current Count: \" + (state.count)", js)
        self.assertTrue(js.endswith("vesk.mount(\"#root\", App);\n})();\n"))
        self.assertValidScript(self.path("demo/dist/app.js"))

        before = tree(project)
        self.assertRun(["web", "check", "demo"], 0, "✓ Static check passed: 0 errors in Vesk Web project 'demo'\n")
        self.assertEqual(tree(project), before)

        self.assertRun(["web", "clean", "demo"], 0, "✓ Cleaned dist directory for 'demo'\n")
        self.assertFalse(os.path.exists(self.path("demo/dist")))
        self.assertRun(["web", "clean", "demo"], 0, "Directory dist does not exist. Nothing to clean.\n")
        self.assertRun(["web", "build", "demo"], 0, BUILT.format(dir="demo"))

    def test_build_copies_public_files_and_keeps_earlier_output(self):
        project = self.create()
        self.write("demo/public/robots.txt", "all")
        self.write("demo/public/index.html", "replaced by the build")
        self.write("demo/public/img/logo.svg", "<svg/>")
        self.write("demo/dist/stale.txt", "kept")
        self.assertRun(["web", "build"], 0, BUILT.format(dir="."), cwd=project)
        self.assertEqual(tree(self.path("demo/dist")), ["app.js", "index.html", "robots.txt", "stale.txt", "style.css"])
        self.assertEqual(self.read("demo/dist/index.html"), PAGE)

    def test_no_sources(self):
        for folder, shown in ((".", "."), ("missing", "missing")):
            code, out, err = self.vesk("web", "build", folder)
            self.assertEqual((code, err), (1, ""))
            self.assertTrue(out.startswith("error[VW0001]: No Vesk source files found in " + shown + "\n"), out)
        self.write("src/App.VESK", "")
        self.write("src/.vesk", "")
        code, out, _ = self.vesk("web", "check")
        self.assertEqual(code, 1)
        self.assertIn("VW0001", out)
        self.assertFalse(os.path.exists(self.path("dist")))

    def test_empty_source_counts_and_lone_app_file(self):
        self.write("App.vesk", "")
        self.assertRun(["web", "check"], 0, "✓ Static check passed: 0 errors in Vesk Web project '.'\n")

    def locations(self, out):
        """(code, file:line:column) of every diagnostic printed."""
        codes = re.findall(r"^error\[(\w+)\]", out, re.M)
        places = re.findall(r"^  --> (\S+)$", out, re.M)
        self.assertEqual(len(codes), len(places), out)
        return list(zip(codes, places))

    def test_errors_point_at_their_own_file_and_line(self):
        styles = "".join("// style line %d\n" % i for i in range(1, 11))
        card = "component Card:\n    p:\n        \"card\" extra\n"
        app = "component App:\n    Card\n"
        for name, files, expected in [
            ("after a style file", {"src/styles/s.vesk": styles, "src/App.vesk": "component App(:\n"},
             ("./src/App.vesk", 1)),
            ("in a component file", {"src/styles/s.vesk": styles, "src/components/Card.vesk": card,
                                     "src/App.vesk": app}, ("./src/components/Card.vesk", 3)),
            ("a quote left open at the end of a file", {"src/components/Card.vesk": "component Card:\n    \"card\n",
                                                         "src/App.vesk": app}, ("./src/components/Card.vesk", 2)),
        ]:
            with self.subTest(name):
                shutil.rmtree(self.path("src"), ignore_errors=True)
                for file, text in files.items():
                    self.write(file, text)
                code, out, err = self.vesk("web", "build")
                self.assertEqual((code, err), (1, ""), out)
                places = [place.split(":") for _, place in self.locations(out)]
                self.assertEqual((places[0][0], int(places[0][1])), expected, out)
                self.assertEqual({place[0] for place in places}, {expected[0]}, out)
                self.assertFalse(os.path.exists(self.path("dist")))

    def test_missing_closing_quote_is_reported_on_its_line(self):
        project = self.create()
        with open(os.path.join(project, "src", "App.vesk")) as f:
            lines = f.read().split("\n")
        self.assertEqual(lines[12], '                "Increment"')
        lines[12] = '                "Increment'
        self.write("demo/src/App.vesk", "\n".join(lines))
        code, out, _ = self.vesk("web", "check", "demo")
        self.assertEqual(code, 1)
        self.assertEqual(self.locations(out), [("E0003", "demo/src/App.vesk:13:17")], out)
        self.assertIn("13 |                 \"Increment\n", out)
        # A fault of its own further on is still reported where it is.
        lines[3] = "    state count: Int = = 0"
        self.write("demo/src/App.vesk", "\n".join(lines))
        code, out, _ = self.vesk("web", "check", "demo")
        self.assertEqual(code, 1)
        found = self.locations(out)
        self.assertEqual(found[0], ("E0003", "demo/src/App.vesk:13:17"), out)
        self.assertEqual({place.split(":")[1] for _, place in found}, {"13", "4"}, out)

    def test_gathering_without_an_entry_walks_src(self):
        self.write("src/components/Card.vesk", "component Card:\n    \"card\"\n")
        self.write("src/pages/Home.vesk", "component Home:\n    \"home\"\n")
        self.assertRun(["web", "build"], 0, BUILT.format(dir="."))
        js = self.read("dist/app.js")
        self.assertEqual(js.count("function Card("), 2)  # gathered once from components, once by the walk
        self.assertIn("function Home(", js)

    def test_entry_present_ignores_other_folders(self):
        self.write("src/App.vesk", "component App:\n    \"app\"\n")
        self.write("src/pages/Home.vesk", "component Home:\n    \"home\"\n")
        self.assertRun(["web", "build"], 0, BUILT.format(dir="."))
        self.assertNotIn("function Home(", self.read("dist/app.js"))

    def test_write_failures_are_errors(self):
        self.write("src/App.vesk", "component App:\n    \"app\"\n")
        os.makedirs(self.path("dist/app.js"))
        code, out, err = self.vesk("web", "build")
        self.assertEqual((code, out), (1, ""))
        self.assertTrue(err.startswith("Error: could not write './dist/app.js': "), err)
        shutil.rmtree(self.path("dist"))
        self.write("dist", "a file")
        code, out, err = self.vesk("web", "build")
        self.assertEqual((code, out), (1, ""))
        self.assertTrue(err.startswith("Error: could not create './dist'"), err)

    def test_build_replaces_links_in_dist_instead_of_writing_through_them(self):
        # A cloned project may carry dist/app.js (or a public file's name) as a link to a file
        # elsewhere: the build replaces the link, and the file it pointed at keeps its bytes.
        self.write("src/App.vesk", "component App:\n    \"app\"\n")
        self.write("public/notes.txt", "public notes")
        outside = {name: self.write("outside/" + name, "keep " + name) for name in ("app.js", "notes.txt", "dir.css")}
        os.makedirs(self.path("dist"))
        os.symlink(outside["app.js"], self.path("dist/app.js"))
        os.symlink(outside["notes.txt"], self.path("dist/notes.txt"))
        os.symlink("../outside/dir.css", self.path("dist/style.css"))
        os.symlink(self.path("outside/missing.html"), self.path("dist/index.html"))  # dangling
        self.assertRun(["web", "build"], 0, BUILT.format(dir="."))
        for name in ("app.js", "notes.txt", "dir.css"):
            self.assertEqual(self.read("outside/" + name), "keep " + name)
        self.assertFalse(os.path.exists(self.path("outside/missing.html")))
        for name in ("app.js", "notes.txt", "style.css", "index.html"):
            self.assertFalse(os.path.islink(self.path("dist", name)), name)
        self.assertIn("function App(", self.read("dist/app.js"))
        self.assertEqual(self.read("dist/notes.txt"), "public notes")
        self.assertEqual(self.read("dist/index.html"), PAGE)
        self.assertEqual(sorted(os.listdir(self.path("dist"))), ["app.js", "index.html", "notes.txt", "style.css"])
        # A name at the system's limit of 255 bytes is copied too.
        long_name = "n" * 251 + ".txt"
        self.write("public/" + long_name, "long")
        self.assertRun(["web", "build"], 0, BUILT.format(dir="."))
        self.assertEqual(self.read("dist/" + long_name), "long")

    def test_unreadable_source_is_an_error(self):
        os.makedirs(self.path("src"))
        # Reading this link (another process's memory from address 0) fails even for root.
        os.symlink("/proc/self/mem", self.path("src/App.vesk"))
        code, out, err = self.vesk("web", "build")
        self.assertEqual((code, out), (1, ""))
        self.assertTrue(err.startswith("Error: could not read './src/App.vesk': "), err)
        self.assertFalse(os.path.exists(self.path("dist")))

    def test_clean_removes_a_plain_file_named_dist(self):
        self.write("dist", "x")
        self.assertRun(["web", "clean"], 0, "✓ Cleaned dist directory for '.'\n")

    def test_component_names_the_script_needs_are_refused(self):
        # Every reserved name a program can write (the others are keywords of Vesk too).
        for name in COMPONENT_ONLY_NAMES + BOUND_NAMES:
            with self.subTest(name):
                self.write("src/App.vesk", f"component App:\n    p:\n        \"a\"\n\ncomponent  {name}:\n    \"x\"\n")
                for command in ("check", "build"):
                    code, out, err = self.vesk("web", command)
                    self.assertEqual((code, err), (1, ""), out)
                    self.assertEqual(self.locations(out), [("VW0002", "./src/App.vesk:5:12")], out)
                    self.assertIn(f"component name '{name}' cannot be used", out)
                self.assertFalse(os.path.exists(self.path("dist")))

    def test_names_the_compiled_code_binds_are_refused_where_it_relies_on_them(self):
        # @ marks each name the compiled code binds: a component parameter, a state, local
        # variables and functions, function and lambda parameters, loop variables.
        template = (
            "component App(@N: string = \"p\"):\n"
            "    state @N = 0\n"
            "    let @N: int = 1\n"
            "    function @N(@N: int): int {\n"
            "        foreach @N: [1] {\n"
            "            println(N)\n"
            "        }\n"
            "        return N\n"
            "    }\n"
            "    effect:\n"
            "        let @N: int = 2\n"
            "    div:\n"
            "        button onClick={@N -> N}:\n"
            "            \"b\"\n"
            "        for: @N in [1, 2]:\n"
            "            p:\n"
            "                \"{N}\"\n"
            "        p title={[1].map(fn(@N: int): int { return N })}:\n"
            "            \"x\"\n")
        for name in BOUND_NAMES:
            with self.subTest(name):
                marked = re.sub(r"\bN\b", name, template)
                places = [f"./App.vesk:{number}:{column + 1}" for number, line in enumerate(marked.split("\n"), 1)
                          for column in [m.start() - index for index, m in enumerate(re.finditer("@", line))]]
                self.assertEqual(len(places), 10)
                self.write("App.vesk", marked.replace("@", ""))
                code, out, err = self.vesk("web", "check")
                self.assertEqual((code, err), (1, ""), out)
                self.assertEqual(self.locations(out), [("VW0002", place) for place in places], out)
                self.assertEqual(out.count(f"error[VW0002]: name '{name}' cannot be used: "), 10, out)
        # The runtime's helpers and the event parameter may be shadowed inside a component.
        for name in COMPONENT_ONLY_NAMES:
            with self.subTest(name):
                self.write("App.vesk", re.sub(r"\bN\b", name, template.replace("@", "")))
                self.assertRun(["web", "check"], 0, "✓ Static check passed: 0 errors in Vesk Web project '.'\n")

    def test_deep_nesting_builds(self):
        depth = 990
        lines = ["component App:"] + ["    " * (d + 1) + 'div class="level":' for d in range(depth)]
        lines.append("    " * (depth + 1) + '"deepest"')
        self.write("App.vesk", "\n".join(lines) + "\n")
        self.assertRun(["web", "build"], 0, BUILT.format(dir="."))
        js = self.read("dist/app.js")
        self.assertEqual(js.count('vesk.element("div", {\n'), depth)
        self.assertEqual(js.count('"class": "level"'), depth)
        self.assertIn(" " * (2 * depth) + '"deepest"\n', js)
        self.assertValidScript(self.path("dist/app.js"))

    # --- every form gives a script that parses ------------------------------------------------

    def test_fixture_projects_compile_to_valid_javascript(self):
        names = sorted(n for n in os.listdir(FIXTURES) if n.endswith(".vesk"))
        self.assertTrue(names)
        for name in names:
            with self.subTest(name):
                project = self.path(name[:-5])
                os.makedirs(project)
                shutil.copy(os.path.join(FIXTURES, name), os.path.join(project, "App.vesk"))
                code, out, err = self.vesk("web", "build", project)
                self.assertEqual((code, err), (0, ""), out)
                self.assertValidScript(os.path.join(project, "dist", "app.js"))


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--vesk", required=True)
    args, rest = parser.parse_known_args()
    VESK = os.path.abspath(args.vesk)
    unittest.main(argv=[sys.argv[0]] + rest)
