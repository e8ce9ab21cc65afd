"""Framed-message helpers shared by the language server and debug adapter script tests."""
import argparse
import json
import os
import select
import subprocess
import threading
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


def run_script(vesk, command, messages, timeout=60, env=None, cwd=None, hold_until=None):
    """Sends every message (bytes go raw), closes the input; (exit status, bodies, stderr).

    With `hold_until`, a test of the parsed messages written back, the input stays open until
    one of them passes it: the debug adapter takes the end of its input for the editor's end.
    """
    data = b"".join(m if isinstance(m, bytes) else frame(m) for m in messages)
    if hold_until is None:
        result = subprocess.run([vesk, command], input=data, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                timeout=timeout, env=env, cwd=cwd)
        return result.returncode, split_frames(result.stdout), result.stderr.decode("utf-8", "replace")
    process = subprocess.Popen([vesk, command], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, env=env, cwd=cwd)
    writer = threading.Thread(target=_write_all, args=(process.stdin, data))
    writer.start()
    streams = {process.stdout.fileno(): b"", process.stderr.fileno(): b""}
    out_fd = process.stdout.fileno()
    open_fds = set(streams)
    held = True
    deadline = time.monotonic() + timeout
    try:
        while open_fds:
            remaining = deadline - time.monotonic()
            if remaining <= 0:
                raise TimeoutError("the server did not finish")
            ready, _, _ = select.select(list(open_fds), [], [], remaining)
            for fd in ready:
                chunk = os.read(fd, 65536)
                if not chunk:
                    open_fds.discard(fd)
                streams[fd] += chunk
            if held and (out_fd not in open_fds or any(hold_until(json.loads(body))
                                                         for body in _complete_frames(streams[out_fd]))):
                held = False
                writer.join()
                process.stdin.close()
        return process.wait(timeout=timeout), split_frames(streams[out_fd]), \
            streams[process.stderr.fileno()].decode("utf-8", "replace")
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()
        writer.join()
        for stream in (process.stdin, process.stdout, process.stderr):
            if not stream.closed:
                stream.close()


def _write_all(stream, data):
    try:
        stream.write(data)
        stream.flush()
    except BrokenPipeError:
        pass


def _complete_frames(data):
    """The bodies of the complete frames at the start of `data`."""
    bodies = []
    while True:
        head, sep, rest = data.partition(b"\r\n\r\n")
        if not sep:
            return bodies
        length = int(head.split(b": ")[1])
        if len(rest) < length:
            return bodies
        bodies.append(rest[:length])
        data = rest[length:]


class Session:
    """A running server driven one message at a time."""

    def __init__(self, vesk, command, cwd=None):
        self.process = subprocess.Popen([vesk, command], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE, cwd=cwd)
        self.buffer = b""
        self.stderr = ""  # what the server wrote there, once closed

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

    def close_input(self):
        try:
            self.process.stdin.close()
        except BrokenPipeError:
            pass

    def close(self):
        self.close_input()
        try:
            self.process.wait(timeout=30)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        self.process.stdout.close()
        # Complete once every process that holds the stream is gone.
        self.stderr = self.process.stderr.read().decode("utf-8", "replace")
        self.process.stderr.close()
        return self.process.returncode


def main_arguments():
    """The absolute path of vesk from the command line: SCRIPT --vesk PATH [unittest arguments]."""
    parser = argparse.ArgumentParser()
    parser.add_argument("--vesk", required=True)
    args, _ = parser.parse_known_args()
    return os.path.abspath(args.vesk)
