-- A grid of characters kept as an array of row strings, as puzzle inputs come: the game of life
-- run on it, each cell read as a one-character substring and each new row built by appends.
local width, height = 48, 32
local rows = {}
local seed = 29
for y = 0, height - 1 do
  local row = ""
  for x = 0, width - 1 do
    seed = (seed * 1103515245 + 12345) % 2147483648
    if seed % 3 == 0 then row = row .. "#" else row = row .. "." end
  end
  rows[y] = row
end
local function alive(grid, x, y)
  if x < 0 or y < 0 or x >= width or y >= height then return 0 end
  if string.sub(grid[y], x + 1, x + 1) == "#" then return 1 end
  return 0
end
local births = 0
for generation = 1, 40 do
  local nxt = {}
  for y = 0, height - 1 do
    local row = ""
    for x = 0, width - 1 do
      local n = alive(rows, x - 1, y - 1) + alive(rows, x, y - 1) + alive(rows, x + 1, y - 1) +
        alive(rows, x - 1, y) + alive(rows, x + 1, y) +
        alive(rows, x - 1, y + 1) + alive(rows, x, y + 1) + alive(rows, x + 1, y + 1)
      local here = string.sub(rows[y], x + 1, x + 1)
      if n == 3 or (n == 2 and here == "#") then
        row = row .. "#"
        if here == "." then births = births + 1 end
      else
        row = row .. "."
      end
    end
    nxt[y] = row
  end
  rows = nxt
end
local living = 0
for y = 0, height - 1 do
  local r = rows[y]
  for x = 1, #r do
    if string.sub(r, x, x) == "#" then living = living + 1 end
  end
end
print(births .. " " .. living)
print(rows[0])
print(rows[height // 2])
