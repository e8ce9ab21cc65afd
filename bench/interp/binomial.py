combine = lambda a, b: a + b
def choose(n, k):
    if k == 0 or k == n:
        return 1
    left = choose(n - 1, k - 1)
    right = choose(n - 1, k)
    return combine(left, right)
print(choose(23, 11))
