-- A warehouse: items as instances kept in an array, orders as instances naming an item by index;
-- each day's orders are filled when the stock allows and missed otherwise, low items restocked,
-- and at the end the stock valued and the best seller found.
local Item = {}
Item.__index = Item
function Item.new()
  return setmetatable({name = "", stock = 0, price = 0, sold = 0}, Item)
end
function Item:take(count)
  if count > self.stock then return false end
  self.stock = self.stock - count
  self.sold = self.sold + count
  return true
end
function Item:value()
  return self.stock * self.price
end
local Order = {}
Order.__index = Order
function Order.new()
  return setmetatable({item = 0, count = 0, filled = false}, Order)
end
local names = {"bolt", "nut", "gear", "axle", "belt", "cog", "pin", "rod"}
local items = {}
for i = 0, 39 do
  local made = Item.new()
  made.name = names[i % 8 + 1] .. "-" .. i
  made.stock = 20 + (i * 7) % 30
  made.price = 3 + (i * 13) % 50
  items[#items + 1] = made
end
local seed = 3
local filled, missed, revenue, restocks = 0, 0, 0, 0
for day = 0, 1199 do
  local orders = {}
  for k = 1, 60 do
    seed = (seed * 1103515245 + 12345) % 2147483648
    local order = Order.new()
    order.item = (seed // 256) % 40
    order.count = 1 + (seed // 65536) % 9
    orders[#orders + 1] = order
  end
  for k = 1, #orders do
    local order = orders[k]
    local item = items[order.item + 1]
    if item:take(order.count) then
      order.filled = true
      filled = filled + 1
      revenue = revenue + order.count * item.price
    else
      missed = missed + 1
    end
  end
  for i = 1, #items do
    local item = items[i]
    if item.stock < 10 then
      item.stock = item.stock + 25
      restocks = restocks + 1
    end
  end
  if day % 400 == 0 then
    local open = 0
    for k = 1, #orders do
      if not orders[k].filled then open = open + 1 end
    end
    print(day .. " " .. filled .. " " .. missed .. " " .. open)
  end
end
local total = 0
local best = items[1]
for i = 1, #items do
  total = total + items[i]:value()
  if items[i].sold > best.sold then best = items[i] end
end
print(filled .. " " .. missed .. " " .. revenue .. " " .. restocks .. " " .. total)
print(best.name .. " " .. best.sold)
