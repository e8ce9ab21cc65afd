#!/usr/bin/env python3
"""Framed-script tests of `vesk lsp`: the exact messages the server writes.

    test_lsp.py --vesk PATH/TO/vesk [unittest arguments]
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from framing import Session, compact, frame, main_arguments, run_script, split_frames  # noqa: E402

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


def error(id, code, message):
    return compact({"jsonrpc": "2.0", "id": id, "error": {"code": code, "message": message}})


def unknown(id, method):
    return error(id, -32601, "method not found: " + method)


def published(uri, diagnostics):
    return compact({"jsonrpc": "2.0", "method": "textDocument/publishDiagnostics",
                    "params": {"uri": uri, "diagnostics": diagnostics}})


def diagnostic(range_, code, message):
    return {"range": range_, "severity": 1, "code": code, "source": "vesk", "message": message}


INITIALIZE_RESULT = {
    "capabilities": {
        "positionEncoding": "utf-16",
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

    def test_unknown_requests_are_errors_and_unknown_notifications_are_ignored(self):
        bodies = self.lsp(request(7, "textDocument/rename", {}), {"jsonrpc": "2.0", "id": None, "method": "x"},
                          request(8, "exit"), notify("shutdown", {}), notify("$/cancelRequest", {"id": 7}),
                          notify("workspace/didChangeConfiguration", {}), request(9, ""),
                          {"id": 3}, {"id": 4, "method": 12},
                          {"jsonrpc": "2.0", "id": 5, "result": None},  # an answer from the client: no reply
                          {"jsonrpc": "2.0", "id": 6, "error": {"code": 1, "message": "no"}},
                          request(10, "textDocument/hover", {}))
        self.assertEqual(bodies, [unknown(7, "textDocument/rename"), unknown(None, "x"), unknown(8, "exit"),
                                  unknown(9, ""), error(3, -32600, "a request needs a method name"),
                                  error(4, -32600, "a request needs a method name"), response(10, None)])

    def test_exact_bytes_of_a_null_response(self):
        result = run_script(VESK, "lsp", [request(7, "shutdown")])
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
               + b"Content-Length: +21xyz\r\n\r\n" + b'{"id":3,"method":"c"}\n')
        self.assertEqual(self.lsp(raw), [unknown(1, "a"), unknown(2, "b"), unknown(3, "c")])

    def test_non_ascii_lengths_count_bytes(self):
        bodies = self.lsp(request("é€", "none"))
        self.assertEqual(bodies, [unknown("é€", "none")])

    def test_unusable_lengths_stop_the_server_cleanly(self):
        # Overflowing, negative, digitless, lower-case, oversized (beyond the 64 MiB cap) and
        # absent lengths, a stray blank line, and a body cut short: each ends the server with
        # status 0 after answering what came before, and nothing is allocated for the claim.
        first = frame(request(1, "textDocument/hover", {}))
        for tail in (b"Content-Length: 99999999999999999999999\r\n\r\n{}",
                     b"Content-Length: 18446744073709551616\r\n\r\n{}",
                     b"Content-Length: -5\r\n\r\n{}",
                     b"Content-Length: abc\r\n\r\n{}",
                     b"content-length: 2\r\n\r\n{}",
                     b"Content-Length:2\r\n\r\n{}",
                     b"Content-Length: 67108865\r\n\r\n{}",
                     b"Content-Length: 0\r\n\r\n",
                     b"\r\n" + frame(request(9, "x")),
                     b"Content-Length: 50\r\n\r\n{\"id\":1}",
                     b"Content-Length: 5\r\n",
                     b"X-Other: " + b"y" * 100000 + b"\r\n\r\n{}"):
            with self.subTest(tail=tail[:40]):
                self.assertEqual(self.lsp(first + tail), [response(1, None)])

    def test_position_encoding_is_negotiated(self):
        offer = lambda encodings: {"capabilities": {"general": {"positionEncodings": encodings}}}
        cases = [(None, "utf-16"), ({}, "utf-16"), (offer(["utf-16"]), "utf-16"), (offer(["utf-32", "utf-8"]), "utf-8"),
                 (offer(["utf-16", "utf-8"]), "utf-8"), (offer("utf-8"), "utf-16"), (offer([8, "UTF-8"]), "utf-16")]
        for params, expected in cases:
            with self.subTest(params=params):
                bodies = self.lsp(request(1, "initialize", params))
                self.assertEqual(json.loads(bodies[0])["result"]["capabilities"]["positionEncoding"], expected)

    def test_positions_after_non_ascii_text_count_in_the_negotiated_encoding(self):
        # Line 0: "x" follows a comment holding an emoji (4 bytes, 2 UTF-16 units) and an "é"
        # (2 bytes, 1 unit). Line 1: `late` follows four emoji. Line 4 of the second
        # document: a member access after two emoji.
        text = '/* \U0001F600\u00e9 */ let late: int = "x"\nprint("' + "\U0001F600" * 4 + '", late)\n'
        members = ("class Point {\n    let x: int\n}\nlet p: Point = new Point()\n/* " + "\U0001F600" * 2 + " */ p.\n")
        utf8 = {"capabilities": {"general": {"positionEncodings": ["utf-8"]}}}
        #        params, string literal, on `late`, `late` declared, after "p."
        cases = [({}, (26, 29), 18, (10, 14), 13),
                 (utf8, (29, 32), 26, (13, 17), 17)]
        for params, literal, on_late, declared, after_dot in cases:
            with self.subTest(params=params):
                bodies = self.lsp(request(1, "initialize", params), did_open("untitled:a", text),
                                  at(2, "textDocument/hover", "untitled:a", 1, on_late),
                                  at(3, "textDocument/definition", "untitled:a", 1, on_late),
                                  did_open("untitled:b", members),
                                  at(4, "textDocument/completion", "untitled:b", 4, after_dot))
                self.assertEqual(bodies[1], published("untitled:a", [diagnostic(
                    rng(0, literal[0], 0, literal[1]), "E0012",
                    "type mismatch: cannot assign value of type 'string' to variable 'late' of type 'int'")]))
                self.assertEqual(bodies[2], response(2, {"contents": {"kind": "markdown",
                                                                      "value": "**(variable)** `late`: `int`"}}))
                self.assertEqual(bodies[3], response(3, {"uri": "untitled:a", "range": rng(0, declared[0], 0, declared[1])}))
                self.assertEqual(json.loads(bodies[5])["result"], [{"label": "x", "kind": 5, "detail": "int"}])

    def test_a_non_ascii_character_is_one_diagnostic(self):
        bodies = self.lsp(did_open("untitled:c", "let caf\u00e9: int = 1\n"))
        lexical = [d for d in json.loads(bodies[0])["params"]["diagnostics"] if d["code"] == "E0002"]
        self.assertEqual(lexical, [diagnostic(rng(0, 7, 0, 8), "E0002", "unexpected character '\u00e9'")])

    def test_everything_written_is_utf8_whatever_the_input_holds(self):
        # Raw bytes that are no UTF-8 inside JSON strings: in a document (published, formatted
        # back, quoted in messages), in its URI, in a method name and in an id. Each such
        # byte comes back as U+FFFD, and the strict decoding of split_frames accepts the output.
        raw = lambda body: b"Content-Length: %d\r\n\r\n" % len(body) + body
        uri = b'"untitled:\xfe"'
        messages = [
            raw(b'{"method":"textDocument/didOpen","params":{"textDocument":{"uri":' + uri +
                b',"text":"function f(): void {\\nprintln(\\"\xff\xc3\\") // \xe2\x82\\n}\\n"}}}'),
            raw(b'{"method":"textDocument/didOpen","params":{"textDocument":{"uri":"untitled:b",'
                b'"text":"let n: int = 1\\nlet m: int = n\xe2\x82\\n"}}}'),
            raw(b'{"id":"\xfe","method":"x\xff\xc3\xa9"}'),
            raw(b'{"id":2,"method":"textDocument/formatting","params":{"textDocument":{"uri":' + uri + b'}}}')]
        result = subprocess.run([VESK, "lsp"], input=b"".join(messages), stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, timeout=60)
        self.assertEqual(result.returncode, 0)
        bodies = [json.loads(b) for b in split_frames(result.stdout)]
        self.assertEqual([b.get("id") for b in bodies], [None, None, "\ufffd", 2])
        self.assertEqual(bodies[0]["params"], {"uri": "untitled:\ufffd", "diagnostics": []})
        self.assertEqual([(d["range"], d["message"]) for d in bodies[1]["params"]["diagnostics"] if d["code"] == "E0002"],
                         [(rng(1, 14, 1, 15), "unexpected byte 0xE2 (not UTF-8 text)"),
                          (rng(1, 15, 1, 16), "unexpected byte 0x82 (not UTF-8 text)")])
        self.assertEqual(bodies[2]["error"], {"code": -32601, "message": "method not found: x\ufffd\u00e9"})
        self.assertEqual(bodies[3]["result"][0]["newText"],
                         'function f(): void {\n    println("\ufffd\ufffd") // \ufffd\ufffd\n}\n')

    def test_string_ids_come_back_exactly_as_sent(self):
        # The client matches an answer by its id: escapes that a parse cannot write back (a
        # lone surrogate becomes U+FFFD) must still come back byte for byte, in answers and
        # in refusals alike.
        ids = ['"\\ud800"', '"\\udfff"', '"a\\ud800b"', '"\\ud83d\\ude00"', '"\\u0041"', '"\\/x"',
               '"\u00e9"', '"plain"']
        for id_text in ids:
            with self.subTest(id=id_text):
                messages = [('{"jsonrpc":"2.0","id":%s,"method":"textDocument/hover","params":{}}' % id_text).encode(),
                            ('{"id" : %s , "method":"textDocument/rename"}' % id_text).encode()]
                result = subprocess.run([VESK, "lsp"], input=b"".join(
                    b"Content-Length: %d\r\n\r\n" % len(m) + m for m in messages),
                    stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
                self.assertEqual(result.returncode, 0)
                self.assertEqual(split_frames(result.stdout), [
                    '{"jsonrpc":"2.0","id":%s,"result":null}' % id_text,
                    '{"jsonrpc":"2.0","id":%s,"error":{"code":-32601,"message":"method not found: '
                    'textDocument/rename"}}' % id_text])

    def test_messages_of_too_many_values_are_refused_and_the_server_goes_on(self):
        # A body of tiny values would cost some fifty times its size as a tree.
        many = [0] * 300000
        bodies = self.lsp(request(1, "textDocument/hover", {"textDocument": {"uri": "u"}, "junk": many}),
                          did_open("untitled:many", "let x: int = \"a\"\n") | {"junk": many},
                          request(2, "textDocument/hover", {"textDocument": {"uri": "u"}, "junk": many[:1000]}))
        self.assertEqual(bodies, [error(1, -32600, "the message holds more than 262144 JSON values"),
                                  response(2, None)])

    def test_messages_nested_too_deep_are_refused_with_the_id_they_carry(self):
        # The top-level object is one level of the 1000 the reader goes: params nested 999
        # deep still fit. Past that, the id is read around the deep part; an id that is
        # itself too deep, or a top level that is no object, is answered with a null id; a
        # notification gets no answer. The server goes on after each.
        deep = lambda levels: "[" * levels + "0" + "]" * levels
        refused = "the message is nested deeper than 1000 levels"
        cases = [
            ('{"jsonrpc":"2.0","id":1,"method":"textDocument/hover","params":{"x":%s}}' % deep(998),
             response(1, None)),
            ('{"jsonrpc":"2.0","id":2,"method":"textDocument/hover","params":{"x":%s}}' % deep(999),
             error(2, -32600, refused)),
            ('{"params":%s,"method":"textDocument/hover","id":"three"}' % deep(5000), error("three", -32600, refused)),
            ('{"jsonrpc":"2.0","id":%s,"method":"x"}' % deep(1000), error(None, -32600, refused)),
            (deep(100000), error(None, -32600, refused)),
            ('{"jsonrpc":"2.0","method":"textDocument/didOpen","params":%s}' % deep(1000), None),
        ]
        for body, expected in cases:
            with self.subTest(body=body[:60]):
                bodies = self.lsp(body, request(9, "shutdown"))
                self.assertEqual(bodies, ([expected] if expected else []) + [response(9, None)])

    def test_documents_too_large_to_check_are_stored_but_not_analysed(self):
        # Their syntax trees could cost hundreds of times their size; requests still answer.
        text = "let total: int = 1" + "+1" * (1 << 20) + "\n"
        bodies = self.lsp(did_open("untitled:big", text), at(1, "textDocument/hover", "untitled:big", 0, 5),
                          at(2, "textDocument/completion", "untitled:big", 0, 0),
                          request(3, "textDocument/formatting", {"textDocument": {"uri": "untitled:big"}}),
                          request(4, "textDocument/documentSymbol", {"textDocument": {"uri": "untitled:big"}}),
                          at(5, "textDocument/hover", "untitled:big", 0, 1))
        message = ("this document is not checked: it holds %d bytes, more than the 2097152 that the language "
                   "server checks" % len(text))
        self.assertEqual(bodies[0], published("untitled:big", [{"range": rng(0, 0, 0, 0), "severity": 2, "code": "",
                                                                 "source": "vesk", "message": message}]))
        self.assertEqual(bodies[1], response(1, None))
        self.assertEqual(len(json.loads(bodies[2])["result"]), 162)
        self.assertEqual(bodies[3:5], [response(3, []), response(4, [])])
        self.assertEqual(json.loads(bodies[5])["result"]["contents"]["value"].split(":")[0], "**let**")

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
        # One notification at a time, each awaited as an editor's would be: a change waiting
        # behind another would make the server check only the newer text.
        uri = "file:///tmp/vesk-lsp-docs.vesk"
        change = lambda changes: notify("textDocument/didChange", {"textDocument": {"uri": uri, "version": 2},
                                                                   "contentChanges": changes})
        steps = [
            (did_open(uri, "let a: int = 1\n"), [published(uri, [])]),
            (change([{"text": TYPE_ERROR}, {"range": rng(0, 0, 0, 1), "text": "let b: int = 2\n"}]),
             [published(uri, [])]),
            (change([]), []),  # ignored: nothing published
            (notify("textDocument/didSave", {"textDocument": {"uri": uri}}), [published(uri, [])]),
            (notify("textDocument/didSave", {"textDocument": {"uri": "file:///never-opened.vesk"}}), []),
            (change([{"text": TYPE_ERROR}]), [published(uri, [TYPE_ERROR_DIAGNOSTIC])]),
            (request(1, "textDocument/formatting", {"textDocument": {"uri": uri}}), [response(1, [])]),
            (notify("textDocument/didClose", {"textDocument": {"uri": uri}}), [published(uri, [])]),
            (notify("textDocument/didClose", {"textDocument": {"uri": "file:///never-opened.vesk"}}),
             [published("file:///never-opened.vesk", [])]),
            (request(2, "textDocument/formatting", {"textDocument": {"uri": uri}}), [response(2, [])]),
            (notify("textDocument/didOpen", {}), []),
            (notify("initialized", {}), []),
            (request(3, "shutdown"), [response(3, None)])]
        session = Session(VESK, "lsp")
        try:
            for message, expected in steps:
                session.send(message)
                self.assertEqual([compact(session.receive()) for _ in expected], expected, message)
        finally:
            self.assertEqual(session.close(), 0)

    def test_a_burst_of_changes_is_checked_once_at_its_newest_text(self):
        # Changes that have arrived together are all applied in order, but only the newest text
        # is checked and published; requests among them are answered in order, each from the
        # text of its place. Each burst is written in one piece, so it arrives whole.
        uri = "file:///tmp/vesk-lsp-burst.vesk"
        text = lambda k: 'let v%d: int = "a"\n' % k
        change = lambda k: notify("textDocument/didChange", {"textDocument": {"uri": uri, "version": k},
                                                             "contentChanges": [{"text": text(k)}]})
        errors = lambda k: published(uri, [diagnostic(
            rng(0, 13 + len(str(k)), 0, 16 + len(str(k))), "E0012",
            "type mismatch: cannot assign value of type 'string' to variable 'v%d' of type 'int'" % k)])
        hover = lambda id, k: (at(id, "textDocument/hover", uri, 0, 4),
                               response(id, {"contents": {"kind": "markdown", "value": "**(variable)** `v%d`: `int`" % k}}))
        cases = [
            ("twenty changes, then a hover",
             [change(k) for k in range(1, 21)] + [hover(1, 20)[0]], [errors(20), hover(1, 20)[1]]),
            ("requests among the changes",
             [change(k) for k in range(1, 11)] + [hover(2, 10)[0]] + [change(k) for k in range(11, 21)] + [hover(3, 20)[0]],
             [hover(2, 10)[1], errors(20), hover(3, 20)[1]]),
            ("a save after the changes publishes once",
             [change(1), change(2), notify("textDocument/didSave", {"textDocument": {"uri": uri}})], [errors(2)]),
            ("a change of another document does not stand in",
             [change(1), notify("textDocument/didChange", {"textDocument": {"uri": "untitled:other"},
                                                           "contentChanges": [{"text": ""}]}),
              change(2), notify("textDocument/didChange", {"textDocument": {"uri": uri}, "contentChanges": []})],
             [published("untitled:other", []), errors(2)]),
            ("a close after the changes publishes only the empty list",
             [change(1), change(2), notify("textDocument/didClose", {"textDocument": {"uri": uri}})],
             [published(uri, [])]),
        ]
        for name, burst, expected in cases:
            with self.subTest(name):
                session = Session(VESK, "lsp")
                try:
                    session.send(did_open(uri, text(0)))
                    self.assertEqual(compact(session.receive()), errors(0))
                    session.process.stdin.write(b"".join(frame(m) for m in burst + [request(99, "shutdown")]))
                    session.process.stdin.flush()
                    answers = []
                    while not answers or answers[-1] != response(99, None):
                        answers.append(compact(session.receive(timeout=600)))
                    self.assertEqual(answers, expected + [response(99, None)])
                finally:
                    self.assertEqual(session.close(), 0)

    def test_a_change_followed_by_a_shutdown_is_still_published(self):
        # Nothing after the shutdown is read: the change before it is the newest one handled.
        uri = "untitled:last"
        change = lambda t: notify("textDocument/didChange", {"textDocument": {"uri": uri}, "contentChanges": [{"text": t}]})
        for ending in (request(1, "shutdown"), notify("exit", {})):
            with self.subTest(ending=ending["method"]):
                bodies = self.lsp(did_open(uri, ""), change(TYPE_ERROR), ending, change(""))
                self.assertEqual(bodies, [published(uri, [TYPE_ERROR_DIAGNOSTIC])] +
                                 ([response(1, None)] if "id" in ending else []))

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

    def test_errors_of_used_modules_show_at_the_use_that_brought_them_in(self):
        # broken.vesk has a type error on its line 2; deep.vesk reaches bad.vesk (a stray
        # character on its line 1) through middle.vesk. Each shows at this document's use.
        folder = self.module_folder({
            "broken.vesk": "function broken(): int {\n    return 1\n}\nlet wrong: int = \"no\"\n",
            "middle.vesk": "use bad\nfunction middle(): int { return 1 }\n",
            "bad.vesk": "let oops: int = 1 $\n",
            "fine.vesk": "function fine(): int { return 1 }\n"})
        uri = "file://" + folder + "/main.vesk"
        bodies = self.lsp(did_open(uri, "use fine\nuse broken\n\n  use middle\n"))
        diagnostics = json.loads(bodies[0])["params"]["diagnostics"]
        mismatch = "type mismatch: cannot assign value of type 'string' to variable 'wrong' of type 'int'"
        related = lambda name, range_, message: [{"location": {"uri": "file://" + folder + "/" + name, "range": range_},
                                                  "message": message}]
        self.assertEqual(diagnostics, [
            dict(diagnostic(rng(1, 0, 1, 3), "E0012", folder + "/broken.vesk:4:18: " + mismatch),
                 relatedInformation=related("broken.vesk", rng(3, 17, 3, 21), mismatch)),
            dict(diagnostic(rng(3, 2, 3, 5), "E0002", folder + "/bad.vesk:1:19: unexpected character '$'"),
                 relatedInformation=related("bad.vesk", rng(0, 18, 0, 19), "unexpected character '$'"))])
        # An unsaved document finds modules from the server's working folder; the related
        # location still names the module by its absolute path.
        code, bodies, err = run_script(VESK, "lsp", [did_open("untitled:u", "use broken\n")], cwd=folder)
        self.assertEqual(json.loads(bodies[0])["params"]["diagnostics"], [
            dict(diagnostic(rng(0, 0, 0, 3), "E0012", folder + "/broken.vesk:4:18: " + mismatch),
                 relatedInformation=related("broken.vesk", rng(3, 17, 3, 21), mismatch))])

    def test_related_range_in_a_module_counts_in_the_negotiated_encoding(self):
        # The module's own text decides the columns: two emoji before the error are 8 bytes
        # but 4 UTF-16 units.
        folder = self.module_folder({"emoji.vesk": '/* \U0001F600\U0001F600 */ let wrong: int = "no"\n'})
        uri = "file://" + folder + "/main.vesk"
        utf8 = {"capabilities": {"general": {"positionEncodings": ["utf-8"]}}}
        for params, (start, end) in [({}, (28, 32)), (utf8, (32, 36))]:
            with self.subTest(params=params):
                bodies = self.lsp(request(1, "initialize", params), did_open(uri, "use emoji\n"))
                [placed] = json.loads(bodies[1])["params"]["diagnostics"]
                self.assertEqual(placed["range"], rng(0, 0, 0, 3))
                self.assertEqual(placed["relatedInformation"][0]["location"],
                                 {"uri": "file://" + folder + "/emoji.vesk", "range": rng(0, start, 0, end)})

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

    def test_hover_shows_optional_and_repeated_parameters(self):
        uri = "untitled:o"
        bodies = self.lsp(did_open(uri, "println\ninput\nuse datetime\n"), at(1, "textDocument/hover", uri, 0, 2),
                          at(2, "textDocument/hover", uri, 1, 2))
        md = lambda value: {"contents": {"kind": "markdown", "value": value}}
        self.assertEqual(bodies[1:], [response(1, md("**(function)** `println`: `function(...any): void`")),
                                      response(2, md("**(function)** `input`: `function(string?): string`"))])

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
