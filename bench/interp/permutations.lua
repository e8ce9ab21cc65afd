local n = 9
local items, counters = {}, {}
for i = 0, n - 1 do items[i] = i + 1; counters[i] = 0 end
local function score(items, n)
  local s = 0
  for i = 0, n - 1 do s = s + items[i] * (i + 1) end
  return s % 1000
end
local total = score(items, n)
local count = 1
local i = 0
while i < n do
  if counters[i] < i then
    if i % 2 == 0 then items[0], items[i] = items[i], items[0]
    else local k = counters[i]; items[k], items[i] = items[i], items[k] end
    total = total + score(items, n)
    count = count + 1
    counters[i] = counters[i] + 1
    i = 0
  else
    counters[i] = 0
    i = i + 1
  end
end
print(count .. " " .. total)
