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

def main():
    total = 0
    round = 0
    while round < 20:
        total = total + count(build(16))
        round = round + 1
    print(total)

main()
