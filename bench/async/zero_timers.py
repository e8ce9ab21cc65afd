# 10,000 zero-delay timers, all awaited.
import asyncio


async def main():
    timers = [asyncio.ensure_future(asyncio.sleep(0, i)) for i in range(10000)]
    results = await asyncio.gather(*timers)
    print(len(results))


asyncio.run(main())
