-- Accounts as instances with methods that validate and may throw, driven by a stream of
-- transactions; refused ones are caught and counted by reason; a statement is written per account.
local Account = {}
Account.__index = Account
function Account.new() return setmetatable({owner = "", balance = 0, limit = 0, moves = 0}, Account) end
function Account:deposit(amount)
  if amount <= 0 then error({name = "AmountError", message = "deposit must be positive"}) end
  self.balance = self.balance + amount
  self.moves = self.moves + 1
end
function Account:withdraw(amount)
  if amount > self.balance + self.limit then
    error({name = "FundsError", message = "insufficient funds for " .. self.owner})
  end
  self.balance = self.balance - amount
  self.moves = self.moves + 1
end
function Account:line()
  local sign, cents = "", self.balance
  if cents < 0 then
    sign = "-"
    cents = -cents
  end
  local rest = cents % 100
  local pad = ""
  if rest < 10 then pad = "0" end
  return self.owner .. ": " .. sign .. (cents // 100) .. "." .. pad .. rest .. " after " .. self.moves .. " moves"
end
local owners = {"ada", "bea", "cal", "dan", "eva", "fin", "gil", "hal", "ivy", "jon", "kim", "lou"}
local accounts = {}
for i = 1, #owners do
  local a = Account.new()
  a.owner = owners[i]
  a.limit = ((i - 1) % 3) * 5000
  accounts[i] = a
end
local seed, funds, amounts, transfers, last_reason = 23, 0, 0, 0, ""
for t = 1, 50000 do
  seed = (seed * 1103515245 + 12345) % 2147483648
  local from = accounts[seed % 12 + 1]
  local to = accounts[(seed // 16) % 12 + 1]
  local amount = (seed // 256) % 20000 - 500
  local ok, e = pcall(function()
    from:withdraw(amount)
    to:deposit(amount)
  end)
  if ok then
    transfers = transfers + 1
  else
    if e.name == "FundsError" then
      funds = funds + 1
    else
      amounts = amounts + 1
      from.balance = from.balance + amount
      from.moves = from.moves - 1
    end
    last_reason = e.message
  end
end
local statement, total = "", 0
for i = 1, #accounts do
  statement = statement .. accounts[i]:line() .. "\n"
  total = total + accounts[i].balance
end
io.write(statement)
print(transfers .. " " .. funds .. " " .. amounts .. " " .. total .. " " .. last_reason)
