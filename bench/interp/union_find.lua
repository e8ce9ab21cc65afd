-- Connected components of generated graphs by union-find over int arrays: find compresses the
-- path it walked, union joins by size; edges arrive in batches, with the component count, the
-- largest component and connectivity queries reported after each batch.
local seed = 17
local function nextInt(limit)
  seed = (seed * 1103515245 + 12345) % 2147483648
  return (seed // 65536) % limit
end
-- Nodes are numbered from 0 as in the other versions; the arrays are indexed at node + 1.
local parent = {}
local size = {}
local function reset(n)
  parent = {}
  size = {}
  for i = 0, n - 1 do
    parent[i + 1] = i
    size[i + 1] = 1
  end
end
local function find(x)
  local root = x
  while parent[root + 1] ~= root do
    root = parent[root + 1]
  end
  while parent[x + 1] ~= root do
    local up = parent[x + 1]
    parent[x + 1] = root
    x = up
  end
  return root
end
local function union(a, b)
  local ra = find(a)
  local rb = find(b)
  if ra == rb then
    return false
  end
  if size[ra + 1] < size[rb + 1] then
    local t = ra
    ra = rb
    rb = t
  end
  parent[rb + 1] = ra
  size[ra + 1] = size[ra + 1] + size[rb + 1]
  return true
end
local total = 0
for graph = 0, 7 do
  local n = 20000 + graph * 4000
  reset(n)
  local components = n
  local largest = 1
  for batch = 0, 7 do
    local edges = n // 8
    for e = 1, edges do
      local a = nextInt(n)
      local b = a + 1 + nextInt(40)
      if nextInt(4) == 0 then
        b = nextInt(n)
      end
      if b >= n then
        b = b - n
      end
      if union(a, b) then
        components = components - 1
        local s = size[find(a) + 1]
        if s > largest then
          largest = s
        end
      end
    end
    local connected = 0
    for q = 1, 3000 do
      if find(nextInt(n)) == find(nextInt(n)) then
        connected = connected + 1
      end
    end
    total = total + components + connected
    print(graph .. " " .. batch .. " " .. components .. " " .. largest .. " " .. connected)
  end
  local singles = 0
  local roots = 0
  for i = 0, n - 1 do
    if find(i) == i then
      roots = roots + 1
      if size[i + 1] == 1 then
        singles = singles + 1
      end
    end
  end
  print(graph .. " " .. roots .. " " .. singles)
end
print(total)
