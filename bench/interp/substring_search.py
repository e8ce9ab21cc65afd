# Substring search over a generated text of few letters: a naive search comparing one character
# at a time, and Knuth-Morris-Pratt over arrays of the characters with a failure table; both
# count every occurrence (overlapping ones too) of patterns cut from the text or made up.
seed = 41


def next_int(limit):
    global seed
    seed = (seed * 1103515245 + 12345) % 2147483648
    return (seed // 65536) % limit


letters = ["a", "b", "c", "a", "b", "a", "d", "a"]
text = ""
for i in range(30000):
    text += letters[next_int(8)]


def naive(hay, needle):
    found = 0
    n = len(hay)
    m = len(needle)
    i = 0
    while i + m <= n:
        j = 0
        while j < m and hay[i + j:i + j + 1] == needle[j:j + 1]:
            j += 1
        if j == m:
            found += 1
        i += 1
    return found


def failures(p):
    fail = [0]
    k = 0
    for i in range(1, len(p)):
        while k > 0 and p[i] != p[k]:
            k = fail[k - 1]
        if p[i] == p[k]:
            k += 1
        fail.append(k)
    return fail


def kmp(hay, needle):
    p = list(needle)
    fail = failures(p)
    found = 0
    k = 0
    for i in range(len(hay)):
        c = hay[i]
        while k > 0 and c != p[k]:
            k = fail[k - 1]
        if c == p[k]:
            k += 1
        if k == len(p):
            found += 1
            k = fail[k - 1]
    return found


patterns = ["ab", "aba", "abab", "aaaa", "dab", "cabad", "abacaba", "dddd"]
for i in range(6):
    start = next_int(29000)
    patterns.append(text[start:start + 4 + next_int(12)])
chars = list(text)
agree = 0
total = 0
for i in range(len(patterns)):
    p = patterns[i]
    a = naive(text, p)
    b = kmp(chars, p)
    if a == b:
        agree += 1
    total += b
    fail = failures(list(p))
    print(p, a, b, fail[len(fail) - 1])
for round in range(3):
    for i in range(len(patterns)):
        total += kmp(chars, patterns[i])
print(agree, total, len(chars))
