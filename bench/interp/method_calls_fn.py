class Counter:
    def __init__(self):
        self.value = 0
    def add(self, n):
        self.value = self.value + n

def main():
    c = Counter()
    i = 0
    while i < 1000000:
        c.add(1)
        i = i + 1
    print(c.value)

main()
