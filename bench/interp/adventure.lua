-- A text adventure driven by typed commands: rooms are instances with exits named by direction
-- and items in string arrays, the player moves, takes and drops items, and a locked door opens
-- with a key; commands are parsed from text, matched by verb and counted.
local rooms = {}
local function room(name)
  local r = {name = name, dirs = {}, targets = {}, items = {}, locked = false}
  rooms[#rooms + 1] = r
  return r
end
local function link(from, dir, to)
  local r = rooms[from + 1]
  r.dirs[#r.dirs + 1] = dir
  r.targets[#r.targets + 1] = to
end
local names = {"hall", "kitchen", "cellar", "garden", "tower", "vault", "library", "attic"}
for i = 1, #names do room(names[i]) end
link(0, "north", 1)
link(1, "south", 0)
link(1, "down", 2)
link(2, "up", 1)
link(0, "east", 3)
link(3, "west", 0)
link(3, "up", 4)
link(4, "down", 3)
link(2, "east", 5)
link(5, "west", 2)
link(0, "west", 6)
link(6, "east", 0)
link(6, "up", 7)
link(7, "down", 6)
rooms[6].locked = true
local function push(list, item) list[#list + 1] = item end
push(rooms[2].items, "lamp")
push(rooms[4].items, "key")
push(rooms[7].items, "book")
push(rooms[8].items, "coin")
push(rooms[5].items, "rope")
local here = 0
local inventory = {}
local verbs = {"go", "take", "drop", "look", "open", "wait"}
local dirNames = {"north", "south", "east", "west", "up", "down"}
local things = {"lamp", "key", "book", "coin", "rope", "gold"}
local seed = 7
local function next(limit)
  seed = (seed * 1103515245 + 12345) % 2147483648
  return (seed // 65536) % limit
end
local function indexOf(list, item)
  for i = 1, #list do
    if list[i] == item then return i - 1 end
  end
  return -1
end
local function removeAt(list, at)
  local item = list[at + 1]
  for i = at + 1, #list - 1 do list[i] = list[i + 1] end
  list[#list] = nil
  return item
end
local function split(s, sep)
  local pieces, at = {}, 1
  while true do
    local i, j = s:find(sep, at, true)
    if not i then break end
    pieces[#pieces + 1] = s:sub(at, i - 1)
    at = j + 1
  end
  pieces[#pieces + 1] = s:sub(at)
  return pieces
end
local moves, blocked, taken, dropped, failed, looks, opened = 0, 0, 0, 0, 0, 0, 0
local visits = {0, 0, 0, 0, 0, 0, 0, 0}
local log = ""
local function run(command)
  local words = split(command, " ")
  local verb = words[1]
  local noun = ""
  if #words > 1 then noun = words[2] end
  local place = rooms[here + 1]
  if verb == "go" then
    local at = indexOf(place.dirs, noun)
    if at < 0 then
      failed = failed + 1
      return "no way " .. noun
    end
    local target = place.targets[at + 1]
    if rooms[target + 1].locked then
      blocked = blocked + 1
      return "locked"
    end
    here = target
    moves = moves + 1
    visits[here + 1] = visits[here + 1] + 1
    return "to " .. rooms[here + 1].name
  elseif verb == "take" then
    local at = indexOf(place.items, noun)
    if at < 0 then
      failed = failed + 1
      return "no " .. noun
    end
    push(inventory, removeAt(place.items, at))
    taken = taken + 1
    return "took " .. noun
  elseif verb == "drop" then
    local at = indexOf(inventory, noun)
    if at < 0 then
      failed = failed + 1
      return "not carrying " .. noun
    end
    push(place.items, removeAt(inventory, at))
    dropped = dropped + 1
    return "dropped " .. noun
  elseif verb == "look" then
    looks = looks + 1
    return place.name .. " with " .. #place.items .. " items"
  elseif verb == "open" then
    if indexOf(inventory, "key") >= 0 and here == 2 and rooms[6].locked then
      rooms[6].locked = false
      opened = opened + 1
      return "opened"
    end
    failed = failed + 1
    return "cannot open"
  end
  return "time passes"
end
for i = 0, 59999 do
  local verb = verbs[next(6) + 1]
  local command = verb
  if verb == "go" then
    command = verb .. " " .. dirNames[next(6) + 1]
  elseif verb == "take" or verb == "drop" then
    command = verb .. " " .. things[next(6) + 1]
  end
  local said = run(command)
  if i % 6000 == 0 then log = log .. command .. " -> " .. said .. "\n" end
  if i % 15000 == 14999 then rooms[6].locked = true end
end
io.write(log)
print(moves .. " " .. blocked .. " " .. taken .. " " .. dropped .. " " .. failed .. " " .. looks .. " " .. opened)
local seen = ""
for i = 1, #rooms do
  seen = seen .. rooms[i].name .. "=" .. visits[i] .. ":" .. #rooms[i].items .. " "
end
print(seen)
print(rooms[here + 1].name .. " " .. #inventory)
