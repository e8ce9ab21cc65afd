-- Run-length encoding of generated strings into counts followed by characters ("12a3b"), and
-- decoding by reading the digits back with a match over characters; each text is checked to come
-- back unchanged, and encoded texts are encoded again to see how runs of digits fare.
local seed = 53
local function nextInt(limit)
  seed = (seed * 1103515245 + 12345) % 2147483648
  return (seed // 65536) % limit
end
local alphabet = {"a", "b", "c", "x", "y", "z", "-", "."}
local function generate(runs)
  local out = ""
  local last = -1
  for r = 1, runs do
    local pick = nextInt(8)
    if pick == last then
      pick = (pick + 1) % 8
    end
    last = pick
    local length = 1 + nextInt(4)
    if nextInt(5) == 0 then
      length = length + nextInt(30)
    end
    for k = 1, length do
      out = out .. alphabet[pick + 1]
    end
  end
  return out
end
local function encode(s)
  local out = ""
  local i = 1
  local n = #s
  while i <= n do
    local c = s:sub(i, i)
    local j = i + 1
    while j <= n and s:sub(j, j) == c do
      j = j + 1
    end
    out = out .. tostring(j - i) .. c
    i = j
  end
  return out
end
local function digit(c)
  if c == "0" then return 0
  elseif c == "1" then return 1
  elseif c == "2" then return 2
  elseif c == "3" then return 3
  elseif c == "4" then return 4
  elseif c == "5" then return 5
  elseif c == "6" then return 6
  elseif c == "7" then return 7
  elseif c == "8" then return 8
  elseif c == "9" then return 9
  else return -1 end
end
local function decode(s)
  local out = ""
  local count = 0
  for i = 1, #s do
    local c = s:sub(i, i)
    local d = digit(c)
    if d >= 0 then
      count = count * 10 + d
    else
      for k = 1, count do
        out = out .. c
      end
      count = 0
    end
  end
  return out
end
local same = 0
local plain = 0
local packed = 0
local twice = 0
local sample = ""
for round = 0, 2399 do
  local text = generate(60 + nextInt(60))
  local code = encode(text)
  local back = decode(code)
  if back == text then
    same = same + 1
  end
  plain = plain + #text
  packed = packed + #code
  local again = encode(code)
  twice = twice + #again
  if round % 400 == 0 then
    print(round .. " " .. #text .. " " .. #code .. " " .. #again .. " " .. code:sub(1, 30))
  end
  if round == 2399 then
    sample = again:sub(1, 40)
  end
end
print(same .. " " .. plain .. " " .. packed .. " " .. twice)
print(sample)
