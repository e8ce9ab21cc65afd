local function makeMatrix(n, seed)
  local m = {}
  local s = seed
  for i = 0, n - 1 do
    local row = {}
    for j = 0, n - 1 do
      s = (s * 1103515245 + 12345) % 2147483648
      row[j] = (s // 65536) % 1000 / 1000.0 - 0.5
    end
    m[i] = row
  end
  return m
end
local function multiply(a, b, n)
  local c = {}
  for i = 0, n - 1 do
    local row = {}
    for j = 0, n - 1 do
      local sum = 0.0
      for k = 0, n - 1 do sum = sum + a[i][k] * b[k][j] end
      row[j] = sum
    end
    c[i] = row
  end
  return c
end
local n = 90
local a = makeMatrix(n, 1)
local b = makeMatrix(n, 2)
local c = multiply(a, b, n)
c = multiply(c, a, n)
local trace = 0.0
for i = 0, n - 1 do trace = trace + c[i][i] + c[i][n - 1 - i] end
print(string.format('%.6g', trace))
