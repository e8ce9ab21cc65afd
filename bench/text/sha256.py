# SHA-256 of 256 MB.
import hashlib
s = b"0123456789abcdef"
while len(s) < 268435456:
    s = s + s
print(hashlib.sha256(s).hexdigest())
