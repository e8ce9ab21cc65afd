-- A state machine reading quoted CSV one character at a time: a switch over the state and a
-- match over the character, fields built up by appends, records counted as they close.
local parts = {"plain", "\"quoted, with comma\"", "\"say \"\"hi\"\"\"", "", "12.50", "x y z"}
local seed = 17
local pieces = {}
for row = 1, 700 do
  for f = 0, 4 do
    seed = (seed * 1103515245 + 12345) % 2147483648
    if f > 0 then pieces[#pieces + 1] = "," end
    pieces[#pieces + 1] = parts[seed % 6 + 1]
  end
  pieces[#pieces + 1] = "\n"
end
local text = table.concat(pieces)
local records, fields, quoted_fields, longest, chars_in_fields = 0, 0, 0, "", 0
for round = 1, 4 do
  local mode, field, quoted = 0, "", false
  local n = #text
  for i = 1, n do
    local c = string.sub(text, i, i)
    local closes, ends = false, false
    if mode == 0 then
      if c == "\"" then
        mode = 2
        quoted = true
      elseif c == "," then
        closes = true
      elseif c == "\n" then
        closes = true
        ends = true
      else
        field = field .. c
        mode = 1
      end
    elseif mode == 1 then
      if c == "," then
        closes = true
      elseif c == "\n" then
        closes = true
        ends = true
      else
        field = field .. c
      end
    elseif mode == 2 then
      if c == "\"" then mode = 3 else field = field .. c end
    else
      if c == "\"" then
        field = field .. c
        mode = 2
      elseif c == "," then
        closes = true
      elseif c == "\n" then
        closes = true
        ends = true
      else
        mode = 1
      end
    end
    if closes then
      fields = fields + 1
      chars_in_fields = chars_in_fields + #field
      if quoted then quoted_fields = quoted_fields + 1 end
      if #field > #longest then longest = field end
      field = ""
      quoted = false
      mode = 0
      if ends then records = records + 1 end
    end
  end
end
print(records .. " " .. fields .. " " .. quoted_fields .. " " .. chars_in_fields .. " " .. longest)
