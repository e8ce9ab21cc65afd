local Counter = {}
Counter.__index = Counter
function Counter.new() return setmetatable({value = 0}, Counter) end
function Counter:add(n) self.value = self.value + n end
local function main()
    local c = Counter.new()
    local i = 0
    while i < 1000000 do
        c:add(1)
        i = i + 1
    end
    print(c.value)
end
main()
