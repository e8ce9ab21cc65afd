class Particle:
    __slots__ = ('x', 'y', 'vx', 'vy')
    def __init__(self):
        self.x = 0.0; self.y = 0.0; self.vx = 0.0; self.vy = 0.0
particles = []
seed = 7
for i in range(200):
    p = Particle()
    seed = (seed * 1103515245 + 12345) % 2147483648
    p.x = (seed % 1000) / 10.0
    seed = (seed * 1103515245 + 12345) % 2147483648
    p.y = (seed % 1000) / 10.0
    p.vx = (i % 7) * 0.25 - 0.75
    p.vy = (i % 5) * 0.3 - 0.6
    particles.append(p)
bounces = 0
for step in range(4000):
    for i in range(len(particles)):
        p = particles[i]
        p.x = p.x + p.vx
        p.y = p.y + p.vy
        if p.x < 0.0 or p.x > 100.0:
            p.vx = 0.0 - p.vx
            bounces += 1
        if p.y < 0.0 or p.y > 100.0:
            p.vy = 0.0 - p.vy
            bounces += 1
        p.vy = p.vy * 0.999
energy = 0.0
for p in particles:
    energy = energy + p.vx * p.vx + p.vy * p.vy
print(bounces, '%.6g' % energy)
