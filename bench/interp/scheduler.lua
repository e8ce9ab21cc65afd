local Counter = {}
Counter.__index = Counter
function Counter.new() return setmetatable({n = 0}, Counter) end
function Counter:step() self.n = self.n + 1; return 1 end
local Summer = {}
Summer.__index = Summer
function Summer.new() return setmetatable({total = 0, next = 1}, Summer) end
function Summer:step() self.total = self.total + self.next; self.next = self.next + 2; return 2 end
local Toggler = {}
Toggler.__index = Toggler
function Toggler.new() return setmetatable({on = false, flips = 0}, Toggler) end
function Toggler:step()
  self.on = not self.on
  if self.on then self.flips = self.flips + 1 end
  return 3
end
local tasks = {}
for i = 0, 29 do
  if i % 3 == 0 then tasks[#tasks + 1] = Counter.new()
  elseif i % 3 == 1 then tasks[#tasks + 1] = Summer.new()
  else tasks[#tasks + 1] = Toggler.new() end
end
local work = 0
for round = 1, 100000 do
  for i = 1, #tasks do
    local task = tasks[i]
    work = work + task:step()
  end
end
print(work)
