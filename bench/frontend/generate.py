#!/usr/bin/env python3
"""Writes three equivalent programs of about LINES lines each (default 100,000):
program.vesk, program.py and program.lua, built from the same units (a function with
loops and branches, a class with fields and a method, variables, strings, arrays)."""
import os
import sys

VESK = """fn compute_{n}(a: int, b: int): int {{
    let total: int = 0
    for (let i: int = 0; i < a; i++) {{
        if (i % 2 == 0 && b > 0) {{
            total += i * b
        }} else {{
            total -= b
        }}
    }}
    while (total > 1000) {{
        total = total / 2
    }}
    return total
}}
class Point_{n} {{
    let x: float = 1.5
    let y: float = 2.5
    fn scaled(factor: float): float {{
        return (x * x + y * y) * factor
    }}
}}
let point_{n}: Point_{n} = new Point_{n}()
let value_{n}: int = compute_{n}(10, {n})
let label_{n}: string = "value {{value_{n}}} of unit {n}"
let items_{n}: int[] = [1, 2, 3, {n}]
"""

PYTHON = """def compute_{n}(a, b):
    total = 0
    for i in range(0, a):
        if i % 2 == 0 and b > 0:
            total += i * b
        else:
            total -= b

    while total > 1000:
        total = total // 2

    return total

class Point_{n}:
    x = 1.5
    y = 2.5
    def scaled(self, factor):
        return (self.x * self.x + self.y * self.y) * factor


point_{n} = Point_{n}()
value_{n} = compute_{n}(10, {n})
label_{n} = f"value {{value_{n}}} of unit {n}"
items_{n} = [1, 2, 3, {n}]
"""

LUA = """function compute_{n}(a, b)
    local total = 0
    for i = 0, a - 1 do
        if i % 2 == 0 and b > 0 then
            total = total + i * b
        else
            total = total - b
        end
    end
    while total > 1000 do
        total = total // 2
    end
    return total
end
Point_{n} = {{}}
Point_{n}.x = 1.5
Point_{n}.y = 2.5
function Point_{n}:scaled(factor)
    return (self.x * self.x + self.y * self.y) * factor
end
point_{n} = setmetatable({{}}, {{__index = Point_{n}}})
value_{n} = compute_{n}(10, {n})
label_{n} = "value " .. value_{n} .. " of unit {n}"
items_{n} = {{1, 2, 3, {n}}}
"""


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "."
    lines = int(sys.argv[2]) if len(sys.argv) > 2 else 100_000
    units = -(-lines // VESK.count("\n"))
    os.makedirs(out, exist_ok=True)
    for name, unit in (("program.vesk", VESK), ("program.py", PYTHON), ("program.lua", LUA)):
        with open(os.path.join(out, name), "w") as f:
            for n in range(units):
                f.write(unit.format(n=n))
    print(f"{units} units, {units * VESK.count(chr(10))} lines of Vesk")


if __name__ == "__main__":
    main()
