-- Big integers as arrays of decimal digits, least significant first: factorials by multiplying
-- with small ints, powers of two by doubling, Fibonacci numbers by adding two big numbers and
-- products of two big numbers by long multiplication, each printed as text made from its digits.
local function multiplySmall(digits, k)
  local carry = 0
  for i = 1, #digits do
    local p = digits[i] * k + carry
    digits[i] = p % 10
    carry = p // 10
  end
  while carry > 0 do
    digits[#digits + 1] = carry % 10
    carry = carry // 10
  end
end

local function add(a, b)
  local out = {}
  local carry = 0
  local n = math.max(#a, #b)
  for i = 1, n do
    local s = carry
    if i <= #a then
      s = s + a[i]
    end
    if i <= #b then
      s = s + b[i]
    end
    out[#out + 1] = s % 10
    carry = s // 10
  end
  if carry > 0 then
    out[#out + 1] = carry
  end
  return out
end

local function multiply(a, b)
  local out = {}
  for i = 1, #a + #b do
    out[i] = 0
  end
  for i = 1, #a do
    local carry = 0
    local ai = a[i]
    for j = 1, #b do
      local t = out[i + j - 1] + ai * b[j] + carry
      out[i + j - 1] = t % 10
      carry = t // 10
    end
    local k = i + #b
    while carry > 0 do
      local t = out[k] + carry
      out[k] = t % 10
      carry = t // 10
      k = k + 1
    end
  end
  while #out > 1 and out[#out] == 0 do
    out[#out] = nil
  end
  return out
end

local function text(digits)
  local out = ""
  for i = #digits, 1, -1 do
    out = out .. tostring(digits[i])
  end
  return out
end

local function digitSum(digits)
  local s = 0
  for i = 1, #digits do
    s = s + digits[i]
  end
  return s
end

local function brief(digits)
  local t = text(digits)
  if #t <= 24 then
    return t
  end
  return t:sub(1, 12) .. ".." .. t:sub(#t - 11, #t)
end

local factorial = {1}
for n = 1, 700 do
  multiplySmall(factorial, n)
  if n % 100 == 0 then
    print("fact" .. " " .. n .. " " .. #factorial .. " " .. digitSum(factorial) .. " " .. brief(factorial))
  end
end
local power = {1}
for e = 1, 4000 do
  multiplySmall(power, 2)
  if e % 500 == 0 then
    print("pow2" .. " " .. e .. " " .. #power .. " " .. digitSum(power) .. " " .. brief(power))
  end
end
local a = {0}
local b = {1}
for n = 1, 3000 do
  local c = add(a, b)
  a = b
  b = c
  if n % 500 == 0 then
    print("fib" .. " " .. n + 1 .. " " .. #b .. " " .. digitSum(b) .. " " .. brief(b))
  end
end
local product = multiply(factorial, power)
print("product" .. " " .. #product .. " " .. digitSum(product) .. " " .. brief(product))
local square = multiply(b, b)
print("square" .. " " .. #square .. " " .. digitSum(square) .. " " .. brief(square))
local checks = 0
for i = 1, 40 do
  checks = checks + #text(factorial) % 9
end
print(checks)
