-- A CSV text re-formatted into a fixed-width report: lines split into fields, fields trimmed,
-- re-cased and replaced, amounts formatted by interpolation, columns padded by appends.
local function split(text, sep)
  local out, pos = {}, 1
  while true do
    local at = string.find(text, sep, pos, true)
    if not at then out[#out + 1] = string.sub(text, pos); return out end
    out[#out + 1] = string.sub(text, pos, at - 1)
    pos = at + #sep
  end
end
local function trim(text)
  return (string.gsub(text, "^[ \t\n\r]*(.-)[ \t\n\r]*$", "%1"))
end
local function pad_right(text, width)
  local out = text
  while #out < width do out = out .. " " end
  return out
end
local function pad_left(text, width)
  local out = text
  while #out < width do out = " " .. out end
  return out
end
local function money(cents)
  local rest = cents % 100
  if rest < 10 then return (cents // 100) .. ".0" .. rest end
  return (cents // 100) .. "." .. rest
end
local function capitalize(word)
  return string.upper(string.sub(word, 1, 1)) .. string.lower(string.sub(word, 2))
end
local names = {"anna", "BOB", "carl", "Dora", "eve", "frank", "gina", "hugo"}
local cities = {"new york", "oslo", "rio de janeiro", "porto", "york", "cork", "lyon"}
local seed = 3
local csv = "id,name,city,amount,flag\n"
for i = 0, 1499 do
  seed = (seed * 1103515245 + 12345) % 2147483648
  local flag = "no"
  if seed % 3 == 0 then flag = "yes" end
  csv = csv .. i .. ", " .. names[seed % 8 + 1] .. " ," .. cities[(seed // 8) % 7 + 1] .. "," .. (seed // 64) % 100000 .. "," .. flag .. "\n"
end
local width, flagged, northern, last = 0, 0, 0, ""
for round = 0, 3 do
  local lines = split(trim(csv), "\n")
  local report = {}
  local size = 0
  for i = 2, #lines do
    local fields = split(lines[i], ",")
    local name = capitalize(trim(fields[2]))
    local city = string.gsub(string.upper(fields[3]), " ", "_")
    local line = "| " .. pad_left(fields[1], 5) .. " | " .. pad_right(name, 8) .. " | " .. pad_right(city, 16)
    line = line .. " | " .. pad_left(money(3 * (#fields[4] + i - 1) * 1000 + (i - 1) % 977), 12) .. " |"
    if string.sub(fields[5], 1, 1) == "y" then
      line = line .. " *"
      flagged = flagged + 1
    end
    if string.find(city, "OR", 1, true) or string.sub(city, -1) == "O" then northern = northern + 1 end
    report[#report + 1] = line
    report[#report + 1] = "\n"
    last = line
  end
  width = width + #table.concat(report)
end
print(width .. " " .. flagged .. " " .. northern)
print(last)
