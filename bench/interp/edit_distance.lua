local function sequence(seed, n)
  local out = {}
  local s = seed
  for i = 0, n - 1 do
    s = (s * 1103515245 + 12345) % 2147483648
    out[i] = (s // 65536) % 4
  end
  return out
end
local function distance(a, b, n, m)
  local dp = {}
  for i = 0, n do
    local row = {}
    for j = 0, m do row[j] = 0 end
    dp[i] = row
  end
  for i = 0, n do dp[i][0] = i end
  for j = 0, m do dp[0][j] = j end
  for i = 1, n do
    for j = 1, m do
      local cost = 1
      if a[i - 1] == b[j - 1] then cost = 0 end
      local best = dp[i - 1][j] + 1
      local ins = dp[i][j - 1] + 1
      if ins < best then best = ins end
      local sub = dp[i - 1][j - 1] + cost
      if sub < best then best = sub end
      dp[i][j] = best
    end
  end
  return dp[n][m]
end
local total = 0
for k = 0, 5 do
  local a = sequence(k * 2 + 1, 300)
  local b = sequence(k * 2 + 2, 280)
  total = total + distance(a, b, 300, 280)
end
print(total)
