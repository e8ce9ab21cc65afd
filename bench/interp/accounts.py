# Accounts as instances with methods that validate and may throw, driven by a stream of
# transactions; refused ones are caught and counted by reason; a statement is written per account.
class AccountError(Exception):
    def __init__(self, message, name):
        super().__init__(message)
        self.message = message
        self.name = name


class Account:
    def __init__(self):
        self.owner = ""
        self.balance = 0
        self.limit = 0
        self.moves = 0

    def deposit(self, amount):
        if amount <= 0:
            raise AccountError("deposit must be positive", "AmountError")
        self.balance = self.balance + amount
        self.moves = self.moves + 1

    def withdraw(self, amount):
        if amount > self.balance + self.limit:
            raise AccountError(f"insufficient funds for {self.owner}", "FundsError")
        self.balance = self.balance - amount
        self.moves = self.moves + 1

    def line(self):
        sign = ""
        cents = self.balance
        if cents < 0:
            sign = "-"
            cents = -cents
        rest = cents % 100
        pad = ""
        if rest < 10:
            pad = "0"
        return f"{self.owner}: {sign}{cents // 100}.{pad}{rest} after {self.moves} moves"


owners = ["ada", "bea", "cal", "dan", "eva", "fin", "gil", "hal", "ivy", "jon", "kim", "lou"]
accounts = []
for i in range(len(owners)):
    a = Account()
    a.owner = owners[i]
    a.limit = (i % 3) * 5000
    accounts.append(a)
seed = 23
funds = 0
amounts = 0
transfers = 0
last_reason = ""
for t in range(50000):
    seed = (seed * 1103515245 + 12345) % 2147483648
    frm = accounts[seed % 12]
    to = accounts[(seed // 16) % 12]
    amount = (seed // 256) % 20000 - 500
    try:
        frm.withdraw(amount)
        to.deposit(amount)
        transfers = transfers + 1
    except AccountError as e:
        if e.name == "FundsError":
            funds = funds + 1
        else:
            amounts = amounts + 1
            frm.balance = frm.balance + amount
            frm.moves = frm.moves - 1
        last_reason = e.message
statement = ""
total = 0
for i in range(len(accounts)):
    statement += accounts[i].line() + "\n"
    total = total + accounts[i].balance
print(statement, end="")
print(transfers, funds, amounts, total, last_reason)
