words = ["alpha", "beta", "gamma", "delta", "epsilon", "zeta", "eta", "theta"]
line = ""
for i in range(40):
    if i > 0:
        line += " "
    line += words[i % 8]
total = 0
for round in range(20000):
    parts = line.split(" ")
    out = []
    for i in range(len(parts)):
        out.append(parts[i].replace("a", "A"))
    joined = ",".join(out)
    padded = "  " + joined[0:30] + "  "
    total = total + len(joined) + len(padded.strip())
print(total)
