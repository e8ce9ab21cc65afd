# A sparse matrix kept as rows of column and value arrays, built from generated entries; entries
# are also found by keys made by interpolation ("r,c") in a sorted key table searched by binary
# search. The matrix multiplies a vector again and again (mod a prime), and is transposed.
n = 300
seed = 13
def next_(limit):
    global seed
    seed = (seed * 1103515245 + 12345) % 2147483648
    return (seed // 65536) % limit
cols = []
vals = []
for r in range(n):
    cols.append([])
    vals.append([])
keys = []
keyed = []
def find(key):
    lo = 0
    hi = len(keys)
    while lo < hi:
        mid = (lo + hi) // 2
        probe = keys[mid]
        if probe == key:
            return mid
        if probe < key:
            lo = mid + 1
        else:
            hi = mid
    return -1 - lo
def set_(r, c, v):
    key = f"{r},{c}"
    at = find(key)
    if at >= 0:
        keyed[at] = keyed[at] + v
        return
    slot = -1 - at
    keys.append(key)
    keyed.append(0)
    j = len(keys) - 1
    while j > slot:
        keys[j] = keys[j - 1]
        keyed[j] = keyed[j - 1]
        j -= 1
    keys[slot] = key
    keyed[slot] = v
    cols[r].append(c)
    vals[r].append(v)
for i in range(3000):
    r = next_(n)
    set_(r, (r + next_(40)) % n, 1 + next_(9))
vector = []
for i in range(n):
    vector.append(1 + i % 7)
for round_ in range(60):
    out = []
    for r in range(n):
        s = 0
        row_cols = cols[r]
        row_vals = vals[r]
        for k in range(len(row_cols)):
            s = (s + row_vals[k] * vector[row_cols[k]]) % 1000003
        out.append(s)
    vector = out
check = 0
for i in range(n):
    check = (check * 31 + vector[i]) % 1000000007
tcols = []
for r in range(n):
    tcols.append([])
stored = 0
for r in range(n):
    for k in range(len(cols[r])):
        tcols[cols[r][k]].append(r)
        stored += 1
hits = 0
sum_hits = 0
for i in range(20000):
    r = next_(n)
    c = (r + next_(50)) % n
    at = find(f"{r},{c}")
    if at >= 0:
        hits += 1
        sum_hits += keyed[at]
widest = 0
for c in range(n):
    if len(tcols[c]) > widest:
        widest = len(tcols[c])
print(len(keys), stored, check, widest)
print(hits, sum_hits, keys[0], keys[len(keys) - 1])
