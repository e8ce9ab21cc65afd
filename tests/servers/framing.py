"""Framed-message helpers shared by the language server and debug adapter script tests."""
import argparse
import json
import os
import select
import subprocess
import time


def frame(message):
    """One framed message; `message` is JSON-able, or a str body sent as it is."""
    if isinstance(message, (dict, list)):
        body = json.dumps(message, separators=(",", ":"), ensure_ascii=False).encode()
    else:
        body = message.encode()
    return b"Content-Length: %d\r\n\r\n" % len(body) + body


def compact(value):
    """The text the servers write for `value`: compact, members in the given order."""
    return json.dumps(value, separators=(",", ":"), ensure_ascii=False)


def split_frames(data):
    """The bodies of every complete framed message in `data`, checked strictly."""
    bodies = []
    while data:
        head, sep, rest = data.partition(b"\r\n\r\n")
        assert sep, "unterminated header block: %r" % data[:80]
        assert head.startswith(b"Content-Length: "), "bad header: %r" % head
        length = int(head[len(b"Content-Length: "):])
        assert str(length).encode() == head[len(b"Content-Length: "):], "header has more than the length"
        assert len(rest) >= length, "short body"
        bodies.append(rest[:length].decode())
        data = rest[length:]
    return bodies


def run_script(vesk, command, messages, timeout=60, env=None, cwd=None):
    """Sends every message (bytes go raw), closes the input; (exit status, bodies, stderr)."""
    data = b"".join(m if isinstance(m, bytes) else frame(m) for m in messages)
    result = subprocess.run([vesk, command], input=data, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            timeout=timeout, env=env, cwd=cwd)
    return result.returncode, split_frames(result.stdout), result.stderr.decode("utf-8", "replace")


class Session:
    """A running server driven one message at a time."""

    def __init__(self, vesk, command, cwd=None):
        self.process = subprocess.Popen([vesk, command], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE, cwd=cwd)
        self.buffer = b""

    def send(self, message):
        self.process.stdin.write(frame(message))
        self.process.stdin.flush()

    def receive(self, timeout=30):
        deadline = time.monotonic() + timeout
        fd = self.process.stdout.fileno()
        while True:
            head, sep, rest = self.buffer.partition(b"\r\n\r\n")
            if sep:
                length = int(head.split(b": ")[1])
                if len(rest) >= length:
                    self.buffer = rest[length:]
                    return json.loads(rest[:length])
            remaining = deadline - time.monotonic()
            if remaining <= 0:
                raise TimeoutError("no message from the server")
            ready, _, _ = select.select([fd], [], [], remaining)
            if ready:
                chunk = os.read(fd, 65536)
                if not chunk:
                    raise EOFError("server closed its output")
                self.buffer += chunk

    def close(self):
        try:
            self.process.stdin.close()
        except BrokenPipeError:
            pass
        try:
            self.process.wait(timeout=30)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        self.process.stdout.close()
        self.process.stderr.close()
        return self.process.returncode


def main_arguments():
    """The absolute path of vesk from the command line: SCRIPT --vesk PATH [unittest arguments]."""
    parser = argparse.ArgumentParser()
    parser.add_argument("--vesk", required=True)
    args, _ = parser.parse_known_args()
    return os.path.abspath(args.vesk)
