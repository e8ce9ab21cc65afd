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
local function main()
    local total = 0
    local round = 0
    while round < 20 do
        total = total + count(build(16))
        round = round + 1
    end
    print(total)
end
main()
