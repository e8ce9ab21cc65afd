-- An expression tree of instances of four classes, evaluated and measured by recursive calls of
-- the same method names through untyped children.
local Num = {}; Num.__index = Num
function Num.new() return setmetatable({value = 0}, Num) end
function Num:eval(x) return self.value end
function Num:size() return 1 end
local Var = {}; Var.__index = Var
function Var.new() return setmetatable({}, Var) end
function Var:eval(x) return x end
function Var:size() return 1 end
local Add = {}; Add.__index = Add
function Add.new() return setmetatable({left = nil, right = nil}, Add) end
function Add:eval(x) return (self.left:eval(x) + self.right:eval(x)) % 1000003 end
function Add:size() return 1 + self.left:size() + self.right:size() end
local Mul = {}; Mul.__index = Mul
function Mul.new() return setmetatable({left = nil, right = nil}, Mul) end
function Mul:eval(x) return (self.left:eval(x) * self.right:eval(x)) % 1000003 end
function Mul:size() return 1 + self.left:size() + self.right:size() end
local seed = 17
local function build(depth)
  seed = (seed * 1103515245 + 12345) % 2147483648
  local pick = seed % 10
  if depth == 0 or pick < 2 then
    if pick % 2 == 0 then
      local leaf = Num.new()
      leaf.value = seed % 100
      return leaf
    end
    return Var.new()
  end
  local node
  if pick < 6 then node = Add.new() else node = Mul.new() end
  node.left = build(depth - 1)
  node.right = build(depth - 1)
  return node
end
local tree = build(18)
local total = 0
for x = 0, 149 do total = (total + tree:eval(x)) % 1000003 end
print(tree:size() .. " " .. total)
