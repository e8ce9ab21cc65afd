# findall of a word pattern over 8 MB of text.
import re
s = "The quick brown fox jumps over the lazy dog, 12 times! "
while len(s) < 8388608:
    s = s + s
words = re.findall("[A-Za-z]+", s)
print(len(s), len(words))
