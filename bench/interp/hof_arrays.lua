-- Arrays of ints and of strings worked by higher-order functions taking lambdas: map, filter,
-- reduce, and a quicksort that takes its order as a lambda.
local function map_ints(items, f)
  local out = {}
  for i = 1, #items do out[#out + 1] = f(items[i]) end
  return out
end
local function filter_ints(items, keep)
  local out = {}
  for i = 1, #items do
    if keep(items[i]) then out[#out + 1] = items[i] end
  end
  return out
end
local function reduce_ints(items, f, start)
  local acc = start
  for i = 1, #items do acc = f(acc, items[i]) end
  return acc
end
local map_strings, filter_strings = map_ints, filter_ints
local function sort_by(items, lo, hi, before)
  while lo < hi do
    local pivot = items[(lo + hi - 2) // 2 + 1]
    local i, j = lo, hi
    while i <= j do
      while before(items[i], pivot) do i = i + 1 end
      while before(pivot, items[j]) do j = j - 1 end
      if i <= j then
        items[i], items[j] = items[j], items[i]
        i = i + 1
        j = j - 1
      end
    end
    if j - lo < hi - i then
      sort_by(items, lo, j, before)
      lo = i
    else
      sort_by(items, i, hi, before)
      hi = j
    end
  end
end
local syllables = {"ka", "lo", "mi", "ne", "ru", "sa", "ti", "vo", "an", "el"}
local numbers, words = {}, {}
local seed = 7
for i = 1, 6000 do
  seed = (seed * 1103515245 + 12345) % 2147483648
  numbers[#numbers + 1] = seed % 100000
  words[#words + 1] = syllables[seed % 10 + 1] .. syllables[(seed // 16) % 10 + 1] .. syllables[(seed // 256) % 10 + 1]
end
local checksum = 0
for round = 0, 3 do
  local scaled = map_ints(numbers, function(x) return x * 3 + round end)
  local odd = filter_ints(scaled, function(x) return x % 2 == 1 end)
  local total = reduce_ints(odd, function(a, b) return (a + b) % 1000000007 end, 0)
  local biggest = reduce_ints(scaled, function(a, b)
    if b > a then return b end
    return a
  end, 0)
  local loud = map_strings(words, function(w) return string.upper(w) end)
  local picked = filter_strings(loud, function(w)
    return string.find(w, "A", 1, true) ~= nil and string.sub(w, 1, 2) ~= "EL"
  end)
  local ints = {}
  for i = 1, #scaled do ints[#ints + 1] = scaled[i] end
  sort_by(ints, 1, #ints, function(a, b) return a > b end)
  local texts = {}
  for i = 1, #picked do texts[#texts + 1] = picked[i] end
  sort_by(texts, 1, #texts, function(a, b) return a < b end)
  checksum = (checksum * 31 + total + biggest + #odd + ints[1] - ints[#ints] + #picked) % 1000000007
  if round == 3 then
    print(texts[1] .. " " .. texts[#texts] .. " " .. texts[#texts // 2 + 1] .. " " .. ints[101])
  end
end
print(checksum)
