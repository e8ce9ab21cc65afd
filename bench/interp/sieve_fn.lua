local function main()
    local n = 2000000
    local flags = {}
    local i = 0
    while i <= n do
        flags[i] = true
        i = i + 1
    end
    local count = 0
    local p = 2
    while p <= n do
        if flags[p] then
            count = count + 1
            local m = p * p
            while m <= n do
                flags[m] = false
                m = m + p
            end
        end
        p = p + 1
    end
    print(count)
end
main()
