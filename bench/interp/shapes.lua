local Circle = {}; Circle.__index = Circle
function Circle.new() return setmetatable({r = 1.0}, Circle) end
function Circle:area() return 3.14159 * self.r * self.r end
function Circle:grow(f) self.r = self.r * f end
local Square = {}; Square.__index = Square
function Square.new() return setmetatable({side = 1.0}, Square) end
function Square:area() return self.side * self.side end
function Square:grow(f) self.side = self.side * f end
local Rect = {}; Rect.__index = Rect
function Rect.new() return setmetatable({w = 1.0, h = 2.0}, Rect) end
function Rect:area() return self.w * self.h end
function Rect:grow(f) self.w = self.w * f end
local Dot = {}; Dot.__index = Dot
function Dot.new() return setmetatable({}, Dot) end
function Dot:area() return 0.0 end
function Dot:grow(f) end
local kinds = {Circle, Square, Rect, Dot}
local shapes = {}
for i = 0, 39 do shapes[#shapes + 1] = kinds[i % 4 + 1].new() end
local big = 0
for round = 1, 30000 do
  for i = 1, #shapes do
    local shape = shapes[i]
    if shape:area() > 2.0 then big = big + 1; shape:grow(0.5) else shape:grow(1.01) end
  end
end
print(big)
