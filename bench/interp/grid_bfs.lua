local w, h = 160, 160
local g = {}
local seed = 3
for y = 0, h - 1 do
  local row = {}
  for x = 0, w - 1 do
    seed = (seed * 1103515245 + 12345) % 2147483648
    if seed % 100 < 28 then row[x] = 1 else row[x] = 0 end
  end
  g[y] = row
end
local dx = {[0] = 1, -1, 0, 0}
local dy = {[0] = 0, 0, 1, -1}
local function bfs(sx, sy)
  local dist = {}
  for y = 0, h - 1 do
    local row = {}
    for x = 0, w - 1 do row[x] = -1 end
    dist[y] = row
  end
  local qx, qy = {sx}, {sy}
  local tail = 1
  dist[sy][sx] = 0
  local head = 1
  local reached, far = 0, 0
  while head <= tail do
    local x, y = qx[head], qy[head]
    head = head + 1
    local d = dist[y][x]
    reached = reached + 1
    if d > far then far = d end
    for k = 0, 3 do
      local nx = x + dx[k]
      local ny = y + dy[k]
      if nx >= 0 and nx < w and ny >= 0 and ny < h then
        if g[ny][nx] == 0 and dist[ny][nx] < 0 then
          dist[ny][nx] = d + 1
          tail = tail + 1
          qx[tail] = nx; qy[tail] = ny
        end
      end
    end
  end
  return reached * 1000 + far
end
local total = 0
for s = 0, 4 do
  local sx = (s * 37) % w
  local sy = (s * 53) % h
  g[sy][sx] = 0
  total = total + bfs(sx, sy)
end
print(total)
