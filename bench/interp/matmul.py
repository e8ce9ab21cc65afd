def make_matrix(n, seed):
    m = []
    s = seed
    for i in range(n):
        row = []
        for j in range(n):
            s = (s * 1103515245 + 12345) % 2147483648
            row.append((s // 65536) % 1000 / 1000.0 - 0.5)
        m.append(row)
    return m
def multiply(a, b, n):
    c = []
    for i in range(n):
        row = []
        for j in range(n):
            s = 0.0
            for k in range(n):
                s = s + a[i][k] * b[k][j]
            row.append(s)
        c.append(row)
    return c
n = 90
a = make_matrix(n, 1)
b = make_matrix(n, 2)
c = multiply(a, b, n)
c = multiply(c, a, n)
trace = 0.0
for i in range(n):
    trace = trace + c[i][i] + c[i][n - 1 - i]
print('%.6g' % trace)
