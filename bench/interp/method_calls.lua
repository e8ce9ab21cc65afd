local Counter = {}
Counter.__index = Counter
function Counter.new() return setmetatable({value = 0}, Counter) end
function Counter:add(n) self.value = self.value + n end
local c = Counter.new()
for i = 1, 1000000 do c:add(1) end
print(c.value)
