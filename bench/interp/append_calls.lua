local function piece(i)
  if i % 2 == 0 then return "xy" end
  return "z"
end
local parts = {}
local lengths = {}
local length = 0
for i = 0, 999999 do
  local p = piece(i)
  parts[#parts + 1] = p
  length = length + #p
  if i % 5000 == 0 then lengths[#lengths + 1] = length end
end
local s = table.concat(parts)
local tparts = {}
local i = 0
while i < 500000 do
  tparts[#tparts + 1] = piece(i)
  tparts[#tparts + 1] = "-"
  lengths[#lengths + 1] = i
  i = i + 1
end
local t = table.concat(tparts)
print(#s .. " " .. #t .. " " .. #lengths)
