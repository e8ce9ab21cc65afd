class MinHeap:
    def __init__(self):
        self.keys = []; self.vals = []; self.size = 0
    def push(self, k, v):
        keys = self.keys; vals = self.vals
        if self.size == len(keys):
            keys.append(0); vals.append(0)
        i = self.size
        self.size += 1
        while i > 0:
            p = (i - 1) // 2
            if keys[p] <= k:
                break
            keys[i] = keys[p]; vals[i] = vals[p]
            i = p
        keys[i] = k; vals[i] = v
    def pop_value(self):
        keys = self.keys; vals = self.vals
        top = vals[0]
        self.size -= 1
        size = self.size
        k = keys[size]; v = vals[size]
        i = 0
        while True:
            c = 2 * i + 1
            if c >= size:
                break
            if c + 1 < size and keys[c + 1] < keys[c]:
                c += 1
            if k <= keys[c]:
                break
            keys[i] = keys[c]; vals[i] = vals[c]
            i = c
        keys[i] = k; vals[i] = v
        return top
n = 6000
degree = 6
adj_to = []; adj_w = []
seed = 7
for i in range(n * degree):
    seed = (seed * 1103515245 + 12345) % 2147483648
    adj_to.append(seed % n)
    seed = (seed * 1103515245 + 12345) % 2147483648
    adj_w.append(1 + seed % 100)
dist = [0] * n
total = 0
for source in range(4):
    for i in range(n):
        dist[i] = 1000000000
    heap = MinHeap()
    dist[source] = 0
    heap.push(0, source)
    while heap.size > 0:
        d = heap.keys[0]
        u = heap.pop_value()
        if d > dist[u]:
            continue
        for e in range(u * degree, u * degree + degree):
            v = adj_to[e]
            nd = d + adj_w[e]
            if nd < dist[v]:
                dist[v] = nd
                heap.push(nd, v)
    s = 0
    for i in range(n):
        if dist[i] < 1000000000:
            s += dist[i]
    total += s % 1000003
print(total)
