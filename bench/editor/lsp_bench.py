#!/usr/bin/env python3
"""Language server timings over a pipe, as an editor sees them.

    lsp_bench.py PATH/TO/vesk

1. didChange of a 10,000-line document until its publishDiagnostics arrives;
2. completion on that document: the general list, and member completion (which checks the
   whole document);
3. resident memory of the server after 1,000 and after 10,000 requests.
"""
import os
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "servers"))
from framing import Session  # noqa: E402

URI = "file:///tmp/vesk-bench/big.vesk"


def big_document(lines=10000):
    parts = ["class Point {\n    let x: int\n    let y: int\n    function len(): int { return 1 }\n}\n",
             "let p: Point = new Point()\n"]
    count = 6
    i = 0
    while count + 5 <= lines - 1:
        parts.append(f"function f{i}(a: int, b: int): int {{\n    let c: int = a * b + {i}\n"
                     f"    if (c > 10) {{\n        return c - b\n    }}\n    return c\n}}\n")
        count += 7
        i += 1
    while count < lines - 1:
        parts.append("let filler%d: int = %d\n" % (count, count))
        count += 1
    parts.append("// p.\n")
    return "".join(parts)


def rss_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def until(session, predicate):
    while True:
        message = session.receive(timeout=120)
        if predicate(message):
            return message


def timed(samples, action):
    times = []
    for _ in range(samples):
        start = time.perf_counter()
        action()
        times.append((time.perf_counter() - start) * 1000)
    return times


def report(name, times):
    times = sorted(times)
    p95 = times[min(len(times) - 1, int(len(times) * 0.95))]
    print(f"{name:<44} median {statistics.median(times):8.2f} ms   p95 {p95:8.2f} ms   ({len(times)} runs)")


def main():
    vesk = os.path.abspath(sys.argv[1])
    text = big_document()
    assert text.count("\n") == 10000, text.count("\n")
    session = Session(vesk, "lsp")
    next_id = [0]

    def request(method, params):
        next_id[0] += 1
        number = next_id[0]
        session.send({"jsonrpc": "2.0", "id": number, "method": method, "params": params})
        return until(session, lambda m: m.get("id") == number)

    request("initialize", {})
    session.send({"jsonrpc": "2.0", "method": "textDocument/didOpen",
                  "params": {"textDocument": {"uri": URI, "text": text}}})
    first = until(session, lambda m: m.get("method") == "textDocument/publishDiagnostics")
    assert first["params"]["diagnostics"] == [], first["params"]["diagnostics"][:3]

    version = [1]

    def change():
        version[0] += 1
        edited = text.replace("let filler", "let fillex", version[0] % 2)
        session.send({"jsonrpc": "2.0", "method": "textDocument/didChange",
                      "params": {"textDocument": {"uri": URI, "version": version[0]},
                                 "contentChanges": [{"text": edited}]}})
        until(session, lambda m: m.get("method") == "textDocument/publishDiagnostics")

    last_line = text.count("\n") - 1
    general = lambda: request("textDocument/completion",
                              {"textDocument": {"uri": URI}, "position": {"line": 10, "character": 0}})
    member = lambda: request("textDocument/completion",
                             {"textDocument": {"uri": URI}, "position": {"line": last_line, "character": 5}})
    assert len(general()["result"]) == 162
    assert [i["label"] for i in member()["result"]] == ["x", "y", "len"]
    report("didChange -> publishDiagnostics (10,000 lines)", timed(20, change))
    report("completion, general list (10,000 lines)", timed(50, general))
    report("completion, members of 'p.' (10,000 lines)", timed(20, member))

    # Memory: 10,000 requests on a small document, mixing every request kind.
    small = "uri:small"
    session.send({"jsonrpc": "2.0", "method": "textDocument/didOpen",
                  "params": {"textDocument": {"uri": small, "text": "let x: int = 5\nprint(x)\nmath.\n"}}})
    until(session, lambda m: m.get("method") == "textDocument/publishDiagnostics")
    kinds = [("textDocument/hover", {"line": 0, "character": 4}), ("textDocument/completion", {"line": 2, "character": 5}),
             ("textDocument/definition", {"line": 1, "character": 6}), ("textDocument/documentSymbol", None),
             ("textDocument/formatting", None)]
    pid = session.process.pid
    figures = {}
    start = time.perf_counter()
    for n in range(1, 10001):
        method, position = kinds[n % len(kinds)]
        params = {"textDocument": {"uri": small}}
        if position:
            params["position"] = position
        request(method, params)
        if n in (1000, 5000, 10000):
            figures[n] = rss_kib(pid)
    elapsed = time.perf_counter() - start
    print("resident memory after 1,000 / 5,000 / 10,000 requests: %d / %d / %d KiB  (%.0f requests/s)"
          % (figures[1000], figures[5000], figures[10000], 10000 / elapsed))
    request("shutdown", None)
    session.close()


if __name__ == "__main__":
    main()
