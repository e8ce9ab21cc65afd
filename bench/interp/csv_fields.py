names = [" anna", "bob ", " carl ", "bea", "dora ", " ben", "eve", " bill "]
record = ""
for i in range(24):
    if i > 0:
        record += ","
    record += names[i % 8]
kept = 0
size = 0
for round in range(15000):
    fields = record.split(",")
    out = ""
    for i in range(len(fields)):
        field = fields[i].strip().upper()
        if field.startswith("B"):
            kept += 1
            out += field.replace("B", "b") + ";"
    size = size + len(out) + len(out[2:11])
print(kept, size)
