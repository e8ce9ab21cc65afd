local step = 3
local add = function(x) return x + step end
local total = 0
for i = 1, 1000000 do total = add(total) end
print(total)
