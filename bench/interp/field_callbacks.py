# Records that carry their behaviour in fields: validation rules and pricing stages, each an
# instance whose `check` or `apply` field holds a lambda, called as rule.check(x) and
# stage.apply(x) over a stream of orders; one stage's lambda is replaced halfway.
class Rule:
    def __init__(self, name, check):
        self.name = name
        self.check = check
        self.failed = 0


class Stage:
    def __init__(self, name, apply):
        self.name = name
        self.apply = apply
        self.calls = 0


limit = 900
rules = [
    Rule("positive", lambda x: x > 0),
    Rule("under limit", lambda x: x < limit),
    Rule("not thirteen", lambda x: x % 13 != 0),
    Rule("even hundreds", lambda x: (x // 100) % 2 == 0),
]
taxed = 0


def tax(p):
    global taxed
    taxed += 1
    return p + p * 8 // 100


stages = [
    Stage("discount", lambda p: p - p // 10),
    Stage("tax", tax),
    Stage("round", lambda p: (p + 4) // 5 * 5),
    Stage("fee", lambda p: p + 3),
]


def main():
    seed = 7
    accepted = 0
    revenue = 0
    for i in range(200000):
        seed = (seed * 1103515245 + 12345) % 2147483648
        amount = seed // 65536 % 1000
        ok = True
        for current in rules:
            if not current.check(amount):
                current.failed += 1
                ok = False
                break
        if ok:
            accepted += 1
            price = amount * 3
            for current in stages:
                price = current.apply(price)
                current.calls += 1
            revenue = (revenue + price) % 1000000007
        if i == 100000:
            stages[3].apply = lambda p: p + 5
    for r in rules:
        print(r.name, r.failed)
    for s in stages:
        print(s.name, s.calls)
    print(accepted, revenue, taxed)


main()
