# An LRU cache: a hash map class of bucket arrays from int keys to entries, and the entries in a
# doubly linked list of instances between two sentinels, most recent first. A hit moves its entry
# to the front, a miss computes the value and inserts it, and a full cache evicts from the back.
class Entry:
    def __init__(self):
        self.key = 0
        self.value = 0
        self.prev = None
        self.next = None


class EntryMap:
    def __init__(self):
        self.keys = []
        self.entries = []

    def init(self, buckets):
        for i in range(buckets):
            self.keys.append([])
            self.entries.append([])

    def get(self, key):
        bucket = self.keys[key % len(self.keys)]
        for i in range(len(bucket)):
            if bucket[i] == key:
                return self.entries[key % len(self.keys)][i]
        return None

    def put(self, key, entry):
        at = key % len(self.keys)
        self.keys[at].append(key)
        self.entries[at].append(entry)

    def remove(self, key):
        at = key % len(self.keys)
        bucket = self.keys[at]
        held = self.entries[at]
        for i in range(len(bucket)):
            if bucket[i] == key:
                last = len(bucket) - 1
                bucket[i] = bucket[last]
                held[i] = held[last]
                bucket.pop()
                held.pop()
                return


class Cache:
    def __init__(self):
        self.capacity = 0
        self.size = 0
        self.head = Entry()
        self.tail = Entry()
        self.map = EntryMap()
        self.hits = 0
        self.misses = 0
        self.evictions = 0

    def init(self, cap):
        self.capacity = cap
        self.head.next = self.tail
        self.tail.prev = self.head
        self.map.init(cap // 2 + 1)

    def unlink(self, e):
        e.prev.next = e.next
        e.next.prev = e.prev

    def push_front(self, e):
        e.next = self.head.next
        e.prev = self.head
        self.head.next.prev = e
        self.head.next = e

    def get(self, key):
        e = self.map.get(key)
        if e is not None:
            self.hits += 1
            self.unlink(e)
            self.push_front(e)
            return e.value
        self.misses += 1
        fresh = Entry()
        fresh.key = key
        fresh.value = (key * key + 7) % 1000
        if self.size == self.capacity:
            old = self.tail.prev
            self.unlink(old)
            self.map.remove(old.key)
            self.evictions += 1
        else:
            self.size += 1
        self.push_front(fresh)
        self.map.put(key, fresh)
        return fresh.value

    def order(self, limit):
        out = ""
        e = self.head.next
        n = 0
        while e is not self.tail and n < limit:
            out += f"{e.key} "
            e = e.next
            n += 1
        return out


seed = 23


def next_int(limit):
    global seed
    seed = (seed * 1103515245 + 12345) % 2147483648
    return (seed // 65536) % limit


checksum = 0
capacities = [64, 256, 1000]
for c in range(len(capacities)):
    cache = Cache()
    cache.init(capacities[c])
    for i in range(60000):
        key = next_int(300)
        if next_int(10) < 3:
            key = 300 + next_int(5000)
        checksum = (checksum + cache.get(key)) % 1000000007
    print(capacities[c], cache.size, cache.hits, cache.misses, cache.evictions)
    print(cache.order(8))
print(checksum)
