# Arrays of ints and of strings worked by higher-order functions taking lambdas: map, filter,
# reduce, and a quicksort that takes its order as a lambda.
def map_ints(items, f):
    out = []
    for i in range(len(items)):
        out.append(f(items[i]))
    return out

def filter_ints(items, keep):
    out = []
    for i in range(len(items)):
        if keep(items[i]):
            out.append(items[i])
    return out

def reduce_ints(items, f, start):
    acc = start
    for i in range(len(items)):
        acc = f(acc, items[i])
    return acc

map_strings = map_ints
filter_strings = filter_ints

def sort_by(items, lo, hi, before):
    while lo < hi:
        pivot = items[(lo + hi) // 2]
        i = lo
        j = hi
        while i <= j:
            while before(items[i], pivot):
                i = i + 1
            while before(pivot, items[j]):
                j = j - 1
            if i <= j:
                items[i], items[j] = items[j], items[i]
                i = i + 1
                j = j - 1
        if j - lo < hi - i:
            sort_by(items, lo, j, before)
            lo = i
        else:
            sort_by(items, i, hi, before)
            hi = j

def biggest_of(a, b):
    if b > a:
        return b
    return a

syllables = ["ka", "lo", "mi", "ne", "ru", "sa", "ti", "vo", "an", "el"]
numbers = []
words = []
seed = 7
for i in range(6000):
    seed = (seed * 1103515245 + 12345) % 2147483648
    numbers.append(seed % 100000)
    words.append(syllables[seed % 10] + syllables[(seed // 16) % 10] + syllables[(seed // 256) % 10])
checksum = 0
for rnd in range(4):
    scaled = map_ints(numbers, lambda x: x * 3 + rnd)
    odd = filter_ints(scaled, lambda x: x % 2 == 1)
    total = reduce_ints(odd, lambda a, b: (a + b) % 1000000007, 0)
    biggest = reduce_ints(scaled, biggest_of, 0)
    loud = map_strings(words, lambda w: w.upper())
    picked = filter_strings(loud, lambda w: "A" in w and not w.startswith("EL"))
    ints = []
    for i in range(len(scaled)):
        ints.append(scaled[i])
    sort_by(ints, 0, len(ints) - 1, lambda a, b: a > b)
    texts = []
    for i in range(len(picked)):
        texts.append(picked[i])
    sort_by(texts, 0, len(texts) - 1, lambda a, b: a < b)
    checksum = (checksum * 31 + total + biggest + len(odd) + ints[0] - ints[len(ints) - 1] + len(picked)) % 1000000007
    if rnd == 3:
        print(texts[0], texts[len(texts) - 1], texts[len(texts) // 2], ints[100])
print(checksum)
