# A recursive descent evaluator of arithmetic over a string: generated expressions with blanks,
# parentheses, unary minus, + - * and numbers of several digits are read one character at a time
# (a substring per character, compared with literals) and evaluated modulo a prime.
MOD = 1000003
seed = 5


def next_(limit):
    global seed
    seed = (seed * 1103515245 + 12345) % 2147483648
    return (seed // 65536) % limit


def generate(depth):
    pick = next_(10)
    if depth == 0 or pick < 3:
        return "" + str(next_(1000))
    if pick == 3:
        return "-" + generate(depth - 1)
    if pick == 4:
        return "(" + generate(depth - 1) + ")"
    ops = "+-*"
    left = generate(depth - 1)
    k = next_(3)
    return left + " " + ops[k:k + 1] + " " + generate(depth - 1)


source = ""
pos = 0


def norm(v):
    return ((v % MOD) + MOD) % MOD


def peek():
    global pos
    while pos < len(source) and source[pos:pos + 1] == " ":
        pos = pos + 1
    if pos < len(source):
        return source[pos:pos + 1]
    return ""


digits = "0123456789"


def digit_of(c):
    if c < "0" or c > "9":
        return -1
    for d in range(10):
        if digits[d:d + 1] == c:
            return d
    return -1


def number():
    global pos
    value = 0
    peek()
    while pos < len(source):
        d = digit_of(source[pos:pos + 1])
        if d < 0:
            break
        value = value * 10 + d
        pos = pos + 1
    return value


def factor():
    global pos
    c = peek()
    if c == "(":
        pos = pos + 1
        inner = sum_()
        peek()
        pos = pos + 1
        return inner
    if c == "-":
        pos = pos + 1
        return norm(0 - factor())
    return number()


def product():
    global pos
    value = factor()
    while peek() == "*":
        pos = pos + 1
        value = norm(value * factor())
    return value


def sum_():
    global pos
    value = product()
    while True:
        c = peek()
        if c == "+":
            pos = pos + 1
            value = norm(value + product())
        elif c == "-":
            pos = pos + 1
            value = norm(value - product())
        else:
            break
    return value


total = 0
characters = 0
for i in range(1500):
    source = generate(6)
    pos = 0
    value = sum_()
    total = (total * 7 + value) % MOD
    characters = characters + len(source)
    if i % 500 == 0:
        print(len(source), value)
print(characters, total)
