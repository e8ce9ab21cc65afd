class Counter:
    def __init__(self):
        self.n = 0
    def step(self):
        self.n = self.n + 1
        return 1

class Summer:
    def __init__(self):
        self.total = 0
        self.next = 1
    def step(self):
        self.total = self.total + self.next
        self.next = self.next + 2
        return 2

class Toggler:
    def __init__(self):
        self.on = False
        self.flips = 0
    def step(self):
        self.on = not self.on
        if self.on:
            self.flips = self.flips + 1
        return 3

tasks = []
for i in range(30):
    if i % 3 == 0:
        tasks.append(Counter())
    elif i % 3 == 1:
        tasks.append(Summer())
    else:
        tasks.append(Toggler())
work = 0
for round in range(100000):
    for i in range(len(tasks)):
        task = tasks[i]
        work = work + task.step()
print(work)
