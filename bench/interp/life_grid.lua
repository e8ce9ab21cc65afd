-- The game of life on a 2D grid of ints whose edges wrap around: neighbours counted by loops over
-- the offsets, each generation built as new rows, the living cells counted and folded into a sum.
local size = 48
local seed = 7
local grid = {}
for y = 0, size - 1 do
  local row = {}
  for x = 0, size - 1 do
    seed = (seed * 1103515245 + 12345) % 2147483648
    if (seed // 65536) % 4 == 0 then row[x] = 1 else row[x] = 0 end
  end
  grid[y] = row
end
local function neighbours(g, x, y)
  local n = 0
  for dy = -1, 1 do
    local row = g[(y + dy + size) % size]
    for dx = -1, 1 do
      if dx ~= 0 or dy ~= 0 then
        n = n + row[(x + dx + size) % size]
      end
    end
  end
  return n
end
local checksum = 0
for generation = 0, 29 do
  local nxt = {}
  local alive = 0
  for y = 0, size - 1 do
    local row = {}
    local above = grid[y]
    for x = 0, size - 1 do
      local n = neighbours(grid, x, y)
      if n == 3 or (n == 2 and above[x] == 1) then
        row[x] = 1
        alive = alive + 1
      else
        row[x] = 0
      end
    end
    nxt[y] = row
  end
  grid = nxt
  checksum = (checksum * 31 + alive) % 1000000007
  if generation % 10 == 0 then print(generation .. " " .. alive) end
end
local line = ""
for x = 0, size - 1 do
  if grid[size // 2][x] == 1 then line = line .. "#" else line = line .. "." end
end
print(line)
print(checksum)
