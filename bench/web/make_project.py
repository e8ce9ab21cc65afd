#!/usr/bin/env python3
"""Writes a web project of N components (default 50) into FOLDER: each with state, an effect,
a conditional, a list, event handlers and a style block; App uses them all."""
import os
import sys

folder = sys.argv[1]
count = int(sys.argv[2]) if len(sys.argv) > 2 else 50
os.makedirs(os.path.join(folder, "src", "components"), exist_ok=True)
os.makedirs(os.path.join(folder, "src", "styles"), exist_ok=True)
for i in range(count):
    with open(os.path.join(folder, "src", "components", f"Widget{i}.vesk"), "w") as f:
        f.write(f"""component Widget{i}(title: string = "Widget {i}", start: int = {i}):
    state count = start
    state open = true
    state items = ["alpha", "beta", "gamma"]
    effect [count]:
        console.log("widget {i}", count)
    div class="widget-{i}":
        h2:
            "{{title}}: {{count}}"
        button onClick={{count += 1}}:
            "More"
        button onClick={{open = not open}}:
            "Toggle"
        if open:
            ul:
                for: item in items:
                    li:
                        "{{item}} {{count * 2}}"
        else:
            p:
                "closed"

style Widget{i}:
    .widget-{i}:
        padding: "8px"
        borderRadius: "4px"
        hover:
            background: "#eef"
        mobile:
            padding: "4px"
""")
with open(os.path.join(folder, "src", "App.vesk"), "w") as f:
    f.write("component App:\n    div class=\"grid\":\n")
    for i in range(count):
        f.write(f"        Widget{i} start={i}\n")
with open(os.path.join(folder, "src", "styles", "global.vesk"), "w") as f:
    f.write("global style:\n    body:\n        margin: \"0\"\n")
