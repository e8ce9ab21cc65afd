def make_adder(step):
    return lambda x: x + step

def main():
    add = make_adder(3)
    total = 0
    i = 0
    while i < 1000000:
        total = add(total)
        i = i + 1
    print(total)

main()
