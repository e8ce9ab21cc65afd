# Async functions and methods awaiting one another: each step of a chain awaits two helpers,
# an async method of a counter instance runs per item, and batches fan out under gather.
import asyncio
async def square(n):
    return n * n % 1009
async def shifted(n):
    s = await square(n)
    return s + n % 13
class Counter:
    def __init__(self):
        self.seen = 0
    async def take(self, v):
        self.seen += 1
        return v % 101
async def step(n, counter):
    a = await shifted(n)
    b = await counter.take(a + n)
    return a + b
async def fan_out(start, counter):
    pending = []
    for i in range(40):
        pending.append(step(start + i, counter))
    values = await asyncio.gather(*pending)
    s = 0
    for i in range(len(values)):
        s += values[i]
    return s
async def main():
    counter = Counter()
    total = 0
    for i in range(40000):
        total = (total + await step(i, counter)) % 1000003
    for b in range(250):
        total = (total + await fan_out(b * 40, counter)) % 1000003
    print(total, counter.seen)
asyncio.run(main())
