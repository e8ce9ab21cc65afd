class Report:
    def __init__(self):
        self.parts = []
        self.length = 0
        self.offsets = []
    def line(self, label, value):
        self.offsets.append(self.length)
        piece = label + ": " + cell(value) + "\n"
        self.parts.append(piece)
        self.length += len(piece)
def cell(value):
    if value % 3 == 0:
        return "fizz"
    return f"n{value % 100}"
report = Report()
for i in range(300000):
    report.line("row", i)
print(len("".join(report.parts)), len(report.offsets))
