local n = 2000000
local flags = {}
for i = 0, n do flags[i] = true end
local count = 0
for p = 2, n do
    if flags[p] then
        count = count + 1
        local m = p * p
        while m <= n do
            flags[m] = false
            m = m + p
        end
    end
end
print(count)
