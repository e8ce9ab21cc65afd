-- A priority scheduler over tasks held as tuples (priority, name, work left): each round the
-- queue is sorted by an insertion sort that takes its order as a lambda (priority first, then
-- name), the first task runs a slice, waiting tasks age, and finished ones are logged.
local names = {"build", "test", "lint", "deploy", "backup", "index", "mail", "report"}
local seed = 9
local function next(limit)
  seed = (seed * 1103515245 + 12345) % 2147483648
  return (seed // 65536) % limit
end
local function sortTasks(tasks, before)
  for i = 2, #tasks do
    local task = tasks[i]
    local j = i - 1
    while j >= 1 do
      if not before(task, tasks[j]) then break end
      tasks[j + 1] = tasks[j]
      j = j - 1
    end
    tasks[j + 1] = task
  end
end
local byPriority = function(a, b)
  if a[1] ~= b[1] then return a[1] > b[1] end
  return a[2] < b[2]
end
local queue = {}
local made, done, ran, waited = 0, 0, 0, 0
local order = ""
for tick = 0, 3999 do
  if #queue < 40 then
    made = made + 1
    queue[#queue + 1] = {next(10), names[next(8) + 1] .. made, 1 + next(12)}
  end
  sortTasks(queue, byPriority)
  local first = queue[1]
  ran = ran + 1
  if first[3] <= 2 then
    done = done + 1
    if done % 150 == 0 then order = order .. first[2] .. " " end
    for i = 2, #queue do queue[i - 1] = queue[i] end
    queue[#queue] = nil
  else
    queue[1] = {first[1] - 2, first[2], first[3] - 2}
  end
  for i = 2, #queue do
    local task = queue[i]
    queue[i] = {task[1] + 1, task[2], task[3]}
    waited = waited + 1
  end
end
local left = 0
for i = 1, #queue do left = left + queue[i][3] end
print(made .. " " .. done .. " " .. ran .. " " .. waited .. " " .. #queue .. " " .. left)
print(order)
print(queue[1][2] .. " " .. queue[1][1])
