# 100,000 awaits of already-resolved futures.
import asyncio


async def main():
    loop = asyncio.get_running_loop()
    total = 0
    for i in range(100000):
        future = loop.create_future()
        future.set_result(i)
        total += await future
    print(total)


asyncio.run(main())
