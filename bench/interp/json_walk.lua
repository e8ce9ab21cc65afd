-- A JSON-like tree of nested arrays holding ints, strings and further arrays, walked by recursive
-- functions that tell the kinds apart at run time: sizes, sums, depth and a text rendering.
local seed = 5
local words = {"id", "name", "tags", "x", "y", "value", "items", "ok"}
local function build(depth)
  seed = (seed * 1103515245 + 12345) % 2147483648
  local pick = seed % 10
  if depth == 0 or pick < 3 then
    if pick % 2 == 0 then return seed % 1000 end
    return words[(seed // 16) % 8 + 1]
  end
  local node = {}
  local width = 2 + (seed // 64) % 4
  for i = 1, width do node[i] = build(depth - 1) end
  return node
end
local function count(v)
  if type(v) == "table" then
    local n = 1
    for i = 1, #v do n = n + count(v[i]) end
    return n
  end
  return 1
end
local function total_of(v)
  local kind = type(v)
  if kind == "number" then return v end
  if kind == "string" then return #v end
  local total = 0
  for i = 1, #v do total = total + total_of(v[i]) end
  return total
end
local function depth_of(v)
  if type(v) ~= "table" then return 0 end
  local deepest = 0
  for i = 1, #v do
    local d = depth_of(v[i])
    if d > deepest then deepest = d end
  end
  return deepest + 1
end
local function render(v)
  local kind = type(v)
  if kind == "number" then return tostring(v) end
  if kind == "string" then return "\"" .. v .. "\"" end
  local out = "["
  for i = 1, #v do
    if i > 1 then out = out .. "," end
    out = out .. render(v[i])
  end
  return out .. "]"
end
local trees = {}
for i = 1, 16 do trees[i] = build(7) end
local nodes, total, deepest, text_length = 0, 0, 0, 0
for round = 1, 8 do
  for i = 1, #trees do
    local tree = trees[i]
    nodes = nodes + count(tree)
    total = total + total_of(tree)
    local d = depth_of(tree)
    if d > deepest then deepest = d end
    text_length = text_length + #render(tree)
  end
end
print(nodes .. " " .. total .. " " .. deepest .. " " .. text_length)
print(string.sub(render(trees[1]), 1, 60))
