local words = {"alpha", "beta", "gamma", "delta", "epsilon", "zeta", "eta", "theta"}
local line = ""
for i = 0, 39 do
  if i > 0 then line = line .. " " end
  line = line .. words[i % 8 + 1]
end
local total = 0
for round = 1, 20000 do
  local parts = {}
  for w in string.gmatch(line, "[^ ]+") do parts[#parts + 1] = w end
  local out = {}
  for i = 1, #parts do out[i] = (string.gsub(parts[i], "a", "A")) end
  local joined = table.concat(out, ",")
  local padded = "  " .. string.sub(joined, 1, 30) .. "  "
  local trimmed = string.match(padded, "^%s*(.-)%s*$")
  total = total + #joined + #trimmed
end
print(total)
