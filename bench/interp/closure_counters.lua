local function makeCounter(step)
  local count = 0
  return function()
    count = count + step
    return count
  end
end
local counters = {}
for i = 0, 9 do counters[i + 1] = makeCounter(i + 1) end
local total = 0
for round = 1, 200000 do
  for i = 1, 10 do
    local counter = counters[i]
    total = total + counter() % 7
  end
end
print(total)
