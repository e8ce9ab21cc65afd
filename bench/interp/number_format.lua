-- Numbers formatted as text and parsed back: amounts in cents written with thousands separators
-- and two decimals, floats written by interpolation, digits read back one character at a time.
local function show(x)
  local text = string.format('%.6g', x)
  if not string.find(text, '[.en]') then text = text .. '.0' end
  return text
end
local function digit(c)
  local b = string.byte(c)
  if b >= 48 and b <= 57 then return b - 48 end
  return -1
end
local function group(value)
  if value < 1000 then return tostring(value) end
  local rest = value % 1000
  local head = group(value // 1000)
  if rest < 10 then return head .. ",00" .. rest end
  if rest < 100 then return head .. ",0" .. rest end
  return head .. "," .. rest
end
local function format_cents(cents)
  local sign = ""
  if cents < 0 then
    sign = "-"
    cents = -cents
  end
  local fraction = cents % 100
  local tail = tostring(fraction)
  if fraction < 10 then tail = "0" .. tail end
  return sign .. group(cents // 100) .. "." .. tail
end
local function parse_cents(text)
  local value, negative = 0, false
  for i = 1, #text do
    local c = string.sub(text, i, i)
    local d = digit(c)
    if d >= 0 then
      value = value * 10 + d
    elseif c == "-" then
      negative = true
    end
  end
  if negative then return -value end
  return value
end
local function round_half_away(x)
  if x >= 0 then return math.floor(x + 0.5) + 0.0 end
  return -math.floor(-x + 0.5) + 0.0
end
local seed, checked, written, float_text, sample = 9, 0, 0, 0, ""
for i = 0, 23999 do
  seed = (seed * 1103515245 + 12345) % 2147483648
  local cents = seed % 100000000 - 20000000
  local text = format_cents(cents)
  if parse_cents(text) == cents then checked = checked + 1 end
  written = written + #text
  local x = cents / 100.0
  local rounded = round_half_away(x * 10.0) / 10.0
  local shown = show(x) .. ";" .. show(rounded) .. ";" .. show(math.floor(x / 7.0) + 0.0)
  float_text = float_text + #shown
  if i % 6000 == 0 then sample = sample .. text .. " " .. shown .. "\n" end
end
io.write(sample)
print(checked .. " " .. written .. " " .. float_text)
