# A double-ended queue class over a ring of int slots with modulo indexing, growing by doubling;
# it drives a sliding-window maximum and a round-robin rotation through its methods.
class Deque:
    def __init__(self):
        self.slots = []
        self.head = 0
        self.count = 0

    def init(self, capacity):
        for i in range(capacity):
            self.slots.append(0)

    def size(self):
        return self.count

    def get(self, i):
        return self.slots[(self.head + i) % len(self.slots)]

    def grow(self):
        bigger = []
        capacity = len(self.slots)
        for i in range(capacity * 2):
            if i < self.count:
                bigger.append(self.slots[(self.head + i) % capacity])
            else:
                bigger.append(0)
        self.slots = bigger
        self.head = 0

    def push_back(self, value):
        if self.count == len(self.slots):
            self.grow()
        self.slots[(self.head + self.count) % len(self.slots)] = value
        self.count = self.count + 1

    def push_front(self, value):
        if self.count == len(self.slots):
            self.grow()
        self.head = (self.head + len(self.slots) - 1) % len(self.slots)
        self.slots[self.head] = value
        self.count = self.count + 1

    def pop_front(self):
        value = self.slots[self.head]
        self.head = (self.head + 1) % len(self.slots)
        self.count = self.count - 1
        return value

    def pop_back(self):
        self.count = self.count - 1
        return self.slots[(self.head + self.count) % len(self.slots)]

    def front(self):
        return self.slots[self.head]

    def back(self):
        return self.slots[(self.head + self.count - 1) % len(self.slots)]


values = []
seed = 13
for i in range(40000):
    seed = (seed * 1103515245 + 12345) % 2147483648
    values.append(seed % 1000)
window = Deque()
window.init(4)
k = 50
total = 0
for i in range(len(values)):
    while window.size() > 0:
        if values[window.back()] > values[i]:
            break
        window.pop_back()
    window.push_back(i)
    if window.front() <= i - k:
        window.pop_front()
    if i >= k - 1:
        total = total + values[window.front()]
ring = Deque()
ring.init(2)
for i in range(1000):
    ring.push_back(values[i])
mixed = 0
for step in range(60000):
    v = ring.pop_front()
    mixed = (mixed * 7 + v + ring.get(step % ring.size())) % 1000000007
    if v % 2 == 0:
        ring.push_back(v + 1)
    else:
        ring.push_front(v // 2)
        ring.push_back(ring.pop_front() + 3)
print(total, mixed, ring.size(), ring.front(), ring.back())
