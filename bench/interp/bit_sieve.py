# A sieve of Eratosthenes over a bitset packed 30 bits to an int, written with while loops: bits
# set and tested by division and remainder by powers of two, then primes, twin primes and the
# widest gap counted by walking the set, and the set's bits counted word by word.
limit = 400000
pow2 = []
power = 1
for i in range(30):
    pow2.append(power)
    power = power * 2
words = []
w = 0
while w <= limit // 30:
    words.append(0)
    w += 1
def is_set(i):
    return (words[i // 30] // pow2[i % 30]) % 2 == 1
def mark(i):
    if not is_set(i):
        words[i // 30] += pow2[i % 30]
mark(0)
mark(1)
n = 2
while n * n <= limit:
    if not is_set(n):
        m = n * n
        while m <= limit:
            mark(m)
            m += n
    n += 1
primes = 0
twins = 0
widest = 0
widest_at = 0
last = 2
total = 0
k = 2
while k <= limit:
    if not is_set(k):
        primes += 1
        total = (total + k * primes) % 1000000007
        if k - last == 2:
            twins += 1
        if k - last > widest:
            widest = k - last
            widest_at = last
        last = k
    k += 1
ones = 0
for i in range(len(words)):
    word = words[i]
    while word > 0:
        ones += word % 2
        word = word // 2
print(primes, twins, widest, widest_at, last, total)
print(len(words), ones)
