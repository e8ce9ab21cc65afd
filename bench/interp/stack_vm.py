# A small stack machine: a program of int codes run by a loop that pushes and pops an array stack.
# Codes: 0 push next, 1 add, 2 sub, 3 mul, 4 dup, 5 swap, 6 mod next, 7 jump-if-positive to next, 8 halt.
program = [0, 200, 5, 0, 3, 3, 0, 7, 1, 6, 1000003, 5, 0, 1, 2, 4, 7, 2, 1, 8]


def run(code, start):
    stack = []
    stack.append(start)
    pc = 0
    steps = 0
    while True:
        op = code[pc]
        pc = pc + 1
        steps = steps + 1
        if op == 0:
            stack.append(code[pc])
            pc = pc + 1
        elif op == 1:
            b = stack.pop()
            a = stack.pop()
            stack.append(a + b)
        elif op == 2:
            b = stack.pop()
            a = stack.pop()
            stack.append(a - b)
        elif op == 3:
            b = stack.pop()
            a = stack.pop()
            stack.append(a * b)
        elif op == 4:
            a = stack.pop()
            stack.append(a)
            stack.append(a)
        elif op == 5:
            b = stack.pop()
            a = stack.pop()
            stack.append(b)
            stack.append(a)
        elif op == 6:
            stack.append(stack.pop() % code[pc])
            pc = pc + 1
        elif op == 7:
            if stack.pop() > 0:
                pc = code[pc]
            else:
                pc = pc + 1
        else:
            return stack.pop() * 1000000 + steps % 1000000
    return 0


# The program: acc = (acc * 3 + 7) % 1000003, 200 times, counting down on the stack; one run per start.
total = 0
for start in range(500):
    total = (total + run(program, start)) % 1000000007
print(total)
