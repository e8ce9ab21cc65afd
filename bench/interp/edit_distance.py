def sequence(seed, n):
    out = []
    s = seed
    for i in range(n):
        s = (s * 1103515245 + 12345) % 2147483648
        out.append((s // 65536) % 4)
    return out
def distance(a, b):
    n = len(a)
    m = len(b)
    dp = []
    for i in range(n + 1):
        dp.append([0] * (m + 1))
    for i in range(n + 1):
        dp[i][0] = i
    for j in range(m + 1):
        dp[0][j] = j
    for i in range(1, n + 1):
        for j in range(1, m + 1):
            cost = 1
            if a[i - 1] == b[j - 1]:
                cost = 0
            best = dp[i - 1][j] + 1
            ins = dp[i][j - 1] + 1
            if ins < best:
                best = ins
            sub = dp[i - 1][j - 1] + cost
            if sub < best:
                best = sub
            dp[i][j] = best
    return dp[n][m]
total = 0
for k in range(6):
    a = sequence(k * 2 + 1, 300)
    b = sequence(k * 2 + 2, 280)
    total += distance(a, b)
print(total)
