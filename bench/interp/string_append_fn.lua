local function main()
    local parts = {}
    local s = ""
    local i = 0
    while i < 200000 do
        s = s .. "x"
        if #s == 1000 then
            parts[#parts + 1] = s
            s = ""
        end
        i = i + 1
    end
    print(#parts)
end
main()
