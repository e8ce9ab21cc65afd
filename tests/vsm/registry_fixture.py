"""A small package registry for the vsm tests (Python standard library only).

It serves the endpoints vsm uses (versions, release, download, package
detail, search, login, publish) on 127.0.0.1 at a free port, builds the .vsm
archives it serves, records every request, and can be told to misbehave.
"""
import hashlib
import http.server
import io
import json
import struct
import threading
import time
import urllib.parse
import zipfile
import zlib


def stored_zip(files):
    """A ZIP of stored entries, the way .vsm archives are made."""
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w", compression=zipfile.ZIP_STORED) as archive:
        for name, content in files.items():
            info = zipfile.ZipInfo(name, date_time=(1980, 1, 1, 0, 0, 0))
            archive.writestr(info, content)
    return buffer.getvalue()


def raw_zip(entries):
    """A ZIP written byte by byte, so that hostile names reach the file unchanged."""
    out = bytearray()
    directory = bytearray()
    for name, data in entries:
        name = name.encode()
        crc = zlib.crc32(data) & 0xFFFFFFFF
        offset = len(out)
        out += struct.pack("<IHHHHHIIIHH", 0x04034B50, 10, 0, 0, 0, 0, crc, len(data), len(data), len(name), 0)
        out += name + data
        directory += struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 20, 10, 0, 0, 0, 0, crc, len(data), len(data),
                                 len(name), 0, 0, 0, 0, 0, offset) + name
    start = len(out)
    out += directory
    out += struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, len(entries), len(entries), len(directory), start, 0)
    return bytes(out)


# Bodies up to this size are kept as bytes; larger ones are hashed as they
# arrive and kept as a BodyDigest, so a test may upload gigabytes.
KEEP_BODY_BYTES = 16 << 20


class BodyDigest:
    """What the registry keeps of a large body: its length and SHA-256."""

    def __init__(self):
        self.size = 0
        self.sha256 = hashlib.sha256()

    def update(self, data):
        self.size += len(data)
        self.sha256.update(data)

    def hexdigest(self):
        return self.sha256.hexdigest()


class Release:
    def __init__(self, name, version, dependencies=None, files=None, archive=None):
        self.name = name
        self.version = version
        self.dependencies = dependencies or {}
        files = files or {"vesk.toml": f'[package]\nname = "{name}"\nversion = "{version}"\n',
                          "src/main.vesk": f"// {name} {version}\n"}
        self.archive = archive if archive is not None else stored_zip(files)
        self.checksum = hashlib.sha256(self.archive).hexdigest()


