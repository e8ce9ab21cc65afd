-- A tokenizer scanning text one character at a time: names and numbers built up character by
-- character, operators and blanks told apart by comparisons of one-character strings.
local lines = {"total = total + price * 12;", "if (count >= 100) { count = count - 1; }",
  "name_2 = first + \"x\" ; value=value*31+7", "while(i<n){i=i+1;sum=sum+i*i;}"}
local text = ""
for i = 0, 399 do
  text = text .. lines[i % 4 + 1] .. "\n"
end
local names, numbers, symbols, nameLength, numberSum, longest = 0, 0, 0, 0, 0, ""
for round = 1, 16 do
  local i = 0
  local n = #text
  while i < n do
    local c = text:sub(i + 1, i + 1)
    if c == " " or c == "\n" then
      i = i + 1
    elseif (c >= "a" and c <= "z") or c == "_" then
      local word = ""
      while i < n do
        local d = text:sub(i + 1, i + 1)
        if (d >= "a" and d <= "z") or (d >= "0" and d <= "9") or d == "_" then
          word = word .. d
          i = i + 1
        else
          break
        end
      end
      names = names + 1
      nameLength = nameLength + #word
      if #word > #longest then longest = word end
    elseif c >= "0" and c <= "9" then
      local digits = ""
      while i < n and text:sub(i + 1, i + 1) >= "0" and text:sub(i + 1, i + 1) <= "9" do
        digits = digits .. text:sub(i + 1, i + 1)
        i = i + 1
      end
      numbers = numbers + 1
      numberSum = numberSum + #digits * 10 + #digits:sub(1, 1)
    else
      local two = text:sub(i + 1, i + 2)
      if two == ">=" or two == "<=" or two == "==" then i = i + 2 else i = i + 1 end
      symbols = symbols + 1
    end
  end
end
print(names .. " " .. numbers .. " " .. symbols .. " " .. nameLength .. " " .. numberSum .. " " .. longest)
