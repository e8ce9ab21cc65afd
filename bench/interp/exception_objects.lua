local function check(x)
  if x % 4 == 1 then
    error({name = "ValueError", message = "bad value " .. x})
  end
  if x % 4 == 2 then
    error({name = "RangeFailure", message = "out of range " .. x})
  end
  return x // 4
end
local function process(x)
  local y = check(x * 3 + 1)
  return y + 1
end
local caught, total, chars = 0, 0, 0
for i = 0, 99999 do
  local ok, r = pcall(process, i)
  if ok then
    total = total + r
  else
    caught = caught + 1
    chars = chars + #r.name + #r.message
  end
end
print(caught .. " " .. total .. " " .. chars)
