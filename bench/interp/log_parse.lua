-- Log lines of key=value fields, as services write them, split into fields and then into keys
-- and values, numbers read digit by digit, each line made a record; the records are summed per
-- level and per user in small tables of parallel arrays, and each user's slowest request found.
local function newEntry()
  return {time = 0, level = "", user = "", path = "", millis = 0}
end
local levels = {"info", "warn", "error", "debug"}
local users = {"ann", "bob", "cy", "dee", "eve", "fay"}
local paths = {"/", "/api/items", "/api/orders", "/login", "/static/app.js"}
local seed = 17
local function next_(limit)
  seed = (seed * 1103515245 + 12345) % 2147483648
  return (seed // 65536) % limit
end
local parts = {}
for i = 0, 5999 do
  local level = levels[next_(4) + 1]
  local user = users[next_(6) + 1]
  local path = paths[next_(5) + 1]
  local ms = next_(900) + 1
  parts[#parts + 1] = "time=" .. (1000 + i * 3) .. " level=" .. level .. " user=" .. user .. " path=" .. path .. " ms=" .. ms
end
local text = table.concat(parts, "\n")
local function split(s, sep)
  local out = {}
  local start = 1
  while true do
    local at = string.find(s, sep, start, true)
    if not at then
      out[#out + 1] = string.sub(s, start)
      return out
    end
    out[#out + 1] = string.sub(s, start, at - 1)
    start = at + #sep
  end
end
local function toInt(digits)
  local value = 0
  for i = 1, #digits do
    local c = string.sub(digits, i, i)
    local d
    if c == "1" then d = 1 elseif c == "2" then d = 2 elseif c == "3" then d = 3
    elseif c == "4" then d = 4 elseif c == "5" then d = 5 elseif c == "6" then d = 6
    elseif c == "7" then d = 7 elseif c == "8" then d = 8 elseif c == "9" then d = 9
    else d = 0 end
    value = value * 10 + d
  end
  return value
end
local function parse(line)
  local entry = newEntry()
  local fields = split(line, " ")
  for i = 1, #fields do
    local pair = split(fields[i], "=")
    local key, value = pair[1], pair[2]
    if key == "time" then entry.time = toInt(value)
    elseif key == "level" then entry.level = value
    elseif key == "user" then entry.user = value
    elseif key == "path" then entry.path = value
    elseif key == "ms" then entry.millis = toInt(value)
    end
  end
  return entry
end
local function indexOf(tbl, name)
  for i = 1, #tbl do
    if tbl[i] == name then return i end
  end
  return -1
end
local lines = split(text, "\n")
local entries = {}
for i = 1, #lines do entries[#entries + 1] = parse(lines[i]) end
local levelCounts = {0, 0, 0, 0}
local userTotals = {0, 0, 0, 0, 0, 0}
local slowest = {}
for u = 1, #users do slowest[u] = newEntry() end
local apiCalls = 0
for i = 1, #entries do
  local entry = entries[i]
  local level = indexOf(levels, entry.level)
  levelCounts[level] = levelCounts[level] + 1
  local user = indexOf(users, entry.user)
  userTotals[user] = userTotals[user] + entry.millis
  if entry.millis > slowest[user].millis then slowest[user] = entry end
  if string.sub(entry.path, 1, 5) == "/api/" and entry.level ~= "debug" then apiCalls = apiCalls + 1 end
end
for l = 1, #levels do print(levels[l] .. " " .. levelCounts[l]) end
for u = 1, #users do
  local worst = slowest[u]
  print(users[u] .. " " .. userTotals[u] .. " " .. worst.millis .. " " .. worst.path .. " " .. worst.time)
end
print(#entries .. " " .. apiCalls)
