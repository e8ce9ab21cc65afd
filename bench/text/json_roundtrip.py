# Builds about 16 MB of JSON text, parses it, writes it again and parses the result.
import json
items = []
for i in range(160000):
    items.append({"id": i, "name": "item number " + str(i), "score": i * 1.25, "tags": ["alpha", "beta", "gamma"], "active": i % 2 == 0, "ratio": 0.1 + i})
text = json.dumps(items, separators=(",", ":"))
parsed = json.loads(text)
again = json.dumps(parsed, separators=(",", ":"))
last = json.loads(again)
print(len(text), len(again), last[159999]["id"])
