# N threads each wait on a queue for one job and answer it on another; the main program
# sends the N jobs and sums the answers. N is the first argument (default 1600).
import queue
import sys
import threading

count = int(sys.argv[1]) if len(sys.argv) > 1 else 1600
jobs = queue.Queue()
answers = queue.Queue()


def worker():
    job = jobs.get()
    answers.put(job * 2)


for _ in range(count):
    threading.Thread(target=worker, daemon=True).start()
for i in range(count):
    jobs.put(i)
print(sum(answers.get() for _ in range(count)))
