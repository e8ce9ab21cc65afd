def check(x):
    if x % 4 != 0:
        raise ValueError("bad value " + str(x))
    return x // 4
def process(x):
    y = check(x * 3 + 1)
    return y + 1
caught = 0
total = 0
chars = 0
for i in range(100000):
    try:
        total = total + process(i)
    except ValueError as e:
        caught += 1
        chars += len(str(e))
print(caught, total, chars)
