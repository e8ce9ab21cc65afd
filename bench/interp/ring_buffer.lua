-- A double-ended queue class over a ring of int slots with modulo indexing, growing by doubling;
-- it drives a sliding-window maximum and a round-robin rotation through its methods.
local Deque = {}
Deque.__index = Deque
function Deque.new() return setmetatable({slots = {}, head = 0, count = 0}, Deque) end
function Deque:init(capacity)
  for i = 1, capacity do self.slots[#self.slots + 1] = 0 end
end
function Deque:size() return self.count end
function Deque:get(i) return self.slots[(self.head + i) % #self.slots + 1] end
function Deque:grow()
  local bigger, capacity = {}, #self.slots
  for i = 0, capacity * 2 - 1 do
    if i < self.count then
      bigger[#bigger + 1] = self.slots[(self.head + i) % capacity + 1]
    else
      bigger[#bigger + 1] = 0
    end
  end
  self.slots = bigger
  self.head = 0
end
function Deque:push_back(value)
  if self.count == #self.slots then self:grow() end
  self.slots[(self.head + self.count) % #self.slots + 1] = value
  self.count = self.count + 1
end
function Deque:push_front(value)
  if self.count == #self.slots then self:grow() end
  self.head = (self.head + #self.slots - 1) % #self.slots
  self.slots[self.head + 1] = value
  self.count = self.count + 1
end
function Deque:pop_front()
  local value = self.slots[self.head + 1]
  self.head = (self.head + 1) % #self.slots
  self.count = self.count - 1
  return value
end
function Deque:pop_back()
  self.count = self.count - 1
  return self.slots[(self.head + self.count) % #self.slots + 1]
end
function Deque:front() return self.slots[self.head + 1] end
function Deque:back() return self.slots[(self.head + self.count - 1) % #self.slots + 1] end

local values, seed = {}, 13
for i = 1, 40000 do
  seed = (seed * 1103515245 + 12345) % 2147483648
  values[i - 1] = seed % 1000
end
local window = Deque.new()
window:init(4)
local k, total = 50, 0
for i = 0, 39999 do
  while window:size() > 0 do
    if values[window:back()] > values[i] then break end
    window:pop_back()
  end
  window:push_back(i)
  if window:front() <= i - k then window:pop_front() end
  if i >= k - 1 then total = total + values[window:front()] end
end
local ring = Deque.new()
ring:init(2)
for i = 0, 999 do ring:push_back(values[i]) end
local mixed = 0
for step = 0, 59999 do
  local v = ring:pop_front()
  mixed = (mixed * 7 + v + ring:get(step % ring:size())) % 1000000007
  if v % 2 == 0 then
    ring:push_back(v + 1)
  else
    ring:push_front(v // 2)
    ring:push_back(ring:pop_front() + 3)
  end
end
print(total .. " " .. mixed .. " " .. ring:size() .. " " .. ring:front() .. " " .. ring:back())
