# Integer number theory: primes by trial division, greatest common divisors by Euclid, modular
# powers by squaring, and digit sums, over ranges of ints.
def is_prime(n):
    if n < 2:
        return False
    if n % 2 == 0:
        return n == 2
    d = 3
    while d * d <= n:
        if n % d == 0:
            return False
        d = d + 2
    return True

def gcd(a, b):
    while b != 0:
        t = a % b
        a = b
        b = t
    return a

def modpow(base, exponent, modulus):
    result = 1
    b = base % modulus
    e = exponent
    while e > 0:
        if e % 2 == 1:
            result = result * b % modulus
        b = b * b % modulus
        e = e // 2
    return result

def digit_sum(n):
    s = 0
    while n > 0:
        s = s + n % 10
        n = n // 10
    return s

primes = 0
last_prime = 0
for n in range(60000):
    if is_prime(n):
        primes = primes + 1
        last_prime = n
coprime = 0
gcd_sum = 0
for a in range(1, 300):
    for b in range(1, 300):
        g = gcd(a * 7 + 3, b * 5 + 1)
        gcd_sum = gcd_sum + g
        if g == 1:
            coprime = coprime + 1
agree = 0
powers = 0
for n in range(3, 20000, 2):
    fermat = modpow(2, n - 1, n) == 1
    if fermat == is_prime(n):
        agree = agree + 1
    powers = (powers + modpow(n, 65537, 1000000007)) % 1000000007
digits = 0
for n in range(100000):
    digits = digits + digit_sum(n * 7)
print(primes, last_prime, coprime, gcd_sum, agree, powers, digits)
