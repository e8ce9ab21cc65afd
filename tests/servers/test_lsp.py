#!/usr/bin/env python3
"""Framed-script tests of `vesk lsp`: the exact messages the server writes.

    test_lsp.py --vesk PATH/TO/vesk [unittest arguments]
"""
import json
import os
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from framing import Session, compact, frame, main_arguments, run_script  # noqa: E402

VESK = None


def request(id, method, params=None):
    message = {"jsonrpc": "2.0", "id": id, "method": method}
    if params is not None:
        message["params"] = params
    return message


def notify(method, params):
    return {"jsonrpc": "2.0", "method": method, "params": params}


def did_open(uri, text):
    return notify("textDocument/didOpen", {"textDocument": {"uri": uri, "languageId": "vesk", "version": 1, "text": text}})


def at(id, method, uri, line, character):
    return request(id, method, {"textDocument": {"uri": uri}, "position": {"line": line, "character": character}})


def pos(line, character):
    return {"line": line, "character": character}


def rng(l1, c1, l2, c2):
    return {"start": pos(l1, c1), "end": pos(l2, c2)}


def response(id, result):
    return compact({"jsonrpc": "2.0", "id": id, "result": result})


def published(uri, diagnostics):
    return compact({"jsonrpc": "2.0", "method": "textDocument/publishDiagnostics",
                    "params": {"uri": uri, "diagnostics": diagnostics}})


def diagnostic(range_, code, message):
    return {"range": range_, "severity": 1, "code": code, "source": "vesk", "message": message}


INITIALIZE_RESULT = {
    "capabilities": {
        "textDocumentSync": {"openClose": True, "change": 1, "save": {"includeText": True}},
        "completionProvider": {"triggerCharacters": ["."], "resolveProvider": False},
        "hoverProvider": True, "definitionProvider": True, "documentSymbolProvider": True,
        "documentFormattingProvider": True},
    "serverInfo": {"name": "Vesk Language Server", "version": "1.1.0"},
}

TYPE_ERROR = "let x: int = \"a\"\n"
TYPE_ERROR_DIAGNOSTIC = diagnostic(rng(0, 13, 0, 16), "E0012",
                                   "type mismatch: cannot assign value of type 'string' to variable 'x' of type 'int'")

POINT = ("class Point {\n    let x: int\n    let y: int\n    function len(): int { return 1 }\n}\n"
         "let p: Point = new Point()\nfunction add(a: int, b: int): int { return a + b }\n"
         "let total: int = add(1, 2)\n")


