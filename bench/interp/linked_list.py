import sys
sys.setrecursionlimit(10000)

class Node:
    def __init__(self):
        self.value = 0
        self.next = None

def build(n):
    head = None
    for i in range(n):
        node = Node()
        node.value = i
        node.next = head
        head = node
    return head

def sum_list(node):
    if node is None:
        return 0
    return node.value + sum_list(node.next)

def count_even(node):
    if node is None:
        return 0
    rest = count_even(node.next)
    if node.value % 2 == 0:
        return rest + 1
    return rest

lst = build(500)
total = 0
for round in range(1500):
    total = total + sum_list(lst) + count_even(lst)
print(total)
