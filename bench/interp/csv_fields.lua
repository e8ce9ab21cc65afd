local names = {" anna", "bob ", " carl ", "bea", "dora ", " ben", "eve", " bill "}
local parts = {}
for i = 0, 23 do parts[#parts + 1] = names[i % 8 + 1] end
local record = table.concat(parts, ",")
local function split(s, sep)
  local out = {}
  local start = 1
  while true do
    local at = string.find(s, sep, start, true)
    if not at then out[#out + 1] = string.sub(s, start); return out end
    out[#out + 1] = string.sub(s, start, at - 1)
    start = at + 1
  end
end
local function trim(s) return (string.gsub(s, "^%s*(.-)%s*$", "%1")) end
local kept, size = 0, 0
for round = 1, 15000 do
  local fields = split(record, ",")
  local out = {}
  for i = 1, #fields do
    local field = string.upper(trim(fields[i]))
    if string.sub(field, 1, 1) == "B" then
      kept = kept + 1
      out[#out + 1] = string.gsub(field, "B", "b", 1) .. ";"
    end
  end
  local text = table.concat(out)
  size = size + #text + #string.sub(text, 3, 11)
end
print(kept .. " " .. size)
