# Connected components of generated graphs by union-find over int arrays: find compresses the
# path it walked, union joins by size; edges arrive in batches, with the component count, the
# largest component and connectivity queries reported after each batch.
seed = 17


def next_int(limit):
    global seed
    seed = (seed * 1103515245 + 12345) % 2147483648
    return (seed // 65536) % limit


parent = []
size = []


def reset(n):
    parent.clear()
    size.clear()
    for i in range(n):
        parent.append(i)
        size.append(1)


def find(x):
    root = x
    while parent[root] != root:
        root = parent[root]
    while parent[x] != root:
        up = parent[x]
        parent[x] = root
        x = up
    return root


def union(a, b):
    ra = find(a)
    rb = find(b)
    if ra == rb:
        return False
    if size[ra] < size[rb]:
        t = ra
        ra = rb
        rb = t
    parent[rb] = ra
    size[ra] += size[rb]
    return True


total = 0
for graph in range(8):
    n = 20000 + graph * 4000
    reset(n)
    components = n
    largest = 1
    for batch in range(8):
        edges = n // 8
        for e in range(edges):
            a = next_int(n)
            b = a + 1 + next_int(40)
            if next_int(4) == 0:
                b = next_int(n)
            if b >= n:
                b -= n
            if union(a, b):
                components -= 1
                s = size[find(a)]
                if s > largest:
                    largest = s
        connected = 0
        for q in range(3000):
            if find(next_int(n)) == find(next_int(n)):
                connected += 1
        total += components + connected
        print(graph, batch, components, largest, connected)
    singles = 0
    roots = 0
    for i in range(n):
        if find(i) == i:
            roots += 1
            if size[i] == 1:
                singles += 1
    print(graph, roots, singles)
print(total)
