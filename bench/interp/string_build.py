# Text built the everyday way: cells made by interpolation, joined by a separator into lines,
# padded into columns, wrapped in markup, and the lines joined again into a page whose lengths
# and a few lines are printed.
names = ["alpha", "beta", "gamma", "delta", "epsilon"]


def join(parts, separator):
    out = ""
    for i in range(len(parts)):
        if i > 0:
            out += separator
        out += parts[i]
    return out


def pad_left(text, width):
    out = text
    while len(out) < width:
        out = " " + out
    return out


def pad_right(text, width):
    out = text
    while len(out) < width:
        out = out + " "
    return out


total = 0
pages = 0
for round_ in range(1000):
    lines = []
    for row in range(12):
        cells = []
        for column in range(6):
            id_ = ((round_ * 12 + row) * 6 + column) * 7919 % 10007
            cells.append(f"{names[id_ % 5]}#{id_}:{id_ % 97}")
        label = pad_right(names[row % 5], 8)
        amount = pad_left("" + str((row * 1234 + round_) % 100000), 6)
        lines.append("<tr><td>" + label + "</td><td>" + amount + "</td><td>" + join(cells, ", ") + "</td></tr>")
    page = f"<table id=\"t{round_}\">\n" + join(lines, "\n") + "\n</table>"
    total = total + len(page)
    pages = pages + 1
    if round_ % 250 == 0:
        print(lines[round_ % 12])
print(pages, total)
