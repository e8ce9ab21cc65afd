class Circle:
    def __init__(self): self.r = 1.0
    def area(self): return 3.14159 * self.r * self.r
    def grow(self, f): self.r = self.r * f
class Square:
    def __init__(self): self.side = 1.0
    def area(self): return self.side * self.side
    def grow(self, f): self.side = self.side * f
class Rect:
    def __init__(self): self.w = 1.0; self.h = 2.0
    def area(self): return self.w * self.h
    def grow(self, f): self.w = self.w * f
class Dot:
    def area(self): return 0.0
    def grow(self, f): pass
shapes = []
for i in range(40):
    shapes.append([Circle, Square, Rect, Dot][i % 4]())
big = 0
for round in range(30000):
    for i in range(len(shapes)):
        shape = shapes[i]
        if shape.area() > 2.0:
            big += 1
            shape.grow(0.5)
        else:
            shape.grow(1.01)
print(big)
