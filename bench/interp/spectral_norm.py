def entry(i, j):
    ij = i + j
    return 1.0 / (0.5 * ij * (ij + 1) + i + 1)
def times_a(v, out, n):
    for i in range(n):
        s = 0.0
        for j in range(n):
            s = s + entry(i, j) * v[j]
        out[i] = s
def times_at(v, out, n):
    for i in range(n):
        s = 0.0
        for j in range(n):
            s = s + entry(j, i) * v[j]
        out[i] = s
n = 200
u = [1.0] * n
v = [0.0] * n
tmp = [0.0] * n
for _ in range(10):
    times_a(u, tmp, n); times_at(tmp, v, n)
    times_a(v, tmp, n); times_at(tmp, u, n)
vbv = 0.0
vv = 0.0
for i in range(n):
    vbv += u[i] * v[i]
    vv += v[i] * v[i]
print('%.6g' % (vbv / vv))
