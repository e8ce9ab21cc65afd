# An observer system: a bus keeps, per event name, an array of callbacks (lambdas) in a map of
# sorted names found by binary search. Handlers count, sum and keep state in captured objects,
# some emit further events, one is unsubscribed halfway; events are fired many times.
fired = 0


class Bus:
    def __init__(self):
        self.names = []
        self.handlers = []

    def find(self, name):
        lo = 0
        hi = len(self.names)
        while lo < hi:
            mid = (lo + hi) // 2
            probe = self.names[mid]
            if probe == name:
                return mid
            if probe < name:
                lo = mid + 1
            else:
                hi = mid
        return -1 - lo

    def on(self, name, handler):
        at = self.find(name)
        if at < 0:
            at = -1 - at
            self.names.append(name)
            self.handlers.append([])
            j = len(self.names) - 1
            while j > at:
                self.names[j] = self.names[j - 1]
                self.handlers[j] = self.handlers[j - 1]
                j -= 1
            self.names[at] = name
            self.handlers[at] = []
        self.handlers[at].append(handler)

    def off(self, name, index):
        at = self.find(name)
        lst = self.handlers[at]
        for i in range(index + 1, len(lst)):
            lst[i - 1] = lst[i]
        lst.pop()

    def emit(self, name, value):
        global fired
        at = self.find(name)
        if at < 0:
            return 0
        lst = self.handlers[at]
        handled = 0
        for i in range(len(lst)):
            handler = lst[i]
            handled += handler(value)
            fired += 1
        return handled


class Tally:
    def __init__(self):
        self.count = 0
        self.sum = 0
        self.peak = 0


bus = Bus()
kinds = ["click", "key", "scroll", "resize", "tick", "load", "save", "close"]
tallies = []


def counter(tally):
    def handle(v):
        tally.count += 1
        tally.sum = (tally.sum + v) % 1000003
        if v > tally.peak:
            tally.peak = v
        return 1
    return handle


for k in range(len(kinds)):
    tally = Tally()
    tallies.append(tally)
    bus.on(kinds[k], counter(tally))
saves = 0


def on_save(v):
    global saves
    saves += 1
    return bus.emit("log", v % 97)


bus.on("save", on_save)
logged = [0, 0, 0]


def on_log(v):
    logged[v % 3] += 1
    return 1


bus.on("log", on_log)
keys = ""


def on_key(v):
    global keys
    if len(keys) < 40 and v % 11 == 0:
        keys += kinds[v % 8][0:1]
    return 1


bus.on("key", on_key)
resizes = 0


def on_resize(v):
    global resizes
    resizes += 1
    if v % 2 == 0:
        return bus.emit("tick", v // 2)
    return 0


bus.on("resize", on_resize)
seed = 31


def next_int(limit):
    global seed
    seed = (seed * 1103515245 + 12345) % 2147483648
    return (seed // 65536) % limit


handled = 0
for i in range(300000):
    name = kinds[next_int(8)]
    handled += bus.emit(name, next_int(1000))
    if i == 150000:
        bus.off("key", 1)
        bus.on("missing", lambda v: 0)
for k in range(len(kinds)):
    t = tallies[k]
    print(kinds[k], t.count, t.sum, t.peak)
print(handled, fired, saves, resizes, logged[0], logged[1], logged[2])
print(keys, len(bus.names))
