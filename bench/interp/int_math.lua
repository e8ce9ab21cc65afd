-- Integer number theory: primes by trial division, greatest common divisors by Euclid, modular
-- powers by squaring, and digit sums, over ranges of ints.
local function is_prime(n)
  if n < 2 then return false end
  if n % 2 == 0 then return n == 2 end
  local d = 3
  while d * d <= n do
    if n % d == 0 then return false end
    d = d + 2
  end
  return true
end
local function gcd(a, b)
  while b ~= 0 do
    local t = a % b
    a = b
    b = t
  end
  return a
end
local function modpow(base, exponent, modulus)
  local result, b, e = 1, base % modulus, exponent
  while e > 0 do
    if e % 2 == 1 then result = result * b % modulus end
    b = b * b % modulus
    e = e // 2
  end
  return result
end
local function digit_sum(n)
  local s = 0
  while n > 0 do
    s = s + n % 10
    n = n // 10
  end
  return s
end
local primes, last_prime = 0, 0
for n = 0, 59999 do
  if is_prime(n) then
    primes = primes + 1
    last_prime = n
  end
end
local coprime, gcd_sum = 0, 0
for a = 1, 299 do
  for b = 1, 299 do
    local g = gcd(a * 7 + 3, b * 5 + 1)
    gcd_sum = gcd_sum + g
    if g == 1 then coprime = coprime + 1 end
  end
end
local agree, powers = 0, 0
for n = 3, 19999, 2 do
  local fermat = modpow(2, n - 1, n) == 1
  if fermat == is_prime(n) then agree = agree + 1 end
  powers = (powers + modpow(n, 65537, 1000000007)) % 1000000007
end
local digits = 0
for n = 0, 99999 do digits = digits + digit_sum(n * 7) end
print(primes .. " " .. last_prime .. " " .. coprime .. " " .. gcd_sum .. " " .. agree .. " " .. powers .. " " .. digits)
