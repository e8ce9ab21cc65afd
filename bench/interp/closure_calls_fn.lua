local function make_adder(step)
    return function(x) return x + step end
end
local function main()
    local add = make_adder(3)
    local total = 0
    local i = 0
    while i < 1000000 do
        total = add(total)
        i = i + 1
    end
    print(total)
end
main()
