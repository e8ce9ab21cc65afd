-- Records (instances) sorted by a merge sort that takes its order as a lambda, under two orders.
local Person = {}
Person.__index = Person
function Person.new() return setmetatable({name = "", age = 0, score = 0}, Person) end
local function mergeSort(items, before)
  local n = #items
  if n <= 1 then return items end
  local left, right = {}, {}
  for i = 0, n - 1 do
    if i < n // 2 then left[#left + 1] = items[i + 1] else right[#right + 1] = items[i + 1] end
  end
  left = mergeSort(left, before)
  right = mergeSort(right, before)
  local out = {}
  local i, j = 1, 1
  while i <= #left and j <= #right do
    if before(right[j], left[i]) then
      out[#out + 1] = right[j]; j = j + 1
    else
      out[#out + 1] = left[i]; i = i + 1
    end
  end
  while i <= #left do out[#out + 1] = left[i]; i = i + 1 end
  while j <= #right do out[#out + 1] = right[j]; j = j + 1 end
  return out
end
local names = {"ada", "bo", "cy", "dee", "eli", "fay", "gus", "hal"}
local people = {}
local seed = 5
for i = 0, 11999 do
  seed = (seed * 1103515245 + 12345) % 2147483648
  local p = Person.new()
  p.name = names[seed % 8 + 1] .. tostring(i % 100)
  p.age = 18 + (seed // 8) % 60
  p.score = (seed // 512) % 1000
  people[#people + 1] = p
end
local byAge = function(a, b)
  if a.age ~= b.age then return a.age < b.age end
  return a.score > b.score
end
local byName = function(a, b) return a.name < b.name end
local sorted = mergeSort(people, byAge)
local check = 0
for i = 1, #sorted do
  check = (check * 31 + sorted[i].age * 1000 + sorted[i].score) % 1000000007
end
local named = mergeSort(sorted, byName)
print(check .. " " .. sorted[1].name .. " " .. sorted[#sorted].name .. " " .. named[1].name .. " " .. named[#named].name .. " " .. named[6001].score)
