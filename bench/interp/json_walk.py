# A JSON-like tree of nested arrays holding ints, strings and further arrays, walked by recursive
# functions that tell the kinds apart at run time: sizes, sums, depth and a text rendering.
seed = 5
words = ["id", "name", "tags", "x", "y", "value", "items", "ok"]

def build(depth):
    global seed
    seed = (seed * 1103515245 + 12345) % 2147483648
    pick = seed % 10
    if depth == 0 or pick < 3:
        if pick % 2 == 0:
            return seed % 1000
        return words[(seed // 16) % 8]
    node = []
    width = 2 + (seed // 64) % 4
    for i in range(width):
        node.append(build(depth - 1))
    return node

def count(v):
    if type(v) is list:
        n = 1
        for i in range(len(v)):
            n = n + count(v[i])
        return n
    return 1

def total_of(v):
    if type(v) is int:
        return v
    if type(v) is str:
        return len(v)
    total = 0
    for i in range(len(v)):
        total = total + total_of(v[i])
    return total

def depth_of(v):
    if type(v) is not list:
        return 0
    deepest = 0
    for i in range(len(v)):
        d = depth_of(v[i])
        if d > deepest:
            deepest = d
    return deepest + 1

def render(v):
    if type(v) is int:
        return f"{v}"
    if type(v) is str:
        return "\"" + v + "\""
    out = "["
    for i in range(len(v)):
        if i > 0:
            out += ","
        out += render(v[i])
    return out + "]"

trees = []
for i in range(16):
    trees.append(build(7))
nodes = 0
total = 0
deepest = 0
text_length = 0
for rnd in range(8):
    for i in range(len(trees)):
        tree = trees[i]
        nodes = nodes + count(tree)
        total = total + total_of(tree)
        d = depth_of(tree)
        if d > deepest:
            deepest = d
        text_length = text_length + len(render(tree))
print(nodes, total, deepest, text_length)
print(render(trees[0])[0:60])
