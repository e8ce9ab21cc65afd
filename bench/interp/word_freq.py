# Words of a generated text counted in a sorted table of distinct words found by binary search.
syllables = ["ka", "lo", "mi", "ne", "ru", "sa", "ti", "vo"]
seed = 11
pieces = []
for i in range(30000):
    seed = (seed * 1103515245 + 12345) % 2147483648
    word = syllables[seed % 8] + syllables[(seed // 8) % 8]
    if seed % 3 == 0:
        word += syllables[(seed // 64) % 8]
    pieces.append(word)
text = " ".join(pieces)
words = []
counts = []


def find(word):
    lo = 0
    hi = len(words)
    while lo < hi:
        mid = (lo + hi) // 2
        probe = words[mid]
        if probe == word:
            return mid
        if probe < word:
            lo = mid + 1
        else:
            hi = mid
    return -1 - lo


def count(word):
    at = find(word)
    if at >= 0:
        counts[at] = counts[at] + 1
        return
    slot = -1 - at
    words.append(word)
    counts.append(0)
    j = len(words) - 1
    while j > slot:
        words[j] = words[j - 1]
        counts[j] = counts[j - 1]
        j = j - 1
    words[slot] = word
    counts[slot] = 1


for round in range(4):
    parts = text.split(" ")
    for i in range(len(parts)):
        count(parts[i])
best = 0
for i in range(1, len(words)):
    if counts[i] > counts[best]:
        best = i
print(len(words), words[0], words[len(words) - 1], words[best], counts[best])
