# A discrete-event simulation: events are (time, id) tuples kept in a binary heap array; each
# event handled schedules one or two later events.
def before(a, b):
    if a[0] != b[0]:
        return a[0] < b[0]
    return a[1] < b[1]


def push(heap, item):
    heap.append(item)
    i = len(heap) - 1
    while i > 0:
        p = (i - 1) // 2
        if before(heap[p], item):
            break
        heap[i] = heap[p]
        i = p
    heap[i] = item


def pop(heap):
    top = heap[0]
    last = heap.pop()
    size = len(heap)
    if size == 0:
        return top
    i = 0
    while True:
        c = 2 * i + 1
        if c >= size:
            break
        if c + 1 < size and before(heap[c + 1], heap[c]):
            c = c + 1
        if before(last, heap[c]):
            break
        heap[i] = heap[c]
        i = c
    heap[i] = last
    return top


heap = []
seed = 9
for id in range(300):
    seed = (seed * 1103515245 + 12345) % 2147483648
    push(heap, (seed % 1000, id))
handled = 0
check = 0
next_id = 300
while handled < 60000:
    event = pop(heap)
    handled = handled + 1
    check = (check * 7 + event[0] + event[1]) % 1000000007
    seed = (seed * 1103515245 + 12345) % 2147483648
    push(heap, (event[0] + 1 + seed % 500, next_id))
    next_id = next_id + 1
    if seed % 7 == 0 and len(heap) < 2000:
        push(heap, (event[0] + 1 + seed % 50, next_id))
        next_id = next_id + 1
print(handled, len(heap), check)
