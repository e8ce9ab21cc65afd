# Records (instances) sorted by a merge sort that takes its order as a lambda, under two orders.
class Person:
    def __init__(self):
        self.name = ""
        self.age = 0
        self.score = 0


def merge_sort(items, before):
    n = len(items)
    if n <= 1:
        return items
    left = []
    right = []
    for i in range(n):
        if i < n // 2:
            left.append(items[i])
        else:
            right.append(items[i])
    left = merge_sort(left, before)
    right = merge_sort(right, before)
    out = []
    i = 0
    j = 0
    while i < len(left) and j < len(right):
        if before(right[j], left[i]):
            out.append(right[j])
            j = j + 1
        else:
            out.append(left[i])
            i = i + 1
    while i < len(left):
        out.append(left[i])
        i = i + 1
    while j < len(right):
        out.append(right[j])
        j = j + 1
    return out


names = ["ada", "bo", "cy", "dee", "eli", "fay", "gus", "hal"]
people = []
seed = 5
for i in range(12000):
    seed = (seed * 1103515245 + 12345) % 2147483648
    p = Person()
    p.name = names[seed % 8] + str(i % 100)
    p.age = 18 + (seed // 8) % 60
    p.score = (seed // 512) % 1000
    people.append(p)


def by_age(a, b):
    if a.age != b.age:
        return a.age < b.age
    return a.score > b.score


by_name = lambda a, b: a.name < b.name
ordered = merge_sort(people, by_age)
check = 0
for i in range(len(ordered)):
    check = (check * 31 + ordered[i].age * 1000 + ordered[i].score) % 1000000007
named = merge_sort(ordered, by_name)
print(check, ordered[0].name, ordered[len(ordered) - 1].name, named[0].name, named[len(named) - 1].name, named[6000].score)
