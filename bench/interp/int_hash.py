# An open-addressing hash table keyed by ints (multiplicative hashing, linear probing), filled and
# probed with keys from a generator; bits of the keys counted by halving.
capacity = 65536
keys = [-1] * capacity
values = [0] * capacity


def slot(key):
    return (key * 40503) % 2147483647 % capacity


def put(key, value):
    i = slot(key)
    while keys[i] != -1:
        if keys[i] == key:
            values[i] = values[i] + value
            return
        i = (i + 1) % capacity
    keys[i] = key
    values[i] = value


def get(key):
    i = slot(key)
    while keys[i] != -1:
        if keys[i] == key:
            return values[i]
        i = (i + 1) % capacity
    return 0


def popcount(x):
    bits = 0
    while x > 0:
        bits = bits + x % 2
        x = x // 2
    return bits


seed = 21
for i in range(40000):
    seed = (seed * 1103515245 + 12345) % 2147483648
    put(seed % 100000, 1)
found = 0
bits = 0
for i in range(60000):
    seed = (seed * 1103515245 + 12345) % 2147483648
    key = seed % 100000
    found = found + get(key)
    bits = bits + popcount(key)
print(found, bits)
