# Two threads hand a number back and forth through two queues. The round count is the first
# argument (default 2000).
import queue
import sys
import threading

rounds = int(sys.argv[1]) if len(sys.argv) > 1 else 2000
ping = queue.Queue()
pong = queue.Queue()


def echo():
    for _ in range(rounds):
        pong.put(ping.get() + 1)


threading.Thread(target=echo, daemon=True).start()
value = 0
for _ in range(rounds):
    ping.put(value)
    value = pong.get()
print(value)
