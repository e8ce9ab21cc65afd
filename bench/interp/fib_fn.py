def fib(n):
    if n < 2:
        return n
    return fib(n - 1) + fib(n - 2)

def main():
    result = 0
    if True:
        result = fib(30)
    print(result)

main()
