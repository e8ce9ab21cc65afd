w = 160
h = 160
g = []
seed = 3
for y in range(h):
    row = []
    for x in range(w):
        seed = (seed * 1103515245 + 12345) % 2147483648
        row.append(1 if seed % 100 < 28 else 0)
    g.append(row)
dx = [1, -1, 0, 0]
dy = [0, 0, 1, -1]
def bfs(sx, sy):
    dist = []
    for y in range(h):
        dist.append([-1] * w)
    qx = [sx]
    qy = [sy]
    dist[sy][sx] = 0
    head = 0
    reached = 0
    far = 0
    while head < len(qx):
        x = qx[head]
        y = qy[head]
        head += 1
        d = dist[y][x]
        reached += 1
        if d > far:
            far = d
        for k in range(4):
            nx = x + dx[k]
            ny = y + dy[k]
            if nx >= 0 and nx < w and ny >= 0 and ny < h:
                if g[ny][nx] == 0 and dist[ny][nx] < 0:
                    dist[ny][nx] = d + 1
                    qx.append(nx)
                    qy.append(ny)
    return reached * 1000 + far
total = 0
for s in range(5):
    sx = (s * 37) % w
    sy = (s * 53) % h
    g[sy][sx] = 0
    total += bfs(sx, sy)
print(total)
