# Big integers as arrays of decimal digits, least significant first: factorials by multiplying
# with small ints, powers of two by doubling, Fibonacci numbers by adding two big numbers and
# products of two big numbers by long multiplication, each printed as text made from its digits.
def multiply_small(digits, k):
    carry = 0
    for i in range(len(digits)):
        p = digits[i] * k + carry
        digits[i] = p % 10
        carry = p // 10
    while carry > 0:
        digits.append(carry % 10)
        carry = carry // 10


def add(a, b):
    out = []
    carry = 0
    n = max(len(a), len(b))
    for i in range(n):
        s = carry
        if i < len(a):
            s += a[i]
        if i < len(b):
            s += b[i]
        out.append(s % 10)
        carry = s // 10
    if carry > 0:
        out.append(carry)
    return out


def multiply(a, b):
    out = []
    for i in range(len(a) + len(b)):
        out.append(0)
    for i in range(len(a)):
        carry = 0
        ai = a[i]
        for j in range(len(b)):
            t = out[i + j] + ai * b[j] + carry
            out[i + j] = t % 10
            carry = t // 10
        k = i + len(b)
        while carry > 0:
            t = out[k] + carry
            out[k] = t % 10
            carry = t // 10
            k += 1
    while len(out) > 1 and out[len(out) - 1] == 0:
        out.pop()
    return out


def text(digits):
    out = ""
    for i in range(len(digits) - 1, -1, -1):
        out += f"{digits[i]}"
    return out


def digit_sum(digits):
    s = 0
    for i in range(len(digits)):
        s += digits[i]
    return s


def brief(digits):
    t = text(digits)
    if len(t) <= 24:
        return t
    return t[0:12] + ".." + t[len(t) - 12:len(t)]


factorial = [1]
for n in range(1, 701):
    multiply_small(factorial, n)
    if n % 100 == 0:
        print("fact", n, len(factorial), digit_sum(factorial), brief(factorial))
power = [1]
for e in range(1, 4001):
    multiply_small(power, 2)
    if e % 500 == 0:
        print("pow2", e, len(power), digit_sum(power), brief(power))
a = [0]
b = [1]
for n in range(1, 3001):
    c = add(a, b)
    a = b
    b = c
    if n % 500 == 0:
        print("fib", n + 1, len(b), digit_sum(b), brief(b))
product = multiply(factorial, power)
print("product", len(product), digit_sum(product), brief(product))
square = multiply(b, b)
print("square", len(square), digit_sum(square), brief(square))
checks = 0
for i in range(40):
    checks += len(text(factorial)) % 9
print(checks)
