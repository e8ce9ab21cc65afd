class TreeNode:
    __slots__ = ('key', 'left', 'right')
    def __init__(self):
        self.key = 0; self.left = None; self.right = None
def insert(root, key):
    node = root
    while True:
        if key < node.key:
            if node.left is None:
                made = TreeNode(); made.key = key; node.left = made; return
            node = node.left
        else:
            if node.right is None:
                made = TreeNode(); made.key = key; node.right = made; return
            node = node.right
def total(node):
    if node is None:
        return 0
    return node.key + total(node.left) + total(node.right)
def height(node):
    if node is None:
        return 0
    l = height(node.left)
    r = height(node.right)
    if l > r:
        return l + 1
    return r + 1
root = TreeNode(); root.key = 500000
seed = 11
for i in range(2000):
    seed = (seed * 1103515245 + 12345) % 2147483648
    insert(root, seed % 1000000)
s = 0
for round in range(600):
    s = s + total(root) % 1000 + height(root)
print(s)
