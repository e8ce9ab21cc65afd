#!/usr/bin/env python3
"""Compares the text library with reference implementations.

Digests, HMAC and PBKDF2 against python3's hashlib and hmac for inputs of every length from 0
to 300 bytes (NUL and high bytes included), digests and AES-256-CBC against the openssl
command, JSON round trips against python3's json on generated documents, and the Base64,
hexadecimal, percent and HTML codecs against python3's base64, binascii, urllib and html.
Usage: reference_test.py DRIVER
"""
import base64
import hashlib
import hmac
import html
import json
import random
import shutil
import subprocess
import sys
import urllib.parse


def hx(data):
    return data.hex() if data else "-"


def sample(length, seed):
    return bytes((i * 167 + seed * 31 + length) % 256 for i in range(length))


class Driver:
    def __init__(self, path):
        self.path = path
        self.requests = []
        self.expected = []

    def ask(self, what, op, args, expected):
        self.requests.append(op + " " + " ".join(hx(a) for a in args))
        self.expected.append((what, expected))

    def check(self):
        text = "\n".join(self.requests) + "\n"
        out = subprocess.run([self.path], input=text.encode(), capture_output=True, check=True).stdout
        answers = [bytes.fromhex(line) for line in out.decode().split("\n")[: len(self.requests)]]
        failures = 0
        for (what, expected), got in zip(self.expected, answers):
            ok = expected(got) if callable(expected) else got == expected
            if not ok:
                failures += 1
                if failures <= 20:
                    print("MISMATCH", what, "got", got[:200], "expected", expected if not callable(expected) else "(check)")
        return failures


def digests_and_macs(driver):
    keys = [b"", b"key", sample(64, 1), sample(65, 2), sample(128, 3), sample(129, 4), sample(300, 5)]
    for n in range(301):
        data = sample(n, 7)
        for name in ("md5", "sha1", "sha256", "sha512"):
            driver.ask("%s len %d" % (name, n), name, [data], hashlib.new(name, data).hexdigest().encode())
        key = keys[n % len(keys)]
        for op, name in (("hmacSha256", "sha256"), ("hmacSha512", "sha512"), ("hmacMd5", "md5")):
            driver.ask("%s len %d" % (op, n), op, [key, data], hmac.new(key, data, name).hexdigest().encode())
            driver.ask("%s key len %d" % (op, n), op, [data, b"message"], hmac.new(data, b"message", name).hexdigest().encode())
    for n in range(0, 101, 3):
        password, salt = sample(n % 70, 9), sample(n % 40, 11)
        iterations = 1 + n % 5
        expected = hashlib.pbkdf2_hmac("sha256", password, salt, iterations, n).hex().encode() if n else b""
        driver.ask("pbkdf2 len %d" % n, "pbkdf2", [password, salt, str(iterations).encode(), str(n).encode()], expected)


def openssl_checks(driver):
    if not shutil.which("openssl"):
        print("openssl not found: its checks are skipped")
        return
    key_text = b"reference key"
    aes_key = hashlib.sha256(key_text).hexdigest()
    iv = "000102030405060708090a0b0c0d0e0f"
    for n in range(301):
        plain = sample(n, 13)
        cipher = subprocess.run(["openssl", "enc", "-aes-256-cbc", "-K", aes_key, "-iv", iv],
                                input=plain, capture_output=True, check=True).stdout
        driver.ask("aesEncrypt len %d" % n, "aesEncrypt", [key_text, plain, iv.encode()], cipher.hex().encode())
        driver.ask("aesDecrypt len %d" % n, "aesDecrypt", [key_text, cipher.hex().encode(), iv.encode()], plain)
    for n in (0, 1, 55, 56, 63, 64, 65, 111, 112, 127, 128, 129, 300):
        data = sample(n, 17)
        for name in ("md5", "sha1", "sha256", "sha512"):
            out = subprocess.run(["openssl", "dgst", "-" + name, "-r"], input=data, capture_output=True,
                                 check=True).stdout
            driver.ask("openssl %s len %d" % (name, n), name, [data], out.split()[0])


def random_document(rng, depth=0):
    kind = rng.randrange(8 if depth < 5 else 5)
    if kind == 0:
        return None
    if kind == 1:
        return rng.random() < 0.5
    if kind == 2:
        return rng.choice([rng.randrange(-10**15, 10**15), rng.uniform(-1e6, 1e6), rng.random() * 10 ** rng.randrange(-30, 30)])
    if kind in (3, 4):
        alphabet = "ab\"\\/\n\t\x01\x1f é€😀{}[],:"
        return "".join(rng.choice(alphabet) for _ in range(rng.randrange(12)))
    if kind in (5, 6):
        return [random_document(rng, depth + 1) for _ in range(rng.randrange(5))]
    return {"k%d%s" % (i, rng.choice(["", "é", "\""])): random_document(rng, depth + 1) for i in range(rng.randrange(5))}


def json_round_trips(driver):
    rng = random.Random(2024)
    for i in range(400):
        document = random_document(rng)
        text = json.dumps(document, ensure_ascii=(i % 2 == 0), indent=(None if i % 3 else 2))
        driver.ask("json document %d" % i, "json", [text.encode()],
                   lambda got, document=document: json.loads(got.decode()) == document)


def codecs(driver):
    for n in range(301):
        data = sample(n, 19)
        driver.ask("base64 len %d" % n, "base64Encode", [data], base64.b64encode(data))
        driver.ask("base64 decode len %d" % n, "base64Decode", [base64.b64encode(data)], data)
        driver.ask("base64url len %d" % n, "base64UrlEncode", [data], base64.urlsafe_b64encode(data).rstrip(b"="))
        driver.ask("hex len %d" % n, "hexEncode", [data], data.hex().encode())
        driver.ask("url len %d" % n, "urlEncode", [data], urllib.parse.quote_from_bytes(data, safe="").encode())
        quoted = urllib.parse.quote_from_bytes(data, safe="").encode()
        driver.ask("url decode len %d" % n, "urlDecode", [quoted], urllib.parse.unquote_to_bytes(quoted))
        text = data.decode("latin-1")
        escaped = html.escape(text, quote=True).replace("&#x27;", "&#39;").encode("latin-1")
        driver.ask("html len %d" % n, "htmlEscape", [data], escaped)
        driver.ask("html unescape len %d" % n, "htmlUnescape", [escaped], data)


def main():
    driver = Driver(sys.argv[1])
    digests_and_macs(driver)
    openssl_checks(driver)
    json_round_trips(driver)
    codecs(driver)
    failures = driver.check()
    print("%d checks, %d mismatches" % (len(driver.requests), failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
