-- An observer system: a bus keeps, per event name, an array of callbacks (lambdas) in a map of
-- sorted names found by binary search. Handlers count, sum and keep state in captured objects,
-- some emit further events, one is unsubscribed halfway; events are fired many times.
local fired = 0
local Bus = {}
Bus.__index = Bus
function Bus.new()
  return setmetatable({names = {}, handlers = {}}, Bus)
end
function Bus:find(name)
  local lo = 0
  local hi = #self.names
  while lo < hi do
    local mid = (lo + hi) // 2
    local probe = self.names[mid + 1]
    if probe == name then
      return mid
    end
    if probe < name then
      lo = mid + 1
    else
      hi = mid
    end
  end
  return -1 - lo
end
function Bus:on(name, handler)
  local at = self:find(name)
  if at < 0 then
    at = -1 - at
    local names = self.names
    local handlers = self.handlers
    names[#names + 1] = name
    handlers[#handlers + 1] = {}
    local j = #names - 1
    while j > at do
      names[j + 1] = names[j]
      handlers[j + 1] = handlers[j]
      j = j - 1
    end
    names[at + 1] = name
    handlers[at + 1] = {}
  end
  local list = self.handlers[at + 1]
  list[#list + 1] = handler
end
function Bus:off(name, index)
  local at = self:find(name)
  local list = self.handlers[at + 1]
  for i = index + 2, #list do
    list[i - 1] = list[i]
  end
  list[#list] = nil
end
function Bus:emit(name, value)
  local at = self:find(name)
  if at < 0 then
    return 0
  end
  local list = self.handlers[at + 1]
  local handled = 0
  for i = 1, #list do
    local handler = list[i]
    handled = handled + handler(value)
    fired = fired + 1
  end
  return handled
end

local bus = Bus.new()
local kinds = {"click", "key", "scroll", "resize", "tick", "load", "save", "close"}
local tallies = {}
for k = 1, #kinds do
  local tally = {count = 0, sum = 0, peak = 0}
  tallies[k] = tally
  bus:on(kinds[k], function(v)
    tally.count = tally.count + 1
    tally.sum = (tally.sum + v) % 1000003
    if v > tally.peak then
      tally.peak = v
    end
    return 1
  end)
end
local saves = 0
bus:on("save", function(v)
  saves = saves + 1
  return bus:emit("log", v % 97)
end)
local logged = {0, 0, 0}
bus:on("log", function(v)
  logged[v % 3 + 1] = logged[v % 3 + 1] + 1
  return 1
end)
local keys = ""
bus:on("key", function(v)
  if #keys < 40 and v % 11 == 0 then
    keys = keys .. kinds[v % 8 + 1]:sub(1, 1)
  end
  return 1
end)
local resizes = 0
bus:on("resize", function(v)
  resizes = resizes + 1
  if v % 2 == 0 then
    return bus:emit("tick", v // 2)
  end
  return 0
end)
local seed = 31
local function nextInt(limit)
  seed = (seed * 1103515245 + 12345) % 2147483648
  return (seed // 65536) % limit
end
local handled = 0
for i = 0, 299999 do
  local name = kinds[nextInt(8) + 1]
  handled = handled + bus:emit(name, nextInt(1000))
  if i == 150000 then
    bus:off("key", 1)
    bus:on("missing", function(v) return 0 end)
  end
end
for k = 1, #kinds do
  local t = tallies[k]
  print(kinds[k] .. " " .. t.count .. " " .. t.sum .. " " .. t.peak)
end
print(handled .. " " .. fired .. " " .. saves .. " " .. resizes .. " " .. logged[1] .. " " .. logged[2] .. " " .. logged[3])
print(keys .. " " .. #bus.names)
