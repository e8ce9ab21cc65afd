local add = function(a, b) return a + b end
local function fib(n)
  if n < 2 then return n end
  local first = fib(n - 1)
  local second = fib(n - 2)
  return add(first, second)
end
print(fib(30))
