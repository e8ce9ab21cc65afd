local MinHeap = {}
MinHeap.__index = MinHeap
function MinHeap.new() return setmetatable({keys = {}, vals = {}, size = 0}, MinHeap) end
function MinHeap:push(k, v)
  local keys, vals = self.keys, self.vals
  local i = self.size
  self.size = i + 1
  while i > 0 do
    local p = (i - 1) // 2
    if keys[p] <= k then break end
    keys[i] = keys[p]; vals[i] = vals[p]
    i = p
  end
  keys[i] = k; vals[i] = v
end
function MinHeap:popValue()
  local keys, vals = self.keys, self.vals
  local top = vals[0]
  local size = self.size - 1
  self.size = size
  local k, v = keys[size], vals[size]
  local i = 0
  while true do
    local c = 2 * i + 1
    if c >= size then break end
    if c + 1 < size and keys[c + 1] < keys[c] then c = c + 1 end
    if k <= keys[c] then break end
    keys[i] = keys[c]; vals[i] = vals[c]
    i = c
  end
  keys[i] = k; vals[i] = v
  return top
end
local n, degree = 6000, 6
local adjTo, adjW = {}, {}
local seed = 7
for i = 0, n * degree - 1 do
  seed = (seed * 1103515245 + 12345) % 2147483648
  adjTo[i] = seed % n
  seed = (seed * 1103515245 + 12345) % 2147483648
  adjW[i] = 1 + seed % 100
end
local dist = {}
local total = 0
for source = 0, 3 do
  for i = 0, n - 1 do dist[i] = 1000000000 end
  local heap = MinHeap.new()
  dist[source] = 0
  heap:push(0, source)
  while heap.size > 0 do
    local d = heap.keys[0]
    local u = heap:popValue()
    if d <= dist[u] then
      for e = u * degree, u * degree + degree - 1 do
        local v = adjTo[e]
        local nd = d + adjW[e]
        if nd < dist[v] then
          dist[v] = nd
          heap:push(nd, v)
        end
      end
    end
  end
  local sum = 0
  for i = 0, n - 1 do
    if dist[i] < 1000000000 then sum = sum + dist[i] end
  end
  total = total + sum % 1000003
end
print(total)
