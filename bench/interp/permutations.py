n = 9
items = [i + 1 for i in range(n)]
counters = [0] * n
def score(items, n):
    s = 0
    for i in range(n):
        s = s + items[i] * (i + 1)
    return s % 1000
total = score(items, n)
count = 1
i = 0
while i < n:
    if counters[i] < i:
        if i % 2 == 0:
            items[0], items[i] = items[i], items[0]
        else:
            k = counters[i]
            items[k], items[i] = items[i], items[k]
        total = total + score(items, n)
        count += 1
        counters[i] += 1
        i = 0
    else:
        counters[i] = 0
        i += 1
print(count, total)
