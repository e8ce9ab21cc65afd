# Numbers formatted as text and parsed back: amounts in cents written with thousands separators
# and two decimals, floats written by interpolation, digits read back one character at a time.
import math

def show(x):
    text = '%.6g' % x
    if '.' not in text and 'e' not in text and 'n' not in text:
        text += '.0'
    return text

def digit(c):
    if '0' <= c <= '9':
        return ord(c) - 48
    return -1

def group(value):
    if value < 1000:
        return f"{value}"
    rest = value % 1000
    head = group(value // 1000)
    if rest < 10:
        return f"{head},00{rest}"
    if rest < 100:
        return f"{head},0{rest}"
    return f"{head},{rest}"

def format_cents(cents):
    sign = ""
    if cents < 0:
        sign = "-"
        cents = -cents
    fraction = cents % 100
    tail = f"{fraction}"
    if fraction < 10:
        tail = "0" + tail
    return sign + group(cents // 100) + "." + tail

def parse_cents(text):
    value = 0
    negative = False
    for i in range(len(text)):
        c = text[i]
        d = digit(c)
        if d >= 0:
            value = value * 10 + d
        elif c == "-":
            negative = True
    if negative:
        return -value
    return value

def round_half_away(x):
    return math.floor(x + 0.5) if x >= 0 else -math.floor(-x + 0.5)

seed = 9
checked = 0
written = 0
float_text = 0
sample = ""
for i in range(24000):
    seed = (seed * 1103515245 + 12345) % 2147483648
    cents = seed % 100000000 - 20000000
    text = format_cents(cents)
    if parse_cents(text) == cents:
        checked = checked + 1
    written = written + len(text)
    x = cents / 100.0
    rounded = round_half_away(x * 10.0) / 10.0
    shown = f"{show(x)};{show(rounded)};{show(float(math.floor(x / 7.0)))}"
    float_text = float_text + len(shown)
    if i % 6000 == 0:
        sample += text + " " + shown + "\n"
print(sample, end="")
print(checked, written, float_text)
