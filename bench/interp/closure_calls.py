step = 3
def make():
    return lambda x: x + step
add = make()
total = 0
for i in range(1000000):
    total = add(total)
print(total)
