local function makeStepper(start, step)
  local value, calls = start, 0
  return function(limit)
    calls = calls + 1
    value = value + step
    if value > limit then value = value - limit end
    return value + calls % 3
  end
end
local steppers = {}
for i = 0, 7 do steppers[#steppers + 1] = makeStepper(i, i * 2 + 1) end
local sum = 0
for round = 1, 150000 do
  for i = 1, 8 do
    local stepper = steppers[i]
    sum = (sum + stepper(1000)) % 1000003
  end
end
print(sum)
