-- Closures made in loops, each capturing its own loop value, kept in arrays and called later;
-- adders and multipliers composed into pipelines and applied over a range.
local function adder(k) return function(x) return x + k end end
local function scaler(k) return function(x) return x * k % 1000003 end end
local function compose(f, g) return function(x) return g(f(x)) end end
local steps = {}
for i = 0, 39 do
  local captured = i
  if i % 3 == 0 then
    steps[#steps + 1] = function(x) return x + captured * 2 end
  elseif i % 3 == 1 then
    steps[#steps + 1] = adder(captured)
  else
    steps[#steps + 1] = scaler(captured + 2)
  end
end
local pipelines = {}
for i = 0, 7 do
  local f = steps[i + 1]
  for j = 1, 4 do f = compose(f, steps[(i * 5 + j) % 40 + 1]) end
  pipelines[#pipelines + 1] = f
end
local total = 0
for x = 0, 19999 do
  for p = 1, #pipelines do
    local run = pipelines[p]
    total = (total + run(x)) % 1000000007
  end
end
local direct = 0
for round = 0, 1499 do
  for i = 1, #steps do
    local step = steps[i]
    direct = (direct + step(round)) % 1000000007
  end
end
print(total .. " " .. direct)
