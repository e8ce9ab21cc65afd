# A priority scheduler over tasks held as tuples (priority, name, work left): each round the
# queue is sorted by an insertion sort that takes its order as a lambda (priority first, then
# name), the first task runs a slice, waiting tasks age, and finished ones are logged.
names = ["build", "test", "lint", "deploy", "backup", "index", "mail", "report"]
seed = 9
def next_(limit):
    global seed
    seed = (seed * 1103515245 + 12345) % 2147483648
    return (seed // 65536) % limit
def sort_tasks(tasks, before):
    for i in range(1, len(tasks)):
        task = tasks[i]
        j = i - 1
        while j >= 0:
            if not before(task, tasks[j]):
                break
            tasks[j + 1] = tasks[j]
            j -= 1
        tasks[j + 1] = task
def by_priority(a, b):
    if a[0] != b[0]:
        return a[0] > b[0]
    return a[1] < b[1]
queue = []
made = 0
done = 0
ran = 0
waited = 0
order = ""
for tick in range(4000):
    if len(queue) < 40:
        made += 1
        queue.append((next_(10), names[next_(8)] + str(made), 1 + next_(12)))
    sort_tasks(queue, by_priority)
    first = queue[0]
    ran += 1
    if first[2] <= 2:
        done += 1
        if done % 150 == 0:
            order += first[1] + " "
        for i in range(1, len(queue)):
            queue[i - 1] = queue[i]
        queue.pop()
    else:
        queue[0] = (first[0] - 2, first[1], first[2] - 2)
    for i in range(1, len(queue)):
        task = queue[i]
        queue[i] = (task[0] + 1, task[1], task[2])
        waited += 1
left = 0
for i in range(len(queue)):
    left += queue[i][2]
print(made, done, ran, waited, len(queue), left)
print(order)
print(queue[0][1], queue[0][0])
