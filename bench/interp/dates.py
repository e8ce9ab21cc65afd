# Calendar arithmetic: dates as (year, month, day) tuples, leap years, days counted from an
# epoch and back, weekdays, dates moved by a number of days and written as zero-padded text,
# then counted per weekday and per month.
month_days = [31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31]
weekdays = ["Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"]


def is_leap(year):
    return (year % 4 == 0 and year % 100 != 0) or year % 400 == 0


def days_in(year, month):
    if month == 2 and is_leap(year):
        return 29
    return month_days[month - 1]


# Days since 1970-01-01 (a Thursday).
def to_days(date):
    days = 0
    for y in range(1970, date[0]):
        if is_leap(y):
            days = days + 366
        else:
            days = days + 365
    for m in range(1, date[1]):
        days = days + days_in(date[0], m)
    return days + date[2] - 1


def from_days(count):
    days = count
    year = 1970
    while True:
        length = 365
        if is_leap(year):
            length = 366
        if days < length:
            break
        days = days - length
        year = year + 1
    month = 1
    while days >= days_in(year, month):
        days = days - days_in(year, month)
        month = month + 1
    return (year, month, days + 1)


def two(n):
    if n < 10:
        return "0" + str(n)
    return "" + str(n)


def format_(date):
    return f"{date[0]}-{two(date[1])}-{two(date[2])}"


seed = 23
per_weekday = [0, 0, 0, 0, 0, 0, 0]
per_month = [0] * 12
text_length = 0
round_trips = 0
for i in range(4000):
    seed = (seed * 1103515245 + 12345) % 2147483648
    year = 1970 + (seed // 65536) % 60
    month = 1 + (seed // 256) % 12
    day = 1 + (seed // 16) % days_in(year, month)
    date = (year, month, day)
    count = to_days(date)
    back = from_days(count)
    if back[0] == year and back[1] == month and back[2] == day:
        round_trips = round_trips + 1
    moved = from_days(count + (seed // 8) % 1000)
    per_weekday[(count + 3) % 7] = per_weekday[(count + 3) % 7] + 1
    per_month[moved[1] - 1] = per_month[moved[1] - 1] + 1
    text = format_(moved)
    text_length = text_length + len(text)
    if i % 1000 == 0:
        print(format_(date), weekdays[(count + 3) % 7], text)
for w in range(7):
    print(weekdays[w], per_weekday[w])
months = ""
for m in range(12):
    months += " " + str(per_month[m])
print(months)
print(round_trips, text_length)
