-- The longest common subsequence of two word lists, by recursion memoised in a hash map keyed by
-- strings made by interpolation ("i:j"): the map is a class of bucket arrays whose hash folds the
-- key's characters, read one at a time and matched to digits.
local StringMap = {}
StringMap.__index = StringMap
function StringMap.new()
  return setmetatable({keys = {}, values = {}, size = 0}, StringMap)
end
function StringMap:init(buckets)
  for i = 1, buckets do
    self.keys[i] = {}
    self.values[i] = {}
  end
end
function StringMap:slot(key)
  local h = 0
  for i = 1, #key do
    local c = key:sub(i, i)
    local d = 10
    if c == "0" then d = 0
    elseif c == "1" then d = 1
    elseif c == "2" then d = 2
    elseif c == "3" then d = 3
    elseif c == "4" then d = 4
    elseif c == "5" then d = 5
    elseif c == "6" then d = 6
    elseif c == "7" then d = 7
    elseif c == "8" then d = 8
    elseif c == "9" then d = 9
    else d = 10 end
    h = (h * 11 + d) % 1000003
  end
  return h % #self.keys
end
function StringMap:get(key)
  local bucket = self.keys[self:slot(key) + 1]
  for i = 1, #bucket do
    if bucket[i] == key then return self.values[self:slot(key) + 1][i] end
  end
  return -1
end
function StringMap:put(key, value)
  local at = self:slot(key) + 1
  local bucket = self.keys[at]
  for i = 1, #bucket do
    if bucket[i] == key then
      self.values[at][i] = value
      return
    end
  end
  bucket[#bucket + 1] = key
  local vs = self.values[at]
  vs[#vs + 1] = value
  self.size = self.size + 1
end
local vocabulary = {"red", "fox", "runs", "over", "the", "lazy", "dog", "and", "cat", "sleeps", "in", "sun"}
local seed = 5
local function next(limit)
  seed = (seed * 1103515245 + 12345) % 2147483648
  return (seed // 65536) % limit
end
local function sentence()
  local words = {}
  local n = 40 + next(20)
  for i = 1, n do words[i] = vocabulary[next(12) + 1] end
  return words
end
local left, right = {}, {}
local memo = StringMap.new()
local lookups = 0
local function lcs(i, j)
  if i == #left or j == #right then return 0 end
  local key = i .. ":" .. j
  lookups = lookups + 1
  local known = memo:get(key)
  if known >= 0 then return known end
  local best = 0
  if left[i + 1] == right[j + 1] then
    best = 1 + lcs(i + 1, j + 1)
  else
    local down = lcs(i + 1, j)
    local across = lcs(i, j + 1)
    best = down
    if across > best then best = across end
  end
  memo:put(key, best)
  return best
end
local total, entries = 0, 0
for pair = 0, 11 do
  left = sentence()
  right = sentence()
  memo = StringMap.new()
  memo:init(257)
  local length = lcs(0, 0)
  total = total + length
  entries = entries + memo.size
  print(pair .. " " .. #left .. " " .. #right .. " " .. length .. " " .. memo.size)
end
print(total .. " " .. entries .. " " .. lookups)
