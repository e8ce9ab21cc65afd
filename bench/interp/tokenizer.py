# A tokenizer scanning text one character at a time: names and numbers built up character by
# character, operators and blanks told apart by comparisons of one-character strings.
lines = ["total = total + price * 12;", "if (count >= 100) { count = count - 1; }",
         "name_2 = first + \"x\" ; value=value*31+7", "while(i<n){i=i+1;sum=sum+i*i;}"]
text = ""
for i in range(400):
    text += lines[i % 4]
    text += "\n"
names = 0
numbers = 0
symbols = 0
name_length = 0
number_sum = 0
longest = ""
for round in range(16):
    i = 0
    n = len(text)
    while i < n:
        c = text[i]
        if c == " " or c == "\n":
            i = i + 1
        elif (c >= "a" and c <= "z") or c == "_":
            word = ""
            while i < n:
                d = text[i]
                if (d >= "a" and d <= "z") or (d >= "0" and d <= "9") or d == "_":
                    word += d
                    i = i + 1
                else:
                    break
            names = names + 1
            name_length = name_length + len(word)
            if len(word) > len(longest):
                longest = word
        elif c >= "0" and c <= "9":
            digits = ""
            while i < n and text[i] >= "0" and text[i] <= "9":
                digits += text[i]
                i = i + 1
            numbers = numbers + 1
            number_sum = number_sum + len(digits) * 10 + len(digits[0:1])
        else:
            two = text[i:i + 2]
            if two == ">=" or two == "<=" or two == "==":
                i = i + 2
            else:
                i = i + 1
            symbols = symbols + 1
print(names, numbers, symbols, name_length, number_sum, longest)
