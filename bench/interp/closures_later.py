# Closures made in loops, each capturing its own loop value, kept in arrays and called later;
# adders and multipliers composed into pipelines and applied over a range.
def adder(k):
    return lambda x: x + k

def scaler(k):
    return lambda x: x * k % 1000003

def compose(f, g):
    return lambda x: g(f(x))

def doubled(captured):
    return lambda x: x + captured * 2

steps = []
for i in range(40):
    captured = i
    if i % 3 == 0:
        steps.append(doubled(captured))
    elif i % 3 == 1:
        steps.append(adder(captured))
    else:
        steps.append(scaler(captured + 2))
pipelines = []
for i in range(8):
    f = steps[i]
    for j in range(1, 5):
        f = compose(f, steps[(i * 5 + j) % 40])
    pipelines.append(f)
total = 0
for x in range(20000):
    for p in range(len(pipelines)):
        run = pipelines[p]
        total = (total + run(x)) % 1000000007
direct = 0
for rnd in range(1500):
    for i in range(len(steps)):
        step = steps[i]
        direct = (direct + step(rnd)) % 1000000007
print(total, direct)
