# The game of life on a 2D grid of ints whose edges wrap around: neighbours counted by loops over
# the offsets, each generation built as new rows, the living cells counted and folded into a sum.
size = 48
seed = 7
grid = []
for y in range(size):
    row = []
    for x in range(size):
        seed = (seed * 1103515245 + 12345) % 2147483648
        if (seed // 65536) % 4 == 0:
            row.append(1)
        else:
            row.append(0)
    grid.append(row)


def neighbours(g, x, y):
    n = 0
    for dy in range(-1, 2):
        row = g[(y + dy + size) % size]
        for dx in range(-1, 2):
            if dx != 0 or dy != 0:
                n = n + row[(x + dx + size) % size]
    return n


checksum = 0
for generation in range(30):
    nxt = []
    alive = 0
    for y in range(size):
        row = []
        above = grid[y]
        for x in range(size):
            n = neighbours(grid, x, y)
            if n == 3 or (n == 2 and above[x] == 1):
                row.append(1)
                alive = alive + 1
            else:
                row.append(0)
        nxt.append(row)
    grid = nxt
    checksum = (checksum * 31 + alive) % 1000000007
    if generation % 10 == 0:
        print(generation, alive)
line = ""
for x in range(size):
    if grid[size // 2][x] == 1:
        line += "#"
    else:
        line += "."
print(line)
print(checksum)
