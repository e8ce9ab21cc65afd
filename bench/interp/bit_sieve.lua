-- A sieve of Eratosthenes over a bitset packed 30 bits to an int, written with while loops: bits
-- set and tested by division and remainder by powers of two, then primes, twin primes and the
-- widest gap counted by walking the set, and the set's bits counted word by word.
local limit = 400000
local pow2 = {}
local power = 1
for i = 0, 29 do
  pow2[i] = power
  power = power * 2
end
local words = {}
local w = 0
while w <= limit // 30 do
  words[w] = 0
  w = w + 1
end
local nwords = w
local function isSet(i)
  return (words[i // 30] // pow2[i % 30]) % 2 == 1
end
local function mark(i)
  if not isSet(i) then
    words[i // 30] = words[i // 30] + pow2[i % 30]
  end
end
mark(0)
mark(1)
local n = 2
while n * n <= limit do
  if not isSet(n) then
    local m = n * n
    while m <= limit do
      mark(m)
      m = m + n
    end
  end
  n = n + 1
end
local primes, twins, widest, widestAt, last, sum = 0, 0, 0, 0, 2, 0
local k = 2
while k <= limit do
  if not isSet(k) then
    primes = primes + 1
    sum = (sum + k * primes) % 1000000007
    if k - last == 2 then twins = twins + 1 end
    if k - last > widest then
      widest = k - last
      widestAt = last
    end
    last = k
  end
  k = k + 1
end
local ones = 0
for i = 0, nwords - 1 do
  local word = words[i]
  while word > 0 do
    ones = ones + word % 2
    word = word // 2
  end
end
print(primes .. " " .. twins .. " " .. widest .. " " .. widestAt .. " " .. last .. " " .. sum)
print(nwords .. " " .. ones)
