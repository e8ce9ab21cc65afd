# A state machine reading quoted CSV one character at a time: a switch over the state and a
# match over the character, fields built up by appends, records counted as they close.
parts = ["plain", "\"quoted, with comma\"", "\"say \"\"hi\"\"\"", "", "12.50", "x y z"]
seed = 17
text = ""
for row in range(700):
    for f in range(5):
        seed = (seed * 1103515245 + 12345) % 2147483648
        if f > 0:
            text += ","
        text += parts[seed % 6]
    text += "\n"
records = 0
fields = 0
quoted_fields = 0
longest = ""
chars_in_fields = 0
for rnd in range(4):
    mode = 0
    field = ""
    quoted = False
    n = len(text)
    for i in range(n):
        c = text[i]
        closes = False
        ends = False
        if mode == 0:
            if c == "\"":
                mode = 2
                quoted = True
            elif c == ",":
                closes = True
            elif c == "\n":
                closes = True
                ends = True
            else:
                field += c
                mode = 1
        elif mode == 1:
            if c == ",":
                closes = True
            elif c == "\n":
                closes = True
                ends = True
            else:
                field += c
        elif mode == 2:
            if c == "\"":
                mode = 3
            else:
                field += c
        else:
            if c == "\"":
                field += c
                mode = 2
            elif c == ",":
                closes = True
            elif c == "\n":
                closes = True
                ends = True
            else:
                mode = 1
        if closes:
            fields = fields + 1
            chars_in_fields = chars_in_fields + len(field)
            if quoted:
                quoted_fields = quoted_fields + 1
            if len(field) > len(longest):
                longest = field
            field = ""
            quoted = False
            mode = 0
            if ends:
                records = records + 1
print(records, fields, quoted_fields, chars_in_fields, longest)
