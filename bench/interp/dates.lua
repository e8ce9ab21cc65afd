-- Calendar arithmetic: dates as (year, month, day) tuples, leap years, days counted from an
-- epoch and back, weekdays, dates moved by a number of days and written as zero-padded text,
-- then counted per weekday and per month.
local monthDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31}
local weekdays = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"}
local function isLeap(year)
  return (year % 4 == 0 and year % 100 ~= 0) or year % 400 == 0
end
local function daysIn(year, month)
  if month == 2 and isLeap(year) then return 29 end
  return monthDays[month]
end
-- Days since 1970-01-01 (a Thursday).
local function toDays(date)
  local days = 0
  for y = 1970, date[1] - 1 do
    if isLeap(y) then days = days + 366 else days = days + 365 end
  end
  for m = 1, date[2] - 1 do days = days + daysIn(date[1], m) end
  return days + date[3] - 1
end
local function fromDays(count)
  local days = count
  local year = 1970
  while true do
    local length = 365
    if isLeap(year) then length = 366 end
    if days < length then break end
    days = days - length
    year = year + 1
  end
  local month = 1
  while days >= daysIn(year, month) do
    days = days - daysIn(year, month)
    month = month + 1
  end
  return {year, month, days + 1}
end
local function two(n)
  if n < 10 then return "0" .. n end
  return "" .. n
end
local function format(date)
  return date[1] .. "-" .. two(date[2]) .. "-" .. two(date[3])
end
local seed = 23
local perWeekday = {0, 0, 0, 0, 0, 0, 0}
local perMonth = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}
local textLength, roundTrips = 0, 0
for i = 0, 3999 do
  seed = (seed * 1103515245 + 12345) % 2147483648
  local year = 1970 + (seed // 65536) % 60
  local month = 1 + (seed // 256) % 12
  local day = 1 + (seed // 16) % daysIn(year, month)
  local date = {year, month, day}
  local count = toDays(date)
  local back = fromDays(count)
  if back[1] == year and back[2] == month and back[3] == day then roundTrips = roundTrips + 1 end
  local moved = fromDays(count + (seed // 8) % 1000)
  local w = (count + 3) % 7 + 1
  perWeekday[w] = perWeekday[w] + 1
  perMonth[moved[2]] = perMonth[moved[2]] + 1
  local text = format(moved)
  textLength = textLength + #text
  if i % 1000 == 0 then print(format(date) .. " " .. weekdays[w] .. " " .. text) end
end
for w = 1, 7 do print(weekdays[w] .. " " .. perWeekday[w]) end
local months = ""
for m = 1, 12 do months = months .. " " .. perMonth[m] end
print(months)
print(roundTrips .. " " .. textLength)
