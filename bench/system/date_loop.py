# A work calendar built day by day with the datetime module: dates moved by days and hours,
# read field by field, compared, formatted, and spans to a deadline summed.
import datetime

first = datetime.datetime(2020, 1, 1, 9, 0)
deadline = datetime.datetime(2024, 1, 1)
per_month = [0] * 12
work_days = 0
late_meetings = 0
text_length = 0
hours_left = 0
for round_ in range(30):
    day = first + datetime.timedelta(days=round_)
    while day < deadline:
        weekday = (day.weekday() + 1) % 7
        if weekday != 0 and weekday != 6:
            work_days += 1
            per_month[day.month - 1] += 1
            meeting = day + datetime.timedelta(hours=8 + day.day % 3)
            if meeting.hour >= 19:
                late_meetings += 1
            left = deadline - meeting
            hours_left += left.days * 24 + left.seconds // 3600
        if day.day == 1 and day.month % 3 == 1:
            text_length += len(day.strftime("%Y-%m-%d %H:%M"))
        day = day + datetime.timedelta(days=1)
print("[" + ", ".join(str(n) for n in per_month) + "]")
print(work_days, late_meetings, text_length, hours_left)