class Registry:
    def __init__(self):
        self.packages = {}          # name -> {"description", "license", "releases": {version: Release}}
        self.requests = []          # (method, path, headers, body)
        self.users = {}             # user -> (password, token, email)
        self.published = []         # (headers, body)
        self.status_override = {}   # path -> status
        self.redirect = {}          # path -> absolute URL
        self.hang = set()           # paths answered never
        self.held = {}              # path -> Event: answered once it is set (a download as slow as a test wants)
        self.answer = {}            # path -> (status, content type, body): a fixed answer
        self.stream = {}            # path -> bytes: answered chunked, without a length, until the client stops
        self.overlap = {}           # path -> Event: its first request is answered a second after the second one
        self.sent = {}              # path -> bytes of a streamed answer sent
        self.pause_body = {}        # path -> (reached, resume) Events: reading the body stops after its first
                                    # MiB, sets reached and goes on once resume is set
        self.wrong_checksum = set() # (name, version)
        self.no_checksum = set()    # (name, version)
        self.lock = threading.Lock()
        self.recorded = threading.Condition(self.lock)  # notified with each request recorded
        self.server = None

    # Setting up -----------------------------------------------------------
    def add(self, name, version, dependencies=None, description="", license="MIT", files=None, archive=None):
        package = self.packages.setdefault(name, {"description": description, "license": license, "releases": {}})
        package["releases"][version] = Release(name, version, dependencies, files, archive)
        return package["releases"][version]

    def start(self):
        registry = self

        class Handler(http.server.BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.1"

            def log_message(self, *args):
                pass

            def do_GET(self):
                registry.handle(self, "GET")

            def do_POST(self):
                registry.handle(self, "POST")

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.server.daemon_threads = True
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()
        return self

    def stop(self):
        self.server.shutdown()
        self.server.server_close()

    @property
    def url(self):
        return f"http://127.0.0.1:{self.server.server_address[1]}"

    def wait_for_requests(self, count, timeout=60):
        """The requests once at least `count` are recorded: a request the client gave up on is recorded
        only after the server has read what it sent, which may be after the client has ended."""
        with self.lock:
            if not self.recorded.wait_for(lambda: len(self.requests) >= count, timeout):
                raise AssertionError(f"the registry recorded {len(self.requests)} requests, not {count}")
            return list(self.requests)

    def paths(self, method=None):
        with self.lock:
            return [path for m, path, _, _ in self.requests if method is None or m == method]

    # Serving --------------------------------------------------------------
    def handle(self, request, method):
        path = request.path
        body, complete = self.read_body(request, path)
        with self.lock:
            self.requests.append((method, path, dict(request.headers), body))
            self.recorded.notify_all()
        if not complete:
            request.close_connection = True
            return
        if path in self.hang:
            time.sleep(3600)
            return
        if path in self.held:
            self.held[path].wait(60)
        if path in self.overlap:
            with self.lock:
                first = sum(1 for _, p, _, _ in self.requests if p == path) == 1
            if first:
                self.overlap[path].wait(60)
            else:
                threading.Timer(1.0, self.overlap[path].set).start()
        if path in self.stream:
            return self.stream_chunks(request, path, self.stream[path])
        if path in self.answer:
            status, content_type, answer = self.answer[path]
            return self.reply(request, status, answer, content_type)
        if path in self.redirect:
            return self.reply(request, 302, b"", headers={"Location": self.redirect[path]})
        if path in self.status_override:
            return self.reply_json(request, self.status_override[path], {"error": "forced failure"})
        parsed = urllib.parse.urlsplit(path)
        parts = [urllib.parse.unquote(p) for p in parsed.path.split("/")[1:]]
        query = urllib.parse.parse_qs(parsed.query).get("q", [""])[0]
        if method == "POST" and parsed.path == "/api/v1/auth/login":
            return self.login(request, body)
        if method == "POST" and parsed.path == "/api/v1/packages/publish":
            return self.publish(request, body)
        if method != "GET" or parts[:2] != ["api", "v1"]:
            return self.reply_json(request, 404, {"error": "no such endpoint"})
        if parts[2:] == ["packages"] or parts[2:] == ["search"]:
            found = [{"name": n, "description": p["description"], "latest": self.latest(n)}
                     for n, p in sorted(self.packages.items()) if query in n]
            return self.reply_json(request, 200, found)
        if len(parts) < 4 or parts[2] != "packages" or parts[3] not in self.packages:
            return self.reply_json(request, 404, {"error": "package not found"})
        name, package = parts[3], self.packages[parts[3]]
        if len(parts) == 4:
            return self.reply_json(request, 200, {
                "name": name, "latest": self.latest(name), "description": package["description"],
                "license": package["license"], "versions": list(package["releases"])})
        if len(parts) == 5 and parts[4] == "versions":
            return self.reply_json(request, 200, list(package["releases"]))
        release = package["releases"].get(parts[4])
        if release is None:
            return self.reply_json(request, 404, {"error": "version not found"})
        if len(parts) == 5:
            answer = {"name": name, "version": release.version,
                      "dependencies": [{"name": d, "req": r} for d, r in release.dependencies.items()]}
            if (name, release.version) not in self.no_checksum:
                checksum = release.checksum
                if (name, release.version) in self.wrong_checksum:
                    checksum = hashlib.sha256(b"something else").hexdigest()
                answer["checksum"] = checksum
            return self.reply_json(request, 200, answer)
        if len(parts) == 6 and parts[5] == "download":
            return self.reply(request, 200, release.archive, "application/octet-stream")
        return self.reply_json(request, 404, {"error": "no such endpoint"})

    def read_body(self, request, path):
        """The body (bytes, or a BodyDigest when large) and whether all of it arrived."""
        length = int(request.headers.get("Content-Length") or 0)
        keep = length <= KEEP_BODY_BYTES
        kept, digest = bytearray(), BodyDigest()
        pause = self.pause_body.get(path)
        while digest.size < length:
            if pause and digest.size >= 1 << 20:
                pause[0].set()
                pause[1].wait(60)
                pause = None
            data = request.rfile.read(min(length - digest.size, 1 << 20))
            if not data:
                break
            digest.update(data)
            if keep:
                kept += data
        return (bytes(kept) if keep else digest), digest.size == length

    def stream_chunks(self, request, path, total):
        request.send_response(200)
        request.send_header("Content-Type", "application/octet-stream")
        request.send_header("Transfer-Encoding", "chunked")
        request.end_headers()
        chunk = b"x" * 65536
        sent = 0
        try:
            while sent < total:
                request.wfile.write(b"%x\r\n" % len(chunk) + chunk + b"\r\n")
                sent += len(chunk)
                with self.lock:
                    self.sent[path] = sent
            request.wfile.write(b"0\r\n\r\n")
        except OSError:
            request.close_connection = True

    def latest(self, name):
        return list(self.packages[name]["releases"])[-1]

    def login(self, request, body):
        try:
            sent = json.loads(body)
        except ValueError:
            return self.reply_json(request, 400, {"error": "bad request"})
        user = self.users.get(sent.get("usernameOrEmail"))
        if not user or user[0] != sent.get("password"):
            return self.reply_json(request, 401, {"error": "Invalid username or password"})
        return self.reply_json(request, 200, {"cliToken": user[1], "username": sent["usernameOrEmail"],
                                              "email": user[2]})

    def publish(self, request, body):
        tokens = {u[1] for u in self.users.values()}
        if request.headers.get("Authorization", "").removeprefix("Bearer ") not in tokens:
            return self.reply_json(request, 401, {"error": "Invalid token"})
        with self.lock:
            self.published.append((dict(request.headers), body))
        return self.reply_json(request, 201, {"ok": True})

    def reply_json(self, request, status, value):
        self.reply(request, status, json.dumps(value).encode(), "application/json")

    def reply(self, request, status, body, content_type="text/plain", headers=None):
        request.send_response(status)
        request.send_header("Content-Type", content_type)
        request.send_header("Content-Length", str(len(body)))
        for key, value in (headers or {}).items():
            request.send_header(key, value)
        request.end_headers()
        request.wfile.write(body)
