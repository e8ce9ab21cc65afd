#!/usr/bin/env python3
"""Writes the inputs of the command-line benchmarks into FOLDER:
  unformatted.vesk  about LINES lines (default 100,000) of valid Vesk with messy layout:
                    lost indentation, missing blanks, comments, switch blocks and strings
                    that span lines, so every rule of the formatter has work to do;
  tests/            FILES small test files (default 200), each with a setup part and
                    four test functions, spread over a few subfolders."""
import os
import sys

UNIT = """fn compute_{n}(a:int,b:int):int{{
let total:int=0
  ! running total {n}
for(let i:int=0;i<a;i++){{
        if(i%2==0&&b>0){{
total+=i*b
}} else {{
   total-=b
  }}
}}
switch(total){{
case 0:
      total=1
default :
      total=total+1
}}
/* the text
   of a block comment {{ */
let label:string="first line {n}
   second line, kept as it is
"
return total
}}
let value_{n}:int=compute_{n}(10,{n})
"""

TEST_FILE = """let base: int = {n}
let items: int[] = [1, 2, 3]

fn double(x: int): int {{
    return x * 2
}}

@test
fn doubles(): void {{
    assert(double(base) == base * 2, "double")
}}

@test
fn sums(): void {{
    let total: int = 0
    for (let i: int = 0; i < 100; i++) {{
        total += i
    }}
    assert(total == 4950, "sum")
}}

@test
fn indexes(): void {{
    assert(items[2] == 3, "index")
}}

@test
fn strings(): void {{
    let s: string = "test {n}"
    assert(s == "test {n}", "string")
}}
"""


def main():
    folder = sys.argv[1]
    lines = int(sys.argv[2]) if len(sys.argv) > 2 else 100000
    files = int(sys.argv[3]) if len(sys.argv) > 3 else 200
    unit_lines = UNIT.count("\n")
    with open(os.path.join(folder, "unformatted.vesk"), "w") as f:
        for n in range(max(1, lines // unit_lines)):
            f.write(UNIT.format(n=n))
    for n in range(files):
        sub = os.path.join(folder, "tests", f"group{n % 8}")
        os.makedirs(sub, exist_ok=True)
        with open(os.path.join(sub, f"unit_{n}_test.vesk"), "w") as f:
            f.write(TEST_FILE.format(n=n))


if __name__ == "__main__":
    main()
