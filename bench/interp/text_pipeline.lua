-- Lines of untidy text cleaned by a pipeline of string methods, as scripts tidy their input:
-- trimmed, lowered, punctuation replaced, split into words, each word capitalised and the line
-- joined again; lines are sorted into kinds by their first word, searched for words and counted.
local subjects = {"  The Cat", "a DOG ", "\tOur  server", "THE queue", "my Report  ", "Two  users"}
local verbs = {"jumps over", "RESTARTS,", "  fails on", "waits for", "prints", "Reads"}
local objects = {"the moon.", " THE LOGS!", "a Request;", "  nothing?", "all Items. ", "its own tail"}
local seed = 3
local function next(limit)
  seed = (seed * 1103515245 + 12345) % 2147483648
  return (seed // 65536) % limit
end
local function trim(s)
  return (s:match("^[ \t\n\r]*(.-)[ \t\n\r]*$"))
end
local function replace(s, from, to)
  local out, at = {}, 1
  while true do
    local i, j = s:find(from, at, true)
    if not i then break end
    out[#out + 1] = s:sub(at, i - 1)
    out[#out + 1] = to
    at = j + 1
  end
  out[#out + 1] = s:sub(at)
  return table.concat(out)
end
local function split(s, sep)
  local pieces, at = {}, 1
  while true do
    local i, j = s:find(sep, at, true)
    if not i then break end
    pieces[#pieces + 1] = s:sub(at, i - 1)
    at = j + 1
  end
  pieces[#pieces + 1] = s:sub(at)
  return pieces
end
local function capitalise(word)
  if #word == 0 then return word end
  return word:sub(1, 1):upper() .. word:sub(2)
end
local function tidy(line)
  local text = trim(line):lower()
  text = replace(replace(replace(replace(replace(text, ",", " "), ".", " "), "!", " "), "?", " "), ";", " ")
  text = replace(text, "\t", " ")
  local words = split(text, " ")
  local out = ""
  for i = 1, #words do
    local word = trim(words[i])
    if #word > 0 then
      if #out > 0 then out = out .. " " end
      out = out .. capitalise(word)
    end
  end
  return out
end
local kinds = {"The ", "A ", "Our ", "My ", "Two "}
local kindCounts = {0, 0, 0, 0, 0}
local failing, shouted, total, lines = 0, 0, 0, 0
local longest = ""
for i = 0, 19999 do
  local raw = subjects[next(6) + 1] .. " " .. verbs[next(6) + 1] .. " " .. objects[next(6) + 1]
  if next(4) == 0 then raw = raw:upper() .. "!!" end
  local clean = tidy(raw)
  lines = lines + 1
  total = total + #clean
  for k = 1, #kinds do
    if clean:sub(1, #kinds[k]) == kinds[k] then kindCounts[k] = kindCounts[k] + 1 end
  end
  if clean:find("Fails", 1, true) then failing = failing + 1 end
  if raw:sub(-2) == "!!" then shouted = shouted + 1 end
  if #clean > #longest then longest = clean end
  if i % 4000 == 0 then print(clean) end
end
for k = 1, #kinds do print(trim(kinds[k]) .. " " .. kindCounts[k]) end
print(lines .. " " .. total .. " " .. failing .. " " .. shouted)
print(longest)
