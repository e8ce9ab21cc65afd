# A grid of characters kept as an array of row strings, as puzzle inputs come: the game of life
# run on it, each cell read as a one-character substring and each new row built by appends.
width = 48
height = 32
rows = []
seed = 29
for y in range(height):
    row = ""
    for x in range(width):
        seed = (seed * 1103515245 + 12345) % 2147483648
        if seed % 3 == 0:
            row += "#"
        else:
            row += "."
    rows.append(row)

def alive(grid, x, y):
    if x < 0 or y < 0 or x >= width or y >= height:
        return 0
    if grid[y][x:x + 1] == "#":
        return 1
    return 0

births = 0
for generation in range(40):
    nxt = []
    for y in range(height):
        row = ""
        for x in range(width):
            n = (alive(rows, x - 1, y - 1) + alive(rows, x, y - 1) + alive(rows, x + 1, y - 1) +
                 alive(rows, x - 1, y) + alive(rows, x + 1, y) +
                 alive(rows, x - 1, y + 1) + alive(rows, x, y + 1) + alive(rows, x + 1, y + 1))
            here = rows[y][x:x + 1]
            if n == 3 or (n == 2 and here == "#"):
                row += "#"
                if here == ".":
                    births = births + 1
            else:
                row += "."
        nxt.append(row)
    rows = nxt
living = 0
for y in range(height):
    cells = list(rows[y])
    for x in range(len(cells)):
        if cells[x] == "#":
            living = living + 1
print(births, living)
print(rows[0])
print(rows[height // 2])
