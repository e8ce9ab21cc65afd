class RangeFailure(Exception):
    def __init__(self, message):
        super().__init__(message)
        self.name = "RangeFailure"
        self.message = message
class ValueFailure(Exception):
    def __init__(self, message):
        super().__init__(message)
        self.name = "ValueError"
        self.message = message
def check(x):
    if x % 4 == 1:
        raise ValueFailure("bad value " + str(x))
    if x % 4 == 2:
        raise RangeFailure("out of range " + str(x))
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
    except (ValueFailure, RangeFailure) as e:
        caught += 1
        chars += len(e.name) + len(e.message)
print(caught, total, chars)
