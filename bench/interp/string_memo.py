# The longest common subsequence of two word lists, by recursion memoised in a hash map keyed by
# strings made by interpolation ("i:j"): the map is a class of bucket arrays whose hash folds the
# key's characters, read one at a time and matched to digits.
class StringMap:
    def __init__(self):
        self.keys = []
        self.values = []
        self.size = 0

    def init(self, buckets):
        for i in range(buckets):
            self.keys.append([])
            self.values.append([])

    def slot(self, key):
        h = 0
        for i in range(len(key)):
            d = 10
            match key[i:i + 1]:
                case "0": d = 0
                case "1": d = 1
                case "2": d = 2
                case "3": d = 3
                case "4": d = 4
                case "5": d = 5
                case "6": d = 6
                case "7": d = 7
                case "8": d = 8
                case "9": d = 9
                case _: d = 10
            h = (h * 11 + d) % 1000003
        return h % len(self.keys)

    def get(self, key):
        bucket = self.keys[self.slot(key)]
        for i in range(len(bucket)):
            if bucket[i] == key:
                return self.values[self.slot(key)][i]
        return -1

    def put(self, key, value):
        at = self.slot(key)
        bucket = self.keys[at]
        for i in range(len(bucket)):
            if bucket[i] == key:
                self.values[at][i] = value
                return
        bucket.append(key)
        self.values[at].append(value)
        self.size += 1


vocabulary = ["red", "fox", "runs", "over", "the", "lazy", "dog", "and", "cat", "sleeps", "in", "sun"]
seed = 5
def next_(limit):
    global seed
    seed = (seed * 1103515245 + 12345) % 2147483648
    return (seed // 65536) % limit
def sentence():
    words = []
    n = 40 + next_(20)
    for i in range(n):
        words.append(vocabulary[next_(12)])
    return words
left = []
right = []
memo = StringMap()
lookups = 0
def lcs(i, j):
    global lookups
    if i == len(left) or j == len(right):
        return 0
    key = f"{i}:{j}"
    lookups += 1
    known = memo.get(key)
    if known >= 0:
        return known
    best = 0
    if left[i] == right[j]:
        best = 1 + lcs(i + 1, j + 1)
    else:
        down = lcs(i + 1, j)
        across = lcs(i, j + 1)
        best = down
        if across > best:
            best = across
    memo.put(key, best)
    return best
total = 0
entries = 0
for pair in range(12):
    left = sentence()
    right = sentence()
    memo = StringMap()
    memo.init(257)
    length = lcs(0, 0)
    total += length
    entries += memo.size
    print(pair, len(left), len(right), length, memo.size)
print(total, entries, lookups)
