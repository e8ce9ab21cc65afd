-- A sparse matrix kept as rows of column and value arrays, built from generated entries; entries
-- are also found by keys made by interpolation ("r,c") in a sorted key table searched by binary
-- search. The matrix multiplies a vector again and again (mod a prime), and is transposed.
local n = 300
local seed = 13
local function next(limit)
  seed = (seed * 1103515245 + 12345) % 2147483648
  return (seed // 65536) % limit
end
local cols, vals = {}, {}
for r = 0, n - 1 do
  cols[r] = {}
  vals[r] = {}
end
local keys, keyed = {}, {}
local function find(key)
  local lo, hi = 0, #keys
  while lo < hi do
    local mid = (lo + hi) // 2
    local probe = keys[mid + 1]
    if probe == key then return mid end
    if probe < key then lo = mid + 1 else hi = mid end
  end
  return -1 - lo
end
local function set(r, c, v)
  local key = r .. "," .. c
  local at = find(key)
  if at >= 0 then
    keyed[at + 1] = keyed[at + 1] + v
    return
  end
  local slot = -1 - at
  keys[#keys + 1] = key
  keyed[#keyed + 1] = 0
  local j = #keys - 1
  while j > slot do
    keys[j + 1] = keys[j]
    keyed[j + 1] = keyed[j]
    j = j - 1
  end
  keys[slot + 1] = key
  keyed[slot + 1] = v
  local rc, rv = cols[r], vals[r]
  rc[#rc + 1] = c
  rv[#rv + 1] = v
end
for i = 1, 3000 do
  local r = next(n)
  set(r, (r + next(40)) % n, 1 + next(9))
end
local vector = {}
for i = 0, n - 1 do vector[i] = 1 + i % 7 end
for round = 1, 60 do
  local out = {}
  for r = 0, n - 1 do
    local sum = 0
    local rowCols, rowVals = cols[r], vals[r]
    for k = 1, #rowCols do
      sum = (sum + rowVals[k] * vector[rowCols[k]]) % 1000003
    end
    out[r] = sum
  end
  vector = out
end
local check = 0
for i = 0, n - 1 do check = (check * 31 + vector[i]) % 1000000007 end
local tcols = {}
for r = 0, n - 1 do tcols[r] = {} end
local stored = 0
for r = 0, n - 1 do
  for k = 1, #cols[r] do
    local t = tcols[cols[r][k]]
    t[#t + 1] = r
    stored = stored + 1
  end
end
local hits, sumHits = 0, 0
for i = 1, 20000 do
  local r = next(n)
  local c = (r + next(50)) % n
  local at = find(r .. "," .. c)
  if at >= 0 then
    hits = hits + 1
    sumHits = sumHits + keyed[at + 1]
  end
end
local widest = 0
for c = 0, n - 1 do
  if #tcols[c] > widest then widest = #tcols[c] end
end
print(#keys .. " " .. stored .. " " .. check .. " " .. widest)
print(hits .. " " .. sumHits .. " " .. keys[1] .. " " .. keys[#keys])
