-- A recursive descent evaluator of arithmetic over a string: generated expressions with blanks,
-- parentheses, unary minus, + - * and numbers of several digits are read one character at a time
-- (a substring per character, compared with literals) and evaluated modulo a prime.
local MOD = 1000003
local seed = 5
local function next_(limit)
  seed = (seed * 1103515245 + 12345) % 2147483648
  return (seed // 65536) % limit
end
local function generate(depth)
  local pick = next_(10)
  if depth == 0 or pick < 3 then return "" .. next_(1000) end
  if pick == 3 then return "-" .. generate(depth - 1) end
  if pick == 4 then return "(" .. generate(depth - 1) .. ")" end
  local ops = "+-*"
  local left = generate(depth - 1)
  local k = next_(3)
  return left .. " " .. string.sub(ops, k + 1, k + 1) .. " " .. generate(depth - 1)
end
local source = ""
local pos = 0
local function norm(v)
  return ((v % MOD) + MOD) % MOD
end
local function peek()
  while pos < #source and string.sub(source, pos + 1, pos + 1) == " " do pos = pos + 1 end
  if pos < #source then return string.sub(source, pos + 1, pos + 1) end
  return ""
end
local digits = "0123456789"
local function digitOf(c)
  if c < "0" or c > "9" then return -1 end
  for d = 0, 9 do
    if string.sub(digits, d + 1, d + 1) == c then return d end
  end
  return -1
end
local function number()
  local value = 0
  peek()
  while pos < #source do
    local d = digitOf(string.sub(source, pos + 1, pos + 1))
    if d < 0 then break end
    value = value * 10 + d
    pos = pos + 1
  end
  return value
end
local sum
local function factor()
  local c = peek()
  if c == "(" then
    pos = pos + 1
    local inner = sum()
    peek()
    pos = pos + 1
    return inner
  end
  if c == "-" then
    pos = pos + 1
    return norm(0 - factor())
  end
  return number()
end
local function product()
  local value = factor()
  while peek() == "*" do
    pos = pos + 1
    value = norm(value * factor())
  end
  return value
end
sum = function()
  local value = product()
  while true do
    local c = peek()
    if c == "+" then
      pos = pos + 1
      value = norm(value + product())
    elseif c == "-" then
      pos = pos + 1
      value = norm(value - product())
    else
      break
    end
  end
  return value
end
local total, characters = 0, 0
for i = 0, 1499 do
  source = generate(6)
  pos = 0
  local value = sum()
  total = (total * 7 + value) % MOD
  characters = characters + #source
  if i % 500 == 0 then print(#source .. " " .. value) end
end
print(characters .. " " .. total)
