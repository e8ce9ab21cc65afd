-- A small stack machine: a program of int codes run by a loop that pushes and pops an array stack.
-- Codes: 0 push next, 1 add, 2 sub, 3 mul, 4 dup, 5 swap, 6 mod next, 7 jump-if-positive to next, 8 halt.
local program = {[0] = 0, 200, 5, 0, 3, 3, 0, 7, 1, 6, 1000003, 5, 0, 1, 2, 4, 7, 2, 1, 8}
local function run(code, start)
  local stack = {}
  local push, pop = table.insert, table.remove
  push(stack, start)
  local pc, steps = 0, 0
  while true do
    local op = code[pc]
    pc = pc + 1
    steps = steps + 1
    if op == 0 then
      push(stack, code[pc]); pc = pc + 1
    elseif op == 1 then
      local b = pop(stack); local a = pop(stack); push(stack, a + b)
    elseif op == 2 then
      local b = pop(stack); local a = pop(stack); push(stack, a - b)
    elseif op == 3 then
      local b = pop(stack); local a = pop(stack); push(stack, a * b)
    elseif op == 4 then
      local a = pop(stack); push(stack, a); push(stack, a)
    elseif op == 5 then
      local b = pop(stack); local a = pop(stack); push(stack, b); push(stack, a)
    elseif op == 6 then
      push(stack, pop(stack) % code[pc]); pc = pc + 1
    elseif op == 7 then
      if pop(stack) > 0 then pc = code[pc] else pc = pc + 1 end
    else
      return pop(stack) * 1000000 + steps % 1000000
    end
  end
end
-- The program: acc = (acc * 3 + 7) % 1000003, 200 times, counting down on the stack; one run per start.
local total = 0
for start = 0, 499 do
  total = (total + run(program, start)) % 1000000007
end
print(total)
