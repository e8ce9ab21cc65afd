#!/usr/bin/env python3
"""Peak resident memory of `vesk lsp` or `vesk dap` for one message of a chosen shape and size.

    message_memory.py PATH/TO/vesk lsp|dap SHAPE MIB

Each run starts a fresh server, sends the one message (and, for the language server's
documents, a formatting request for it), closes the input (the adapter's once it has answered) and reads the peak resident size of
the server and anything it started (ru_maxrss of the ended children).

Shapes: array (params holding one array of tiny numbers; for dap, setBreakpoints "lines"),
members (an object of tiny members), string (didOpen of one long string literal), document
(didOpen of short declarations), tokens (didOpen of one long "1+1+..." expression, the densest
syntax tree), evalexpr (dap: evaluate of one long sum).
"""
import os
import resource
import subprocess
import sys

LSP_OPEN = b'{"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":{"uri":"untitled:a","text":"'
SHAPES = {
    ("lsp", "array"): (b'{"jsonrpc":"2.0","id":1,"method":"textDocument/hover","params":{"x":[0', b",0", b"]}}"),
    ("lsp", "members"): (b'{"jsonrpc":"2.0","id":1,"method":"x","params":{"a":0', b',"":0', b"}}"),
    ("lsp", "string"): (LSP_OPEN + b'let s: string = \\"', b"x", b'\\"\\n"}}}'),
    ("lsp", "document"): (LSP_OPEN, b"let a: int = 1\\n", b'"}}}'),
    ("lsp", "tokens"): (LSP_OPEN + b"let a: int = 1", b"+1", b'\\n"}}}'),
    ("dap", "array"): (b'{"seq":1,"type":"request","command":"setBreakpoints","arguments":{"source":{"path":"a"},'
                       b'"lines":[1', b",1", b"]}}"),
    ("dap", "evalexpr"): (b'{"seq":1,"type":"request","command":"evaluate","arguments":{"expression":"1', b"+1", b'"}}'),
}


def frame(body):
    return b"Content-Length: %d\r\n\r\n" % len(body) + body


def main():
    vesk, server, shape, mib = sys.argv[1], sys.argv[2], sys.argv[3], float(sys.argv[4])
    prefix, unit, suffix = SHAPES[(server, shape)]
    size = int(mib * (1 << 20))
    body = prefix + unit * max(0, (size - len(prefix) - len(suffix)) // len(unit)) + suffix
    data = frame(body)
    if server == "lsp" and body.startswith(LSP_OPEN):
        data += frame(b'{"jsonrpc":"2.0","id":2,"method":"textDocument/formatting",'
                      b'"params":{"textDocument":{"uri":"untitled:a"}}}')
    if server == "dap":
        # The adapter stops an evaluation when its input ends: the input stays open until the answer.
        process = subprocess.Popen([vesk, server], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                   stderr=subprocess.DEVNULL)
        process.stdin.write(data)
        process.stdin.flush()
        head = process.stdout.readline() + process.stdout.readline()  # the length line and the blank one
        answered = head + process.stdout.read(int(head.split(b": ")[1]))
        process.stdin.close()
        answered += process.stdout.read()
        code = process.wait()
    else:
        process = subprocess.run([vesk, server], input=data, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        answered, code = process.stdout, process.returncode
    peak = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss / 1024
    print("%s %s, %.1f MiB body: peak RSS %.0f MiB, %d bytes answered, exit %d"
          % (server, shape, len(body) / 2**20, peak, len(answered), code))


if __name__ == "__main__":
    main()
