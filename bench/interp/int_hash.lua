-- An open-addressing hash table keyed by ints (multiplicative hashing, linear probing), filled and
-- probed with keys from a generator; bits of the keys counted by halving.
local capacity = 65536
local keys, values = {}, {}
for i = 0, capacity - 1 do keys[i] = -1; values[i] = 0 end
local function slot(key) return (key * 40503) % 2147483647 % capacity end
local function put(key, value)
  local i = slot(key)
  while keys[i] ~= -1 do
    if keys[i] == key then values[i] = values[i] + value; return end
    i = (i + 1) % capacity
  end
  keys[i] = key; values[i] = value
end
local function get(key)
  local i = slot(key)
  while keys[i] ~= -1 do
    if keys[i] == key then return values[i] end
    i = (i + 1) % capacity
  end
  return 0
end
local function popcount(x)
  local bits = 0
  while x > 0 do
    bits = bits + x % 2
    x = x // 2
  end
  return bits
end
local seed = 21
for i = 0, 39999 do
  seed = (seed * 1103515245 + 12345) % 2147483648
  put(seed % 100000, 1)
end
local found, bits = 0, 0
for i = 0, 59999 do
  seed = (seed * 1103515245 + 12345) % 2147483648
  local key = seed % 100000
  found = found + get(key)
  bits = bits + popcount(key)
end
print(found .. " " .. bits)
