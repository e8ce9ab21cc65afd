local particles = {}
local seed = 7
for i = 0, 199 do
  local p = {x = 0.0, y = 0.0, vx = 0.0, vy = 0.0}
  seed = (seed * 1103515245 + 12345) % 2147483648
  p.x = (seed % 1000) / 10.0
  seed = (seed * 1103515245 + 12345) % 2147483648
  p.y = (seed % 1000) / 10.0
  p.vx = (i % 7) * 0.25 - 0.75
  p.vy = (i % 5) * 0.3 - 0.6
  particles[#particles + 1] = p
end
local bounces = 0
for step = 0, 3999 do
  for i = 1, #particles do
    local p = particles[i]
    p.x = p.x + p.vx
    p.y = p.y + p.vy
    if p.x < 0.0 or p.x > 100.0 then p.vx = 0.0 - p.vx; bounces = bounces + 1 end
    if p.y < 0.0 or p.y > 100.0 then p.vy = 0.0 - p.vy; bounces = bounces + 1 end
    p.vy = p.vy * 0.999
  end
end
local energy = 0.0
for i = 1, #particles do local p = particles[i]; energy = energy + p.vx * p.vx + p.vy * p.vy end
print(bounces .. " " .. string.format('%.6g', energy))
