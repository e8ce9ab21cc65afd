# Writes a 100 MiB file and reads it back whole; the path is the first argument.
import os
import sys

path = sys.argv[1]
data = b"0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ\r\n0123456789abcdefghijklmnopqrstuvwxy\n"
for _ in range(20):
    data = data + data
with open(path, "wb") as f:
    f.write(data)
with open(path, "rb") as f:
    back = f.read()
if len(back) != len(data):
    print("read back %d of %d bytes" % (len(back), len(data)))
os.remove(path)
