-- Substring search over a generated text of few letters: a naive search comparing one character
-- at a time, and Knuth-Morris-Pratt over arrays of the characters with a failure table; both
-- count every occurrence (overlapping ones too) of patterns cut from the text or made up.
local seed = 41
local function nextInt(limit)
  seed = (seed * 1103515245 + 12345) % 2147483648
  return (seed // 65536) % limit
end
local letters = {"a", "b", "c", "a", "b", "a", "d", "a"}
local parts = {}
for i = 1, 30000 do
  parts[i] = letters[nextInt(8) + 1]
end
local text = table.concat(parts)

local function naive(hay, needle)
  local found = 0
  local n = #hay
  local m = #needle
  local i = 0
  while i + m <= n do
    local j = 0
    while j < m and hay:sub(i + j + 1, i + j + 1) == needle:sub(j + 1, j + 1) do
      j = j + 1
    end
    if j == m then
      found = found + 1
    end
    i = i + 1
  end
  return found
end

local function split(s)
  local out = {}
  for i = 1, #s do
    out[i] = s:sub(i, i)
  end
  return out
end

-- Failure values are kept as in the other versions: fail[i + 1] for the prefix ending at i.
local function failures(p)
  local fail = {0}
  local k = 0
  for i = 1, #p - 1 do
    while k > 0 and p[i + 1] ~= p[k + 1] do
      k = fail[k]
    end
    if p[i + 1] == p[k + 1] then
      k = k + 1
    end
    fail[#fail + 1] = k
  end
  return fail
end

local function kmp(hay, needle)
  local p = split(needle)
  local fail = failures(p)
  local found = 0
  local k = 0
  for i = 1, #hay do
    local c = hay[i]
    while k > 0 and c ~= p[k + 1] do
      k = fail[k]
    end
    if c == p[k + 1] then
      k = k + 1
    end
    if k == #p then
      found = found + 1
      k = fail[k]
    end
  end
  return found
end

local patterns = {"ab", "aba", "abab", "aaaa", "dab", "cabad", "abacaba", "dddd"}
for i = 1, 6 do
  local start = nextInt(29000)
  patterns[#patterns + 1] = text:sub(start + 1, start + 4 + nextInt(12))
end
local chars = split(text)
local agree = 0
local total = 0
for i = 1, #patterns do
  local p = patterns[i]
  local a = naive(text, p)
  local b = kmp(chars, p)
  if a == b then
    agree = agree + 1
  end
  total = total + b
  local fail = failures(split(p))
  print(p .. " " .. a .. " " .. b .. " " .. fail[#fail])
end
for round = 1, 3 do
  for i = 1, #patterns do
    total = total + kmp(chars, patterns[i])
  end
end
print(agree .. " " .. total .. " " .. #chars)
