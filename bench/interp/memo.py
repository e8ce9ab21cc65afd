# Memoised recursion keyed by ints: Collatz chain lengths cached in an array, and partition counts
# cached in a table indexed by two ints.
import sys
sys.setrecursionlimit(10000)
limit = 100000
cache = [0] * limit
cache[1] = 1


def chain(n):
    if n < limit:
        known = cache[n]
        if known > 0:
            return known
    nxt = n // 2
    if n % 2 == 1:
        nxt = 3 * n + 1
    length = chain(nxt) + 1
    if n < limit:
        cache[n] = length
    return length


longest = 1
total = 0
for n in range(1, limit):
    length = chain(n)
    total = total + length
    if length > chain(longest):
        longest = n
size = 400
parts = [-1] * ((size + 1) * (size + 1))


# Ways to write n as a sum of parts no larger than k.
def partitions(n, k):
    if n == 0:
        return 1
    if k == 0:
        return 0
    key = n * (size + 1) + k
    known = parts[key]
    if known >= 0:
        return known
    ways = partitions(n, k - 1)
    if k <= n:
        ways = (ways + partitions(n - k, k)) % 1000000007
    parts[key] = ways
    return ways


print(longest, chain(longest), total, partitions(size, size))
