local function fib(n)
    if n < 2 then return n end
    return fib(n - 1) + fib(n - 2)
end
local function main()
    local result = 0
    if true then
        result = fib(30)
    end
    print(result)
end
main()
