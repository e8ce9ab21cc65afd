local function build(n)
  local head = nil
  for i = 0, n - 1 do head = {value = i, next = head} end
  return head
end
local function sum(node)
  if node == nil then return 0 end
  return node.value + sum(node.next)
end
local function countEven(node)
  if node == nil then return 0 end
  local rest = countEven(node.next)
  if node.value % 2 == 0 then return rest + 1 end
  return rest
end
local list = build(500)
local total = 0
for round = 1, 1500 do total = total + sum(list) + countEven(list) end
print(total)
