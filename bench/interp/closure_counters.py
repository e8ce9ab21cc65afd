def make_counter(step):
    count = 0
    def counter():
        nonlocal count
        count = count + step
        return count
    return counter

counters = []
for i in range(10):
    counters.append(make_counter(i + 1))
total = 0
for round in range(200000):
    for i in range(10):
        counter = counters[i]
        total = total + counter() % 7
print(total)
