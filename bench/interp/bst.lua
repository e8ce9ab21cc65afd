local function insert(root, key)
  local node = root
  while true do
    if key < node.key then
      if node.left == nil then node.left = {key = key}; return end
      node = node.left
    else
      if node.right == nil then node.right = {key = key}; return end
      node = node.right
    end
  end
end
local function total(node)
  if node == nil then return 0 end
  return node.key + total(node.left) + total(node.right)
end
local function height(node)
  if node == nil then return 0 end
  local l = height(node.left)
  local r = height(node.right)
  if l > r then return l + 1 end
  return r + 1
end
local root = {key = 500000}
local seed = 11
for i = 0, 1999 do
  seed = (seed * 1103515245 + 12345) % 2147483648
  insert(root, seed % 1000000)
end
local sum = 0
for round = 1, 600 do sum = sum + total(root) % 1000 + height(root) end
print(sum)
