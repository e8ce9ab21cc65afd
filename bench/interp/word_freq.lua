-- Words of a generated text counted in a sorted table of distinct words found by binary search.
local syllables = {"ka", "lo", "mi", "ne", "ru", "sa", "ti", "vo"}
local seed = 11
local pieces = {}
for i = 0, 29999 do
  seed = (seed * 1103515245 + 12345) % 2147483648
  local word = syllables[seed % 8 + 1] .. syllables[(seed // 8) % 8 + 1]
  if seed % 3 == 0 then word = word .. syllables[(seed // 64) % 8 + 1] end
  pieces[#pieces + 1] = word
end
local text = table.concat(pieces, " ")
local words, counts = {}, {}
local n = 0
local function find(word)
  local lo, hi = 0, n
  while lo < hi do
    local mid = (lo + hi) // 2
    local probe = words[mid]
    if probe == word then return mid end
    if probe < word then lo = mid + 1 else hi = mid end
  end
  return -1 - lo
end
local function count(word)
  local at = find(word)
  if at >= 0 then counts[at] = counts[at] + 1; return end
  local slot = -1 - at
  words[n] = word; counts[n] = 0
  n = n + 1
  local j = n - 1
  while j > slot do
    words[j] = words[j - 1]; counts[j] = counts[j - 1]
    j = j - 1
  end
  words[slot] = word; counts[slot] = 1
end
for round = 1, 4 do
  local parts = {}
  for w in string.gmatch(text, "[^ ]+") do parts[#parts + 1] = w end
  for i = 1, #parts do count(parts[i]) end
end
local best = 0
for i = 1, n - 1 do
  if counts[i] > counts[best] then best = i end
end
print(n .. " " .. words[0] .. " " .. words[n - 1] .. " " .. words[best] .. " " .. counts[best])
