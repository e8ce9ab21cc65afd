class Counter:
    def __init__(self):
        self.value = 0
    def add(self, n):
        self.value = self.value + n

c = Counter()
for i in range(1000000):
    c.add(1)
print(c.value)
