# A warehouse: items as instances kept in an array, orders as instances naming an item by index;
# each day's orders are filled when the stock allows and missed otherwise, low items restocked,
# and at the end the stock valued and the best seller found.
class Item:
    def __init__(self):
        self.name = ""
        self.stock = 0
        self.price = 0
        self.sold = 0

    def take(self, count):
        if count > self.stock:
            return False
        self.stock = self.stock - count
        self.sold = self.sold + count
        return True

    def value(self):
        return self.stock * self.price


class Order:
    def __init__(self):
        self.item = 0
        self.count = 0
        self.filled = False


names = ["bolt", "nut", "gear", "axle", "belt", "cog", "pin", "rod"]
items = []
for i in range(40):
    made = Item()
    made.name = names[i % 8] + "-" + str(i)
    made.stock = 20 + (i * 7) % 30
    made.price = 3 + (i * 13) % 50
    items.append(made)
seed = 3
filled = 0
missed = 0
revenue = 0
restocks = 0
for day in range(1200):
    orders = []
    for k in range(60):
        seed = (seed * 1103515245 + 12345) % 2147483648
        order = Order()
        order.item = (seed // 256) % 40
        order.count = 1 + (seed // 65536) % 9
        orders.append(order)
    for k in range(len(orders)):
        order = orders[k]
        item = items[order.item]
        if item.take(order.count):
            order.filled = True
            filled = filled + 1
            revenue = revenue + order.count * item.price
        else:
            missed = missed + 1
    for i in range(len(items)):
        item = items[i]
        if item.stock < 10:
            item.stock = item.stock + 25
            restocks = restocks + 1
    if day % 400 == 0:
        open_ = 0
        for k in range(len(orders)):
            if not orders[k].filled:
                open_ = open_ + 1
        print(day, filled, missed, open_)
total = 0
best = items[0]
for i in range(len(items)):
    total = total + items[i].value()
    if items[i].sold > best.sold:
        best = items[i]
print(filled, missed, revenue, restocks, total)
print(best.name, best.sold)
