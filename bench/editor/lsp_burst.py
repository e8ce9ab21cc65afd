#!/usr/bin/env python3
"""Time from a burst of didChange notifications to the answer of the hover sent after them.

    lsp_burst.py PATH/TO/vesk [RUNS]

A document just under the 2 MiB that the language server checks is opened; then, RUNS times
for each burst size (1 and 20), that many whole-text changes of it are written one after
another, as an editor writes them, followed by a hover; the time runs from the first byte of
the burst to the hover's answer. Also counted: the publishDiagnostics notifications that came
before the answer (each is a check of the whole document).
"""
import os
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "servers"))
from framing import Session  # noqa: E402

URI = "file:///tmp/vesk-bench/burst.vesk"
SIZE = 2097050  # bytes; the server checks documents up to 2 MiB (2,097,152 bytes)


def document(size, edit):
    """Functions up to `size` bytes, the last line padded with a comment; `edit` names the first."""
    parts = ["function first%d(a: int): int { return a + 1 }\n" % edit]
    length = len(parts[0])
    i = 0
    while True:
        part = ("function f%d(a: int, b: int): int {\n    let c: int = a * b + %d\n"
                "    if (c > 10) {\n        return c - b\n    }\n    return c\n}\n" % (i, i))
        if length + len(part) + 4 > size:
            break
        parts.append(part)
        length += len(part)
        i += 1
    parts.append("//" + "x" * (size - length - 3) + "\n")
    text = "".join(parts)
    assert len(text.encode()) == size
    return text


def main():
    vesk = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    session = Session(vesk, "lsp")
    next_id = [0]

    def send(method, params, request=False):
        message = {"jsonrpc": "2.0", "method": method, "params": params}
        if request:
            next_id[0] += 1
            message["id"] = next_id[0]
        session.send(message)
        return next_id[0]

    def until_answer(number):
        published = 0
        while True:
            message = session.receive(timeout=600)
            if message.get("method") == "textDocument/publishDiagnostics":
                published += 1
            elif message.get("id") == number:
                return message, published

    _, _ = until_answer(send("initialize", {}, request=True))
    send("textDocument/didOpen", {"textDocument": {"uri": URI, "version": 1, "text": document(SIZE, 0)}})
    while session.receive(timeout=600).get("method") != "textDocument/publishDiagnostics":
        pass
    version = 1
    for burst in (1, 20):
        texts = [document(SIZE, k) for k in range(1, burst + 1)]
        times, counts = [], []
        for _ in range(runs):
            start = time.perf_counter()
            for text in texts:
                version += 1
                send("textDocument/didChange", {"textDocument": {"uri": URI, "version": version},
                                                "contentChanges": [{"text": text}]})
            number = send("textDocument/hover", {"textDocument": {"uri": URI},
                                                 "position": {"line": 0, "character": 10}}, request=True)
            answer, published = until_answer(number)
            times.append(time.perf_counter() - start)
            assert "first%d" % burst in str(answer["result"]), answer
            counts.append(published)
            # Whatever is still owed arrives before the next burst starts: answers keep their order.
            until_answer(send("textDocument/documentSymbol", {"textDocument": {"uri": "untitled:none"}}, request=True))
        print("burst of %2d changes of %d bytes, then hover: median %.2f s (min %.2f, max %.2f; %d runs), "
              "diagnostics published before the answer: %s"
              % (burst, SIZE, statistics.median(times), min(times), max(times), runs, counts))
    until_answer(send("shutdown", None, request=True))
    session.close()


if __name__ == "__main__":
    main()
