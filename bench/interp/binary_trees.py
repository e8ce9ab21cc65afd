class Tree:
    def __init__(self):
        self.left = None
        self.right = None

def build(depth):
    t = Tree()
    if depth > 0:
        t.left = build(depth - 1)
        t.right = build(depth - 1)
    return t

def count(t):
    if t.left is None:
        return 1
    return 1 + count(t.left) + count(t.right)

total = 0
for _ in range(20):
    total = total + count(build(16))
print(total)
