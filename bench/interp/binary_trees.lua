local function build(depth)
    local t = {left = nil, right = nil}
    if depth > 0 then
        t.left = build(depth - 1)
        t.right = build(depth - 1)
    end
    return t
end
local function count(t)
    if t.left == nil then return 1 end
    return 1 + count(t.left) + count(t.right)
end
local total = 0
for round = 1, 20 do total = total + count(build(16)) end
print(total)
