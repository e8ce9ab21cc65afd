def piece(i):
    if i % 2 == 0:
        return "xy"
    return "z"

# In a function: CPython appends in place only to local variables.
def main():
    s = ""
    lengths = []
    for i in range(1000000):
        s += piece(i)
        if i % 5000 == 0:
            lengths.append(len(s))
    t = ""
    i = 0
    while i < 500000:
        t = t + piece(i)
        t += "-"
        lengths.append(i)
        i = i + 1
    print(len(s), len(t), len(lengths))

main()
