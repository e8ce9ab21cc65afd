# Heat spreading over a 2D grid of floats: each step averages every inner cell with its four
# neighbours into a second grid, then the two grids trade places.
n = 90
grid = []
nxt = []
for y in range(n):
    grid.append([0.0] * n)
    nxt.append([0.0] * n)
for x in range(n):
    grid[0][x] = 100.0
    nxt[0][x] = 100.0
for step in range(150):
    for y in range(1, n - 1):
        up = grid[y - 1]
        row = grid[y]
        down = grid[y + 1]
        out = nxt[y]
        for x in range(1, n - 1):
            out[x] = (row[x] * 4.0 + up[x] + down[x] + row[x - 1] + row[x + 1]) * 0.125
    grid, nxt = nxt, grid
total = 0.0
peak = 0.0
for y in range(1, n - 1):
    for x in range(1, n - 1):
        total = total + grid[y][x]
        if grid[y][x] > peak and y > 1:
            peak = grid[y][x]
print('%.6g %.6g %.6g' % (total, peak, grid[n // 2][n // 2]))
