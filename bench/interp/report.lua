local function cell(value)
  if value % 3 == 0 then return "fizz" end
  return "n" .. (value % 100)
end
local Report = {}; Report.__index = Report
function Report.new() return setmetatable({parts = {}, length = 0, offsets = {}}, Report) end
function Report:line(label, value)
  self.offsets[#self.offsets + 1] = self.length
  local piece = label .. ": " .. cell(value) .. "\n"
  self.parts[#self.parts + 1] = piece
  self.length = self.length + #piece
end
local report = Report.new()
for i = 0, 299999 do report:line("row", i) end
print(#table.concat(report.parts) .. " " .. #report.offsets)
