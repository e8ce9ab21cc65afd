-- An LRU cache: a hash map class of bucket arrays from int keys to entries, and the entries in a
-- doubly linked list of instances between two sentinels, most recent first. A hit moves its entry
-- to the front, a miss computes the value and inserts it, and a full cache evicts from the back.
local Entry = {}
Entry.__index = Entry
function Entry.new()
  return setmetatable({key = 0, value = 0, prev = nil, next = nil}, Entry)
end

local EntryMap = {}
EntryMap.__index = EntryMap
function EntryMap.new()
  return setmetatable({keys = {}, entries = {}}, EntryMap)
end
function EntryMap:init(buckets)
  for i = 1, buckets do
    self.keys[i] = {}
    self.entries[i] = {}
  end
end
function EntryMap:get(key)
  local bucket = self.keys[key % #self.keys + 1]
  for i = 1, #bucket do
    if bucket[i] == key then
      return self.entries[key % #self.keys + 1][i]
    end
  end
  return nil
end
function EntryMap:put(key, entry)
  local at = key % #self.keys + 1
  local bucket = self.keys[at]
  bucket[#bucket + 1] = key
  local held = self.entries[at]
  held[#held + 1] = entry
end
function EntryMap:remove(key)
  local at = key % #self.keys + 1
  local bucket = self.keys[at]
  local held = self.entries[at]
  for i = 1, #bucket do
    if bucket[i] == key then
      local last = #bucket
      bucket[i] = bucket[last]
      held[i] = held[last]
      bucket[last] = nil
      held[last] = nil
      return
    end
  end
end

local Cache = {}
Cache.__index = Cache
function Cache.new()
  return setmetatable({capacity = 0, size = 0, head = Entry.new(), tail = Entry.new(),
    map = EntryMap.new(), hits = 0, misses = 0, evictions = 0}, Cache)
end
function Cache:init(cap)
  self.capacity = cap
  self.head.next = self.tail
  self.tail.prev = self.head
  self.map:init(cap // 2 + 1)
end
function Cache:unlink(e)
  e.prev.next = e.next
  e.next.prev = e.prev
end
function Cache:pushFront(e)
  e.next = self.head.next
  e.prev = self.head
  self.head.next.prev = e
  self.head.next = e
end
function Cache:get(key)
  local e = self.map:get(key)
  if e ~= nil then
    self.hits = self.hits + 1
    self:unlink(e)
    self:pushFront(e)
    return e.value
  end
  self.misses = self.misses + 1
  local fresh = Entry.new()
  fresh.key = key
  fresh.value = (key * key + 7) % 1000
  if self.size == self.capacity then
    local old = self.tail.prev
    self:unlink(old)
    self.map:remove(old.key)
    self.evictions = self.evictions + 1
  else
    self.size = self.size + 1
  end
  self:pushFront(fresh)
  self.map:put(key, fresh)
  return fresh.value
end
function Cache:order(limit)
  local out = ""
  local e = self.head.next
  local n = 0
  while e ~= self.tail and n < limit do
    out = out .. e.key .. " "
    e = e.next
    n = n + 1
  end
  return out
end

local seed = 23
local function nextInt(limit)
  seed = (seed * 1103515245 + 12345) % 2147483648
  return (seed // 65536) % limit
end

local checksum = 0
local capacities = {64, 256, 1000}
for c = 1, #capacities do
  local cache = Cache.new()
  cache:init(capacities[c])
  for i = 1, 60000 do
    local key = nextInt(300)
    if nextInt(10) < 3 then
      key = 300 + nextInt(5000)
    end
    checksum = (checksum + cache:get(key)) % 1000000007
  end
  print(capacities[c] .. " " .. cache.size .. " " .. cache.hits .. " " .. cache.misses .. " " .. cache.evictions)
  print(cache:order(8))
end
print(checksum)
