-- Memoised recursion keyed by ints: Collatz chain lengths cached in an array, and partition counts
-- cached in a table indexed by two ints.
local limit = 100000
local cache = {}
for i = 0, limit - 1 do cache[i] = 0 end
cache[1] = 1
local function chain(n)
  if n < limit then
    local known = cache[n]
    if known > 0 then return known end
  end
  local nxt = n // 2
  if n % 2 == 1 then nxt = 3 * n + 1 end
  local length = chain(nxt) + 1
  if n < limit then cache[n] = length end
  return length
end
local longest, total = 1, 0
for n = 1, limit - 1 do
  local length = chain(n)
  total = total + length
  if length > chain(longest) then longest = n end
end
local size = 400
local parts = {}
for i = 0, (size + 1) * (size + 1) - 1 do parts[i] = -1 end
-- Ways to write n as a sum of parts no larger than k.
local function partitions(n, k)
  if n == 0 then return 1 end
  if k == 0 then return 0 end
  local key = n * (size + 1) + k
  local known = parts[key]
  if known >= 0 then return known end
  local ways = partitions(n, k - 1)
  if k <= n then ways = (ways + partitions(n - k, k)) % 1000000007 end
  parts[key] = ways
  return ways
end
print(longest .. " " .. chain(longest) .. " " .. total .. " " .. partitions(size, size))
