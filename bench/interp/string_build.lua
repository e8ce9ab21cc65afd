-- Text built the everyday way: cells made by interpolation, joined by a separator into lines,
-- padded into columns, wrapped in markup, and the lines joined again into a page whose lengths
-- and a few lines are printed.
local names = {"alpha", "beta", "gamma", "delta", "epsilon"}
local function join(parts, separator)
  local out = ""
  for i = 1, #parts do
    if i > 1 then out = out .. separator end
    out = out .. parts[i]
  end
  return out
end
local function padLeft(text, width)
  local out = text
  while #out < width do out = " " .. out end
  return out
end
local function padRight(text, width)
  local out = text
  while #out < width do out = out .. " " end
  return out
end
local total, pages = 0, 0
for round = 0, 999 do
  local lines = {}
  for row = 0, 11 do
    local cells = {}
    for column = 0, 5 do
      local id = ((round * 12 + row) * 6 + column) * 7919 % 10007
      cells[#cells + 1] = string.format("%s#%d:%d", names[id % 5 + 1], id, id % 97)
    end
    local label = padRight(names[row % 5 + 1], 8)
    local amount = padLeft("" .. (row * 1234 + round) % 100000, 6)
    lines[#lines + 1] = "<tr><td>" .. label .. "</td><td>" .. amount .. "</td><td>" .. join(cells, ", ") .. "</td></tr>"
  end
  local page = string.format("<table id=\"t%d\">\n", round) .. join(lines, "\n") .. "\n</table>"
  total = total + #page
  pages = pages + 1
  if round % 250 == 0 then print(lines[round % 12 + 1]) end
end
print(pages .. " " .. total)
