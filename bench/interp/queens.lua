-- Backtracking over arrays: every placement of n queens counted with arrays of used columns and
-- diagonals, then a sudoku solved by trying digits cell by cell.
local n = 10
local cols, down, up, placed = {}, {}, {}, {}
for i = 0, 2 * n - 1 do cols[i] = false; down[i] = false; up[i] = false end
for i = 0, n - 1 do placed[i] = 0 end
local first_solution = ""
local function solve(row)
  if row == n then
    if first_solution == "" then
      for i = 0, n - 1 do first_solution = first_solution .. placed[i] end
    end
    return 1
  end
  local found = 0
  for c = 0, n - 1 do
    if not cols[c] and not down[row + c] and not up[row - c + n] then
      cols[c] = true
      down[row + c] = true
      up[row - c + n] = true
      placed[row] = c
      found = found + solve(row + 1)
      cols[c] = false
      down[row + c] = false
      up[row - c + n] = false
    end
  end
  return found
end
local solutions = solve(0)
local puzzle = "530070000600195000098000060800060003400803001700020006060000280000419005000080079"
local grid = {}
for i = 0, 80 do
  local d = 0
  local c = string.sub(puzzle, i + 1, i + 1)
  for v = 1, 9 do
    if c == tostring(v) then d = v end
  end
  grid[i] = d
end
local tries = 0
local function fits(cell, v)
  local r, c = cell // 9, cell % 9
  for i = 0, 8 do
    if grid[r * 9 + i] == v or grid[i * 9 + c] == v then return false end
  end
  local br, bc = r // 3 * 3, c // 3 * 3
  for i = 0, 2 do
    for j = 0, 2 do
      if grid[(br + i) * 9 + bc + j] == v then return false end
    end
  end
  return true
end
local function fill(cell)
  if cell == 81 then return true end
  if grid[cell] ~= 0 then return fill(cell + 1) end
  for v = 1, 9 do
    tries = tries + 1
    if fits(cell, v) then
      grid[cell] = v
      if fill(cell + 1) then return true end
      grid[cell] = 0
    end
  end
  return false
end
local solved = fill(0)
local row_text = ""
for i = 72, 80 do row_text = row_text .. grid[i] end
print(solutions .. " " .. first_solution .. " " .. tostring(solved) .. " " .. tries .. " " .. row_text)
