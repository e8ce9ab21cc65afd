# Lines of untidy text cleaned by a pipeline of string methods, as scripts tidy their input:
# trimmed, lowered, punctuation replaced, split into words, each word capitalised and the line
# joined again; lines are sorted into kinds by their first word, searched for words and counted.
subjects = ["  The Cat", "a DOG ", "\tOur  server", "THE queue", "my Report  ", "Two  users"]
verbs = ["jumps over", "RESTARTS,", "  fails on", "waits for", "prints", "Reads"]
objects = ["the moon.", " THE LOGS!", "a Request;", "  nothing?", "all Items. ", "its own tail"]
seed = 3
def next_(limit):
    global seed
    seed = (seed * 1103515245 + 12345) % 2147483648
    return (seed // 65536) % limit
BLANKS = " \t\n\r"
def capitalise(word):
    if len(word) == 0:
        return word
    return word[0:1].upper() + word[1:]
def tidy(line):
    text = line.strip(BLANKS).lower()
    text = text.replace(",", " ").replace(".", " ").replace("!", " ").replace("?", " ").replace(";", " ")
    text = text.replace("\t", " ")
    words = text.split(" ")
    out = ""
    for w in words:
        word = w.strip(BLANKS)
        if len(word) > 0:
            if len(out) > 0:
                out += " "
            out += capitalise(word)
    return out
kinds = ["The ", "A ", "Our ", "My ", "Two "]
kind_counts = [0, 0, 0, 0, 0]
failing = 0
shouted = 0
total = 0
longest = ""
lines = 0
for i in range(20000):
    raw = subjects[next_(6)] + " " + verbs[next_(6)] + " " + objects[next_(6)]
    if next_(4) == 0:
        raw = raw.upper() + "!!"
    clean = tidy(raw)
    lines += 1
    total += len(clean)
    for k in range(len(kinds)):
        if clean.startswith(kinds[k]):
            kind_counts[k] += 1
    if "Fails" in clean:
        failing += 1
    if raw.endswith("!!"):
        shouted += 1
    if len(clean) > len(longest):
        longest = clean
    if i % 4000 == 0:
        print(clean)
for k in range(len(kinds)):
    print(kinds[k].strip(BLANKS), kind_counts[k])
print(lines, total, failing, shouted)
print(longest)
