local function entry(i, j)
  local ij = i + j
  return 1.0 / (0.5 * ij * (ij + 1) + i + 1)
end
local function timesA(v, out, n)
  for i = 0, n - 1 do
    local sum = 0.0
    for j = 0, n - 1 do sum = sum + entry(i, j) * v[j + 1] end
    out[i + 1] = sum
  end
end
local function timesAt(v, out, n)
  for i = 0, n - 1 do
    local sum = 0.0
    for j = 0, n - 1 do sum = sum + entry(j, i) * v[j + 1] end
    out[i + 1] = sum
  end
end
local n = 200
local u, v, tmp = {}, {}, {}
for i = 1, n do u[i] = 1.0; v[i] = 0.0; tmp[i] = 0.0 end
for _ = 1, 10 do
  timesA(u, tmp, n); timesAt(tmp, v, n)
  timesA(v, tmp, n); timesAt(tmp, u, n)
end
local vBv, vv = 0.0, 0.0
for i = 1, n do vBv = vBv + u[i] * v[i]; vv = vv + v[i] * v[i] end
print(string.format('%.6g', vBv / vv))
