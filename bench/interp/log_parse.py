# Log lines of key=value fields, as services write them, split into fields and then into keys
# and values, numbers read digit by digit, each line made a record; the records are summed per
# level and per user in small tables of parallel arrays, and each user's slowest request found.
class Entry:
    def __init__(self):
        self.time = 0
        self.level = ""
        self.user = ""
        self.path = ""
        self.millis = 0


levels = ["info", "warn", "error", "debug"]
users = ["ann", "bob", "cy", "dee", "eve", "fay"]
paths = ["/", "/api/items", "/api/orders", "/login", "/static/app.js"]
seed = 17


def next_(limit):
    global seed
    seed = (seed * 1103515245 + 12345) % 2147483648
    return (seed // 65536) % limit


parts = []
for i in range(6000):
    level = levels[next_(4)]
    user = users[next_(6)]
    path = paths[next_(5)]
    ms = next_(900) + 1
    parts.append(f"time={1000 + i * 3} level={level} user={user} path={path} ms={ms}")
text = "\n".join(parts)


def to_int(digits):
    value = 0
    for i in range(len(digits)):
        c = digits[i:i + 1]
        match c:
            case "1": d = 1
            case "2": d = 2
            case "3": d = 3
            case "4": d = 4
            case "5": d = 5
            case "6": d = 6
            case "7": d = 7
            case "8": d = 8
            case "9": d = 9
            case _: d = 0
        value = value * 10 + d
    return value


def parse(line):
    entry = Entry()
    fields = line.split(" ")
    for i in range(len(fields)):
        pair = fields[i].split("=")
        key = pair[0]
        value = pair[1]
        if key == "time":
            entry.time = to_int(value)
        elif key == "level":
            entry.level = value
        elif key == "user":
            entry.user = value
        elif key == "path":
            entry.path = value
        elif key == "ms":
            entry.millis = to_int(value)
    return entry


def index_of(table, name):
    for i in range(len(table)):
        if table[i] == name:
            return i
    return -1


lines = text.split("\n")
entries = []
for i in range(len(lines)):
    entries.append(parse(lines[i]))
level_counts = [0, 0, 0, 0]
user_totals = [0, 0, 0, 0, 0, 0]
slowest = []
for u in range(len(users)):
    slowest.append(Entry())
api_calls = 0
for i in range(len(entries)):
    entry = entries[i]
    level = index_of(levels, entry.level)
    level_counts[level] = level_counts[level] + 1
    user = index_of(users, entry.user)
    user_totals[user] = user_totals[user] + entry.millis
    if entry.millis > slowest[user].millis:
        slowest[user] = entry
    if entry.path.startswith("/api/") and entry.level != "debug":
        api_calls = api_calls + 1
for l in range(len(levels)):
    print(levels[l], level_counts[l])
for u in range(len(users)):
    worst = slowest[u]
    print(users[u], user_totals[u], worst.millis, worst.path, worst.time)
print(len(entries), api_calls)
