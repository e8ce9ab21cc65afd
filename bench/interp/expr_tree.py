# An expression tree of instances of four classes, evaluated and measured by recursive calls of
# the same method names through untyped children.
class Num:
    def __init__(self):
        self.value = 0

    def eval(self, x):
        return self.value

    def size(self):
        return 1


class Var:
    def eval(self, x):
        return x

    def size(self):
        return 1


class Add:
    def __init__(self):
        self.left = None
        self.right = None

    def eval(self, x):
        return (self.left.eval(x) + self.right.eval(x)) % 1000003

    def size(self):
        return 1 + self.left.size() + self.right.size()


class Mul:
    def __init__(self):
        self.left = None
        self.right = None

    def eval(self, x):
        return (self.left.eval(x) * self.right.eval(x)) % 1000003

    def size(self):
        return 1 + self.left.size() + self.right.size()


seed = 17


def build(depth):
    global seed
    seed = (seed * 1103515245 + 12345) % 2147483648
    pick = seed % 10
    if depth == 0 or pick < 2:
        if pick % 2 == 0:
            leaf = Num()
            leaf.value = seed % 100
            return leaf
        return Var()
    if pick < 6:
        node = Add()
        node.left = build(depth - 1)
        node.right = build(depth - 1)
        return node
    node = Mul()
    node.left = build(depth - 1)
    node.right = build(depth - 1)
    return node


tree = build(18)
total = 0
for x in range(150):
    total = (total + tree.eval(x)) % 1000003
print(tree.size(), total)
