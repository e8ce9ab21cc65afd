# Recursive Fibonacci whose base case and recursion sit in the two arms of one if/else.
def fib(n):
    if n < 2:
        return n
    else:
        return fib(n - 1) + fib(n - 2)


print(fib(30))
