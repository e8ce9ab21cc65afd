# Four threads each add up the numbers below two million and report the sum.
import queue
import threading

reports = queue.Queue()


def work():
    total = 0
    for i in range(2000000):
        total += i
    reports.put(total)


for _ in range(4):
    threading.Thread(target=work, daemon=True).start()
print(sum(reports.get() for _ in range(4)))
