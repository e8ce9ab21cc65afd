# Run-length encoding of generated strings into counts followed by characters ("12a3b"), and
# decoding by reading the digits back with a match over characters; each text is checked to come
# back unchanged, and encoded texts are encoded again to see how runs of digits fare.
seed = 53


def next_int(limit):
    global seed
    seed = (seed * 1103515245 + 12345) % 2147483648
    return (seed // 65536) % limit


alphabet = ["a", "b", "c", "x", "y", "z", "-", "."]


def generate(runs):
    out = ""
    last = -1
    for r in range(runs):
        pick = next_int(8)
        if pick == last:
            pick = (pick + 1) % 8
        last = pick
        length = 1 + next_int(4)
        if next_int(5) == 0:
            length += next_int(30)
        for k in range(length):
            out += alphabet[pick]
    return out


def encode(s):
    out = ""
    i = 0
    n = len(s)
    while i < n:
        c = s[i:i + 1]
        j = i + 1
        while j < n and s[j:j + 1] == c:
            j += 1
        out += f"{j - i}" + c
        i = j
    return out


def digit(c):
    match c:
        case "0": return 0
        case "1": return 1
        case "2": return 2
        case "3": return 3
        case "4": return 4
        case "5": return 5
        case "6": return 6
        case "7": return 7
        case "8": return 8
        case "9": return 9
        case _: return -1


def decode(s):
    out = ""
    count = 0
    for i in range(len(s)):
        c = s[i:i + 1]
        d = digit(c)
        if d >= 0:
            count = count * 10 + d
        else:
            for k in range(count):
                out += c
            count = 0
    return out


same = 0
plain = 0
packed = 0
twice = 0
sample = ""
for round in range(2400):
    text = generate(60 + next_int(60))
    code = encode(text)
    back = decode(code)
    if back == text:
        same += 1
    plain += len(text)
    packed += len(code)
    again = encode(code)
    twice += len(again)
    if round % 400 == 0:
        print(round, len(text), len(code), len(again), code[0:30])
    if round == 2399:
        sample = again[0:40]
print(same, plain, packed, twice)
print(sample)
