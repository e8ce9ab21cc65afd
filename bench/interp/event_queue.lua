-- A discrete-event simulation: events are (time, id) tuples kept in a binary heap array; each
-- event handled schedules one or two later events.
local function before(a, b)
  if a[1] ~= b[1] then return a[1] < b[1] end
  return a[2] < b[2]
end
local function push(heap, item)
  heap[#heap + 1] = item
  local i = #heap - 1
  while i > 0 do
    local p = (i - 1) // 2
    if before(heap[p + 1], item) then break end
    heap[i + 1] = heap[p + 1]
    i = p
  end
  heap[i + 1] = item
end
local function pop(heap)
  local top = heap[1]
  local last = table.remove(heap)
  local size = #heap
  if size == 0 then return top end
  local i = 0
  while true do
    local c = 2 * i + 1
    if c >= size then break end
    if c + 1 < size and before(heap[c + 2], heap[c + 1]) then c = c + 1 end
    if before(last, heap[c + 1]) then break end
    heap[i + 1] = heap[c + 1]
    i = c
  end
  heap[i + 1] = last
  return top
end
local heap = {}
local seed = 9
for id = 0, 299 do
  seed = (seed * 1103515245 + 12345) % 2147483648
  push(heap, {seed % 1000, id})
end
local handled, check, nextId = 0, 0, 300
while handled < 60000 do
  local event = pop(heap)
  handled = handled + 1
  check = (check * 7 + event[1] + event[2]) % 1000000007
  seed = (seed * 1103515245 + 12345) % 2147483648
  push(heap, {event[1] + 1 + seed % 500, nextId})
  nextId = nextId + 1
  if seed % 7 == 0 and #heap < 2000 then
    push(heap, {event[1] + 1 + seed % 50, nextId})
    nextId = nextId + 1
  end
end
print(handled .. " " .. #heap .. " " .. check)
