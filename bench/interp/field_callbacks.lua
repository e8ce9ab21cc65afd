-- Records that carry their behaviour in fields: validation rules and pricing stages, each an
-- instance whose `check` or `apply` field holds a lambda, called as rule.check(x) and
-- stage.apply(x) over a stream of orders; one stage's lambda is replaced halfway.
local function rule(name, check) return { name = name, check = check, failed = 0 } end
local function stage(name, apply) return { name = name, apply = apply, calls = 0 } end
local limit = 900
local rules = {
  rule("positive", function(x) return x > 0 end),
  rule("under limit", function(x) return x < limit end),
  rule("not thirteen", function(x) return x % 13 ~= 0 end),
  rule("even hundreds", function(x) return (x // 100) % 2 == 0 end),
}
local taxed = 0
local stages = {
  stage("discount", function(p) return p - p // 10 end),
  stage("tax", function(p)
    taxed = taxed + 1
    return p + p * 8 // 100
  end),
  stage("round", function(p) return (p + 4) // 5 * 5 end),
  stage("fee", function(p) return p + 3 end),
}
local seed = 7
local accepted = 0
local revenue = 0
for i = 0, 199999 do
  seed = (seed * 1103515245 + 12345) % 2147483648
  local amount = seed // 65536 % 1000
  local ok = true
  for r = 1, #rules do
    local current = rules[r]
    if not current.check(amount) then
      current.failed = current.failed + 1
      ok = false
      break
    end
  end
  if ok then
    accepted = accepted + 1
    local price = amount * 3
    for s = 1, #stages do
      local current = stages[s]
      price = current.apply(price)
      current.calls = current.calls + 1
    end
    revenue = (revenue + price) % 1000000007
  end
  if i == 100000 then
    stages[4].apply = function(p) return p + 5 end
  end
end
for r = 1, #rules do print(rules[r].name .. " " .. rules[r].failed) end
for s = 1, #stages do print(stages[s].name .. " " .. stages[s].calls) end
print(accepted .. " " .. revenue .. " " .. taxed)
