def main():
    parts = []
    s = ""
    i = 0
    while i < 200000:
        s = s + "x"
        if len(s) == 1000:
            parts.append(s)
            s = ""
        i = i + 1
    print(len(parts))

main()