class LspTest(unittest.TestCase):
    def lsp(self, *messages, env=None):
        code, bodies, err = run_script(VESK, "lsp", list(messages), env=env)
        self.assertEqual(code, 0, err)
        self.assertEqual(err, "")
        return bodies

    # ---- framing and lifecycle ----

    def test_initialize_answers_the_capabilities_every_time(self):
        bodies = self.lsp(request(1, "initialize", {"capabilities": {}}), request("two", "initialize"))
        self.assertEqual(bodies, [response(1, INITIALIZE_RESULT), response("two", INITIALIZE_RESULT)])

    def test_null_result_for_unknown_methods_and_odd_ids(self):
        bodies = self.lsp(request(7, "textDocument/rename", {}), {"jsonrpc": "2.0", "id": None, "method": "x"},
                          {"id": 3}, {"id": 4, "method": 12})
        self.assertEqual(bodies, [response(7, None), response(None, None), response(3, None), response(4, None)])

    def test_exact_bytes_of_a_null_response(self):
        result = run_script(VESK, "lsp", [request(7, "nothing")])
        self.assertEqual(frame(result[1][0]), b'Content-Length: 38\r\n\r\n{"jsonrpc":"2.0","id":7,"result":null}')

    def test_shutdown_stops_reading(self):
        bodies = self.lsp(request(1, "shutdown"), notify("exit", {}), request(2, "initialize"))
        self.assertEqual(bodies, [response(1, None)])

    def test_exit_notification_ends_without_answer(self):
        self.assertEqual(self.lsp(notify("exit", None), request(2, "initialize")), [])

    def test_header_variants_and_dropped_bodies(self):
        ok = compact(request(1, "a"))
        raw = (b"Content-Type: application/vscode-jsonrpc; charset=utf-8\r\n"
               b"Content-Length: 999\r\nContent-Length: %d\r\n\r\n%s" % (len(ok), ok.encode())
               + b"Content-Length: 2\n\n[]"  # line feeds alone; an array is dropped
               + frame('{"id":2,"method":"b"} trailing')  # a complete object followed by text
               + b"Content-Length: +9xyz\r\n\r\n" + b'{"id":3}\n')
        self.assertEqual(self.lsp(raw), [response(1, None), response(2, None), response(3, None)])

    def test_non_ascii_lengths_count_bytes(self):
        bodies = self.lsp(request("é€", "none"))
        self.assertEqual(bodies, [response("é€", None)])

    def test_unusable_lengths_stop_the_server_cleanly(self):
        # Overflowing, negative, digitless, lower-case, oversized (beyond the 256 MiB cap) and
        # absent lengths, a stray blank line, and a body cut short: each ends the server with
        # status 0 after answering what came before, and nothing is allocated for the claim.
        first = frame(request(1, "x"))
        for tail in (b"Content-Length: 99999999999999999999999\r\n\r\n{}",
                     b"Content-Length: 18446744073709551616\r\n\r\n{}",
                     b"Content-Length: -5\r\n\r\n{}",
                     b"Content-Length: abc\r\n\r\n{}",
                     b"content-length: 2\r\n\r\n{}",
                     b"Content-Length:2\r\n\r\n{}",
                     b"Content-Length: 268435457\r\n\r\n{}",
                     b"Content-Length: 0\r\n\r\n",
                     b"\r\n" + frame(request(9, "x")),
                     b"Content-Length: 50\r\n\r\n{\"id\":1}",
                     b"Content-Length: 5\r\n",
                     b"X-Other: " + b"y" * 100000 + b"\r\n\r\n{}"):
            with self.subTest(tail=tail[:40]):
                self.assertEqual(self.lsp(first + tail), [response(1, None)])

    # ---- documents and diagnostics ----

    def test_type_error_is_published_with_its_range(self):
        uri = "file:///tmp/vesk-lsp-type.vesk"
        bodies = self.lsp(did_open(uri, TYPE_ERROR))
        self.assertEqual(bodies, [published(uri, [TYPE_ERROR_DIAGNOSTIC])])

    def test_syntax_errors_hide_type_errors(self):
        uri = "untitled:Untitled-1"
        bodies = self.lsp(did_open(uri, "let x: int = \"a\"\nlet = 5\n"))
        diagnostics = json.loads(bodies[0])["params"]["diagnostics"]
        self.assertTrue(diagnostics)
        self.assertNotIn("E0012", [d["code"] for d in diagnostics])
        self.assertEqual(diagnostics[0]["range"]["start"]["line"], 1)

    def test_document_notifications(self):
        uri = "file:///tmp/vesk-lsp-docs.vesk"
        change = lambda changes: notify("textDocument/didChange", {"textDocument": {"uri": uri, "version": 2},
                                                                   "contentChanges": changes})
        bodies = self.lsp(
            did_open(uri, "let a: int = 1\n"),
            change([{"text": TYPE_ERROR}, {"range": rng(0, 0, 0, 1), "text": "let b: int = 2\n"}]),
            change([]),  # ignored: nothing published
            notify("textDocument/didSave", {"textDocument": {"uri": uri}}),
            notify("textDocument/didSave", {"textDocument": {"uri": "file:///never-opened.vesk"}}),
            change([{"text": TYPE_ERROR}]),
            request(1, "textDocument/formatting", {"textDocument": {"uri": uri}}),
            notify("textDocument/didClose", {"textDocument": {"uri": uri}}),
            notify("textDocument/didClose", {"textDocument": {"uri": "file:///never-opened.vesk"}}),
            request(2, "textDocument/formatting", {"textDocument": {"uri": uri}}),
            notify("textDocument/didOpen", {}),
            notify("initialized", {}))
        self.assertEqual(bodies, [published(uri, []), published(uri, []), published(uri, []),
                                  published(uri, [TYPE_ERROR_DIAGNOSTIC]), response(1, []), published(uri, []),
                                  published("file:///never-opened.vesk", []), response(2, [])])

    def module_folder(self, files):
        """A temporary folder holding `files` (relative path to text), removed after the test."""
        folder = tempfile.mkdtemp(prefix="vesk-lsp-")
        self.addCleanup(shutil.rmtree, folder)
        for name, text in files.items():
            os.makedirs(os.path.dirname(os.path.join(folder, name)), exist_ok=True)
            with open(os.path.join(folder, name), "w") as f:
                f.write(text)
        return folder

    def test_document_path_is_percent_decoded_and_keeps_plus(self):
        # A module beside the document is found only when "%20" reads as a blank and '+' stays.
        folder = self.module_folder({"a b+c/tool.vesk": "function tool(): int { return 1 }\n"})
        uri = "file://" + folder + "/a%20b+c/main.vesk"
        self.assertEqual(self.lsp(did_open(uri, "use tool\nlet t: int = tool()\n")), [published(uri, [])])

    def test_errors_of_a_used_module_stay_out_of_the_document(self):
        # The module's error lies at its own line 2; this document has no such line to mark.
        folder = self.module_folder({"broken.vesk": "function broken(): int {\n    return \"no\"\n}\n"})
        uri = "file://" + folder + "/main.vesk"
        self.assertEqual(self.lsp(did_open(uri, "use broken\n")), [published(uri, [])])

    def test_printing_modules_never_touch_the_protocol(self):
        # Whatever any stage prints goes to standard error, so stdout holds framed messages
        # only (split strictly).
        folder = self.module_folder({"noisy.vesk": "println(\"Content-Length: 3\")\n"})
        uri = "file://" + folder + "/main.vesk"
        self.assertEqual(self.lsp(did_open(uri, "use noisy\n")), [published(uri, [])])

    # ---- completion ----

    def test_general_completion_list(self):
        uri = "untitled:c"
        bodies = self.lsp(did_open(uri, "let a: int = 1\n"), at(1, "textDocument/completion", uri, 0, 0))
        items = json.loads(bodies[1])["result"]
        self.assertEqual(len(items), 162)
        self.assertTrue(bodies[1].startswith('{"jsonrpc":"2.0","id":1,"result":[{"label":"let","kind":14,"detail":"keyword"},'))
        labels = [i["label"] for i in items]
        self.assertEqual(labels.count("input"), 2)
        self.assertEqual(items[36], {"label": "int", "kind": 7, "detail": "type"})
        self.assertEqual(items[-1], {"label": "transition", "kind": 10, "detail": "css property"})
        self.assertEqual({i["detail"] for i in items},
                         {"keyword", "type", "module", "web element", "web attribute/event", "css property"})

    def test_member_completion(self):
        uri = "untitled:m"
        text = POINT + "p.\nPoint . \nlocalStorage.\nsessionStorage.\n3.\nfoo().\nbrowser.\np.le\n"
        base = POINT.count("\n")
        bodies = self.lsp(did_open(uri, text),
                          at(1, "textDocument/completion", uri, base, 2),
                          at(2, "textDocument/completion", uri, base + 1, 8),
                          at(3, "textDocument/completion", uri, base + 2, 13),
                          at(4, "textDocument/completion", uri, base + 3, 15),
                          at(5, "textDocument/completion", uri, base + 4, 2),
                          at(6, "textDocument/completion", uri, base + 5, 6),
                          at(7, "textDocument/completion", uri, base + 6, 8),
                          at(8, "textDocument/completion", uri, base + 7, 4),
                          at(9, "textDocument/completion", "untitled:none", 0, 0),
                          request(10, "textDocument/completion", {"textDocument": {"uri": uri}}))
        results = [json.loads(b)["result"] for b in bodies[1:]]
        members = [{"label": "x", "kind": 5, "detail": "int"}, {"label": "y", "kind": 5, "detail": "int"},
                   {"label": "len", "kind": 2, "detail": "function(): int"}]
        self.assertEqual(results[0], members)
        self.assertEqual(results[1], members)
        storage = [{"label": l, "kind": 2, "detail": "storage method"}
                   for l in ("getItem", "setItem", "removeItem", "clear", "length", "key")]
        self.assertEqual(results[2], storage)
        self.assertEqual(results[3], storage)
        self.assertEqual([i["label"] for i in results[4]],
                         ["size", "length", "push", "pop", "clear", "substring", "contains", "replace", "trim",
                          "toUpper", "toUpperCase", "toLower", "toLowerCase"])
        self.assertEqual(len(results[5]), 162)
        self.assertEqual([i["detail"] for i in results[6]], ["browser property"] * 9)
        self.assertEqual(len(results[7]), 162)
        self.assertEqual(results[8:], [[], []])

    def test_math_module_members(self):
        uri = "untitled:math"
        bodies = self.lsp(did_open(uri, "math.\n"), at(1, "textDocument/completion", uri, 0, 5))
        items = json.loads(bodies[1])["result"]
        self.assertTrue(items)
        self.assertTrue(all(i["kind"] == 2 and i["detail"].startswith("function(") for i in items), items)

    # ---- hover ----

    def test_hover(self):
        uri = "untitled:h"
        text = "let x: int = 5\nprint(x)\nh4 li Div ul\r\n// class\nfunction f(): void {\n    let local: int = 1\n}\n"
        hover = lambda id, l, c: at(id, "textDocument/hover", uri, l, c)
        bodies = self.lsp(did_open(uri, text), hover(1, 0, 5), hover(2, 0, 0), hover(3, 1, 2), hover(4, 2, 1),
                          hover(5, 2, 4), hover(6, 3, 5), hover(7, 2, 7), hover(8, 2, 12), hover(9, 5, 10),
                          hover(10, 2, 14), hover(11, 9, 0), hover(12, -1, 0), hover(13, 0, -1),
                          request(14, "textDocument/hover", {"textDocument": {"uri": uri}}))
        md = lambda value: {"contents": {"kind": "markdown", "value": value}}
        self.assertEqual(bodies[1:], [
            response(1, md("**(variable)** `x`: `int`")),
            response(2, md("**let**: Declare a statically typed variable.\n\n`let name: Type = value`")),
            response(3, md("**(function)** `print`: `" + self.print_type() + "`")),
            response(4, md("**h4**: Section heading HTML element.")),
            response(5, md("**li**: List HTML element.")),
            response(6, md("**Class**: Define a new class with fields and methods.")),
            response(7, None),  # the table is case-sensitive: Div is no entry
            response(8, md("**ul**: List HTML element.")),  # last word of a line ending in "\r\n"
            response(9, None),  # a local of a function body is no global name
            response(10, None), response(11, None), response(12, None), response(13, None), response(14, None)])

    def print_type(self):
        bodies = self.lsp(did_open("untitled:p", "print\n"), at(1, "textDocument/hover", "untitled:p", 0, 0))
        value = json.loads(bodies[1])["result"]["contents"]["value"]
        self.assertTrue(value.startswith("**(function)** `print`: `function("), value)
        return value[len("**(function)** `print`: `"):-1]

    # ---- definition, formatting, symbols ----

    def test_definition(self):
        uri = "file:///tmp/vesk-def.vesk"
        bodies = self.lsp(did_open(uri, POINT + "print(total)\n"),
                          at(1, "textDocument/definition", uri, 7, 18),  # on add(
                          at(2, "textDocument/definition", uri, 7, 20),  # just after "add"
                          at(3, "textDocument/definition", uri, 8, 2),   # print: a builtin, no source
                          at(4, "textDocument/definition", uri, 3, 30),  # a word in a method body
                          at(5, "textDocument/definition", uri, 7, 15),  # on '='
                          at(6, "textDocument/definition", "file:///other.vesk", 0, 0))
        # The function is recorded where its declaration starts; the range is as long as the name.
        location = {"uri": uri, "range": rng(6, 0, 6, 3)}
        self.assertEqual(bodies[1:], [response(1, location), response(2, location), response(3, None),
                                      response(4, None), response(5, None), response(6, None)])

    def test_formatting(self):
        uri = "untitled:f"
        messy = "function f(): void {\nprintln(1)\n}\n"
        tidy = "function f(): void {\n    println(1)\n}\n"
        fmt = lambda id, u: request(id, "textDocument/formatting",
                                    {"textDocument": {"uri": u}, "options": {"tabSize": 2, "insertSpaces": False}})
        bodies = self.lsp(did_open(uri, messy), fmt(1, uri), did_open("untitled:g", tidy), fmt(2, "untitled:g"),
                          did_open("untitled:k", "let a:int=1"), fmt(3, "untitled:k"), fmt(4, "untitled:none"))
        self.assertEqual(bodies[1], response(1, [{"range": rng(0, 0, 5, 0), "newText": tidy}]))
        self.assertEqual(bodies[3], response(2, []))
        self.assertEqual(bodies[5], response(3, [{"range": rng(0, 0, 2, 0), "newText": "let a: int = 1\n"}]))
        self.assertEqual(bodies[6], response(4, []))

    def test_document_symbols(self):
        uri = "untitled:s"
        text = ("function first(): void {\n    let inner: int = 1\n}\n"
                "class Shape {\n    let w: int\n    let h: int\n    function area(): int { return 1 }\n"
                "    function grow(): void {\n    }\n}\nclass Empty {\n}\nlet count: int = 0\nuse math\n"
                "component Counter(start: int = 0):\n    state n: int = start\n    state m: int = 1\n"
                "    effect [n]:\n        log(\"x\")\n    div: \"hi\"\nstyle App:\n    .a:\n        padding: 8\n")
        empty = lambda line: rng(line, 0, line, 0)
        sym = lambda name, kind, line: {"name": name, "kind": kind, "range": empty(line), "selectionRange": empty(line)}
        with_children = lambda s, c: dict(s, children=c)
        bodies = self.lsp(did_open(uri, text), request(1, "textDocument/documentSymbol", {"textDocument": {"uri": uri}}),
                          request(2, "textDocument/documentSymbol", {"textDocument": {"uri": "untitled:x"}}))
        self.assertEqual(bodies[1], response(1, [
            sym("first", 12, 0),
            with_children(sym("Shape", 5, 3), [sym("area", 6, 6), sym("grow", 6, 7)]),
            with_children(sym("Empty", 5, 10), []),
            sym("count", 13, 12),
            with_children(sym("Counter", 5, 14), [sym("n", 13, 15), sym("m", 13, 16)]),
            sym("style App", 11, 20)]))
        self.assertEqual(bodies[2], response(2, []))

    def test_interleaved_session(self):
        # One message at a time, waiting for each answer, as an editor does.
        session = Session(VESK, "lsp")
        try:
            session.send(request(1, "initialize", {}))
            self.assertEqual(session.receive()["result"], INITIALIZE_RESULT)
            session.send(did_open("untitled:i", TYPE_ERROR))
            self.assertEqual(session.receive()["params"]["diagnostics"], [TYPE_ERROR_DIAGNOSTIC])
            session.send(request(2, "shutdown"))
            self.assertEqual(session.receive(), {"jsonrpc": "2.0", "id": 2, "result": None})
        finally:
            self.assertEqual(session.close(), 0)


if __name__ == "__main__":
    VESK = main_arguments()
    unittest.main(argv=[sys.argv[0]] + sys.argv[3:], verbosity=1)
