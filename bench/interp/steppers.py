def make_stepper(start, step):
    value = start
    calls = 0
    def stepper(limit):
        nonlocal value, calls
        calls = calls + 1
        value = value + step
        if value > limit:
            value = value - limit
        return value + calls % 3
    return stepper
steppers = [make_stepper(i, i * 2 + 1) for i in range(8)]
total = 0
for round in range(150000):
    for i in range(8):
        stepper = steppers[i]
        total = (total + stepper(1000)) % 1000003
print(total)
