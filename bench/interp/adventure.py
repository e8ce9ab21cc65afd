# A text adventure driven by typed commands: rooms are instances with exits named by direction
# and items in string arrays, the player moves, takes and drops items, and a locked door opens
# with a key; commands are parsed from text, matched by verb and counted.
class Room:
    def __init__(self):
        self.name = ""
        self.dirs = []
        self.targets = []
        self.items = []
        self.locked = False
rooms = []
def room(name):
    r = Room()
    r.name = name
    rooms.append(r)
    return r
def link(frm, d, to):
    rooms[frm].dirs.append(d)
    rooms[frm].targets.append(to)
names = ["hall", "kitchen", "cellar", "garden", "tower", "vault", "library", "attic"]
for i in range(len(names)):
    room(names[i])
link(0, "north", 1)
link(1, "south", 0)
link(1, "down", 2)
link(2, "up", 1)
link(0, "east", 3)
link(3, "west", 0)
link(3, "up", 4)
link(4, "down", 3)
link(2, "east", 5)
link(5, "west", 2)
link(0, "west", 6)
link(6, "east", 0)
link(6, "up", 7)
link(7, "down", 6)
rooms[5].locked = True
rooms[1].items.append("lamp")
rooms[3].items.append("key")
rooms[6].items.append("book")
rooms[7].items.append("coin")
rooms[4].items.append("rope")
here = 0
inventory = []
verbs = ["go", "take", "drop", "look", "open", "wait"]
dir_names = ["north", "south", "east", "west", "up", "down"]
things = ["lamp", "key", "book", "coin", "rope", "gold"]
seed = 7
def next_(limit):
    global seed
    seed = (seed * 1103515245 + 12345) % 2147483648
    return (seed // 65536) % limit
def index_of(lst, item):
    for i in range(len(lst)):
        if lst[i] == item:
            return i
    return -1
def remove_at(lst, at):
    item = lst[at]
    for i in range(at, len(lst) - 1):
        lst[i] = lst[i + 1]
    lst.pop()
    return item
moves = blocked = taken = dropped = failed = looks = opened = 0
visits = [0, 0, 0, 0, 0, 0, 0, 0]
log = ""
def run(command):
    global here, moves, blocked, taken, dropped, failed, looks, opened
    words = command.split(" ")
    verb = words[0]
    noun = ""
    if len(words) > 1:
        noun = words[1]
    place = rooms[here]
    if verb == "go":
        at = index_of(place.dirs, noun)
        if at < 0:
            failed += 1
            return "no way " + noun
        target = place.targets[at]
        if rooms[target].locked:
            blocked += 1
            return "locked"
        here = target
        moves += 1
        visits[here] += 1
        return "to " + rooms[here].name
    elif verb == "take":
        at = index_of(place.items, noun)
        if at < 0:
            failed += 1
            return "no " + noun
        inventory.append(remove_at(place.items, at))
        taken += 1
        return "took " + noun
    elif verb == "drop":
        at = index_of(inventory, noun)
        if at < 0:
            failed += 1
            return "not carrying " + noun
        place.items.append(remove_at(inventory, at))
        dropped += 1
        return "dropped " + noun
    elif verb == "look":
        looks += 1
        return place.name + " with " + str(len(place.items)) + " items"
    elif verb == "open":
        if index_of(inventory, "key") >= 0 and here == 2 and rooms[5].locked:
            rooms[5].locked = False
            opened += 1
            return "opened"
        failed += 1
        return "cannot open"
    return "time passes"
for i in range(60000):
    verb = verbs[next_(6)]
    command = verb
    if verb == "go":
        command = verb + " " + dir_names[next_(6)]
    elif verb == "take" or verb == "drop":
        command = verb + " " + things[next_(6)]
    said = run(command)
    if i % 6000 == 0:
        log += command + " -> " + said + "\n"
    if i % 15000 == 14999:
        rooms[5].locked = True
print(log, end="")
print(moves, blocked, taken, dropped, failed, looks, opened)
seen = ""
for i in range(len(rooms)):
    seen += rooms[i].name + "=" + str(visits[i]) + ":" + str(len(rooms[i].items)) + " "
print(seen)
print(rooms[here].name, len(inventory))
