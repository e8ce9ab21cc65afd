-- Heat spreading over a 2D grid of floats: each step averages every inner cell with its four
-- neighbours into a second grid, then the two grids trade places.
local n = 90
local grid, nxt = {}, {}
for y = 0, n - 1 do
  local row, other = {}, {}
  for x = 0, n - 1 do row[x] = 0.0; other[x] = 0.0 end
  grid[y] = row; nxt[y] = other
end
for x = 0, n - 1 do grid[0][x] = 100.0; nxt[0][x] = 100.0 end
for step = 1, 150 do
  for y = 1, n - 2 do
    local up, row, down, out = grid[y - 1], grid[y], grid[y + 1], nxt[y]
    for x = 1, n - 2 do
      out[x] = (row[x] * 4.0 + up[x] + down[x] + row[x - 1] + row[x + 1]) * 0.125
    end
  end
  grid, nxt = nxt, grid
end
local total, peak = 0.0, 0.0
for y = 1, n - 2 do
  for x = 1, n - 2 do
    total = total + grid[y][x]
    if grid[y][x] > peak and y > 1 then peak = grid[y][x] end
  end
end
print(string.format('%.6g %.6g %.6g', total, peak, grid[n // 2][n // 2]))
