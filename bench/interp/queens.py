# Backtracking over arrays: every placement of n queens counted with arrays of used columns and
# diagonals, then a sudoku solved by trying digits cell by cell.
n = 10
cols = [False] * (2 * n)
down = [False] * (2 * n)
up = [False] * (2 * n)
placed = [0] * n
first_solution = ""

def solve(row):
    global first_solution
    if row == n:
        if first_solution == "":
            for i in range(n):
                first_solution += f"{placed[i]}"
        return 1
    found = 0
    for c in range(n):
        if not cols[c] and not down[row + c] and not up[row - c + n]:
            cols[c] = True
            down[row + c] = True
            up[row - c + n] = True
            placed[row] = c
            found = found + solve(row + 1)
            cols[c] = False
            down[row + c] = False
            up[row - c + n] = False
    return found

solutions = solve(0)
puzzle = "530070000600195000098000060800060003400803001700020006060000280000419005000080079"
grid = []
givens = list(puzzle)
for i in range(81):
    d = 0
    c = givens[i]
    for v in range(1, 10):
        if c == f"{v}":
            d = v
    grid.append(d)
tries = 0

def fits(cell, v):
    r = cell // 9
    c = cell % 9
    for i in range(9):
        if grid[r * 9 + i] == v or grid[i * 9 + c] == v:
            return False
    br = r // 3 * 3
    bc = c // 3 * 3
    for i in range(3):
        for j in range(3):
            if grid[(br + i) * 9 + bc + j] == v:
                return False
    return True

def fill(cell):
    global tries
    if cell == 81:
        return True
    if grid[cell] != 0:
        return fill(cell + 1)
    for v in range(1, 10):
        tries = tries + 1
        if fits(cell, v):
            grid[cell] = v
            if fill(cell + 1):
                return True
            grid[cell] = 0
    return False

solved = fill(0)
row_text = ""
for i in range(72, 81):
    row_text += f"{grid[i]}"
print(solutions, first_solution, "true" if solved else "false", tries, row_text)
