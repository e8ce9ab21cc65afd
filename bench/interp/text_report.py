# A CSV text re-formatted into a fixed-width report: lines split into fields, fields trimmed,
# re-cased and replaced, amounts formatted by interpolation, columns padded by appends.
def pad_right(text, width):
    out = text
    while len(out) < width:
        out += " "
    return out

def pad_left(text, width):
    out = text
    while len(out) < width:
        out = " " + out
    return out

def money(cents):
    rest = cents % 100
    if rest < 10:
        return f"{cents // 100}.0{rest}"
    return f"{cents // 100}.{rest}"

def capitalize(word):
    return word[0:1].upper() + word[1:].lower()

names = ["anna", "BOB", "carl", "Dora", "eve", "frank", "gina", "hugo"]
cities = ["new york", "oslo", "rio de janeiro", "porto", "york", "cork", "lyon"]
seed = 3
csv = "id,name,city,amount,flag\n"
for i in range(1500):
    seed = (seed * 1103515245 + 12345) % 2147483648
    flag = "no"
    if seed % 3 == 0:
        flag = "yes"
    csv += f"{i}, {names[seed % 8]} ,{cities[(seed // 8) % 7]},{(seed // 64) % 100000},{flag}\n"
width = 0
flagged = 0
northern = 0
last = ""
for rnd in range(4):
    lines = csv.strip(" \t\n\r").split("\n")
    report = ""
    for i in range(1, len(lines)):
        fields = lines[i].split(",")
        name = capitalize(fields[1].strip(" \t\n\r"))
        city = fields[2].upper().replace(" ", "_")
        line = "| " + pad_left(fields[0], 5) + " | " + pad_right(name, 8) + " | " + pad_right(city, 16)
        line += " | " + pad_left(money(3 * (len(fields[3]) + i) * 1000 + i % 977), 12) + " |"
        if fields[4].startswith("y"):
            line += " *"
            flagged = flagged + 1
        if "OR" in city or city.endswith("O"):
            northern = northern + 1
        report += line
        report += "\n"
        last = line
    width = width + len(report)
print(width, flagged, northern)
print(last)
