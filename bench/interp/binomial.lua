local combine = function(a, b) return a + b end
local function choose(n, k)
  if k == 0 or k == n then return 1 end
  local left = choose(n - 1, k - 1)
  local right = choose(n - 1, k)
  return combine(left, right)
end
print(choose(23, 11))
