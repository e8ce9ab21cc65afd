#!/usr/bin/env python3
"""Runs small random programs both ways and compares what they print.

Each program is generated from a seed: nested blocks with lets that shadow outer names, switch
and match with lets in their cases, int arrays read (also at indexes read from other arrays and
fields, and at a loop counter plus or minus one), written, stepped, grown and aliased (their length as a loop limit too), counted, while
and do-while loops whose limits change while they run
(names, fields, other threads' work aside) or are worked out from them (`n * 2 - 1`), `for` loops
counting down and stepped by `+= k`,
`-= k` or `= i + 1` (some with a body of one statement),
every compound operator on int, float and string names, divisors read from names that may hold zero, on variables of type any whose kinds
change, on elements and on fields,
closures over counters, closures kept from some iterations of loops whose bodies bind names
(called after the loop, each seeing its own iteration's bindings), classes with fields and
methods (storing fields through other names too), string appends, int and float arithmetic, arrays of rows read and written from inner
scopes, elements of instances' array fields, functions ending in if/else chains called again
and again, if / else if / else chains nested in loops and branches with returns inside them, functions of only guards, lets and plain statements (stores, appends, prints) before their return, a call site whose callee
global is given other functions while a loop calls it, lambdas of several declarations kept in an array and called through parameters and names (as operands of comparisons joined by `&&`, beside plain calls, with arguments that are calls), exceptions (also thrown out of methods whose scope a closure captured, and thrown two
calls down into loops that catch them, instances of a script class among them), async calls with arguments, and tuples and class
instances passed through `any` to typed places, switches and matches over constants of every
kind, comparisons of values of any kind with each other, the names of types, global builtins and module functions called with arguments
that call further natives, and dates, spans and regex matches called in loops while their methods
are read as values or their fields written. Every program is run with
the evaluator's fast paths on and with VESK_PLAIN_EVAL=1; standard output, standard error and
the exit status must be the same.

    random_programs.py --vesk build/release/vesk --count 200            bounded (the test suite)
    random_programs.py --vesk build/release/vesk --seconds 1800 --random  a long run
    random_programs.py --vesk build/release/vesk --show 17               print program 17

A program that differs is written to --keep (default: the system's temporary folder) with
both outputs, and the run exits 1.
"""
import argparse
import concurrent.futures
import os
import random
import subprocess
import sys
import tempfile
import time

NAMES = ["x", "y", "n", "k", "t"]          # shared by every scope: shadowing is the point
FLOAT_NAMES = ["f", "g"]
STRING_NAMES = ["s", "u"]
ARRAY_NAMES = ["a", "b"]                   # int arrays; they only grow, so element 0 is always there


class Program:
    """Builds one program's text from a random source, tracking the names in sight."""

    def __init__(self, rng):
        self.rng = rng
        self.lines = []
        self.indent = 0
        self.scopes = [{}]          # name -> type ("int", "float", "string", "hidden", ...)
        self.case_levels = set()    # indexes of scopes that are switch case bodies
        self.functions = []         # (name, parameter types, return type)
        self.classes = []           # (name, int fields, float fields, methods [(name, params, return)])
        self.loop_depth = 0
        self.switch_depth = 0
        self.counter = 0
        self.in_method = None       # the class whose method is being written
        self.budget = 0             # statements left in the current body
        self.quiet = 0              # inside a loop body that makes no call: nothing it cannot see
        self.protected = set()      # names no assignment may target here (a limit changed otherwise)
        self.relay_methods = []     # (class, method, int fields): methods that call relay
        self.returns = None         # the return type of the function being written

    # ---- output ----
    def emit(self, text):
        self.lines.append("    " * self.indent + text)

    def fresh(self, prefix):
        self.counter += 1
        return f"{prefix}{self.counter}"

    # ---- scopes ----
    def push(self):
        self.scopes.append({})

    def pop(self):
        self.scopes.pop()

    def declare(self, name, type_):
        self.scopes[-1][name] = type_
        if len(self.scopes) - 1 in self.case_levels:
            # The checker puts a case's names in the scope around the switch: no later name
            # there may repeat them, though nothing after the case can rely on them.
            self.scopes[self.real_scope()].setdefault(name, "hidden")

    def real_scope(self):
        index = len(self.scopes) - 1
        while index in self.case_levels:
            index -= 1
        return index

    def taken(self, name):
        return name in self.scopes[-1] or name in self.scopes[self.real_scope()]

    def visible(self, type_):
        seen = {}
        for scope in self.scopes:
            seen.update(scope)
        return [name for name, t in seen.items() if t == type_]

    def type_of(self, name):
        for scope in reversed(self.scopes):
            if name in scope:
                return scope[name]
        return None

    # ---- expressions ----
    def int_expr(self, depth=0):
        r = self.rng
        choices = ["lit", "lit", "var", "var", "var"]
        if depth < 3:
            choices += ["bin", "bin", "bin", "neg"]
        if depth < 2:
            choices += ["field", "cond", "elem", "grid", "native"] + ([] if self.quiet else ["call", "method", "len", "alen", "anycall"])
            if self.in_method and self.in_method[3] and not self.quiet:
                choices += ["method", "method"]  # siblings
        kind = r.choice(choices)
        if kind == "native":
            # A global builtin or a module's function, its arguments evaluated in place, now
            # and then among another native's arguments.
            shape = r.randint(0, 5)
            if shape == 0:
                return f"abs({self.int_expr(depth + 1)})"
            if shape == 1:
                return f"{r.choice(['min', 'max'])}({self.int_expr(depth + 1)}, {self.int_expr(depth + 1)})"
            if shape == 2:
                return f"sizeof({self.string_expr(depth + 1)})"
            if shape == 3:
                return f"min({self.int_expr(depth + 1)}, max({self.int_expr(depth + 1)}, {self.int_expr(depth + 1)}))"
            if shape == 4:
                return f"sizeof(typeof({self.int_expr(depth + 1)}))"
            return f"max(abs({self.int_expr(depth + 1)}), sizeof({self.string_expr(depth + 1)} + {self.string_expr(depth + 1)}))"
        if kind == "grid":
            read = self.grid_read()
            if read:
                return read
            kind = "var"
        if kind == "var":
            names = self.visible("int")
            if names:
                return r.choice(names)
            kind = "lit"
        if kind == "lit":
            return str(r.choice([0, 1, 2, 3, 5, 7, -4, 100, 9223372036854775807]))
        if kind == "neg":
            return f"-({self.int_expr(depth + 1)})"  # never `--`, which is a decrement
        if kind == "bin":
            op = r.choice(["+", "-", "*", "/", "%", "+", "*"])
            left = self.int_expr(depth + 1)
            if op in "/%":
                names = self.visible("int")
                if names and r.random() < 0.2:
                    # A divisor read from a name, which may hold zero (an error, and null).
                    return f"({left} {op} {r.choice(names)})"
                return f"({left} {op} {r.choice([1, 2, 3, 7, -5])})"
            return f"({left} {op} {self.int_expr(depth + 1)})"
        if kind == "call":
            candidates = [f for f in self.functions if f[2] == "int"]
            if candidates:
                name, params, _ = r.choice(candidates)
                return f"{name}({', '.join(self.expr_of(p, depth + 1) for p in params)})"
        if kind == "field":
            objects = self.visible_objects()
            if objects:
                name, cls = r.choice(objects)
                if cls[5] and r.random() < 0.6:
                    # An element of an instance's array field (`o.v[i]`).
                    array = f"{name}.{r.choice(cls[5])}"
                    return f"{array}[{self.index_expr(array)}]"
                if cls[1]:
                    return f"{name}.{r.choice(cls[1])}"
        if kind == "method" and self.in_method and self.in_method[3] and r.random() < 0.5:
            # A sibling method, by bare name (the caller's field variables go in and come back)
            # or through `this`.
            method, params, _ = r.choice(self.in_method[3])
            receiver = "" if r.random() < 0.7 else "this."
            return f"{receiver}{method}({self.method_arguments(params, depth)})"
        if kind == "method":
            objects = self.visible_objects()
            if objects:
                name, cls = r.choice(objects)
                methods = [m for m in cls[3] if m[2] == "int"]
                if methods:
                    method, params, _ = r.choice(methods)
                    return f"{name}.{method}({self.method_arguments(params, depth)})"
        if kind in ("len", "alen"):
            shape = r.randint(0, 5)
            objects = [(n, c) for n, c in self.visible_objects() if c[5]]
            if shape == 0 and objects:
                # An array field's length.
                name, cls = r.choice(objects)
                return f"{name}.{r.choice(cls[5])}.length()"
            if shape == 1:
                # An element of any kind (one index past the end): a string's or an array's
                # length, anything else refused at each run.
                holder = r.choice(["mixed", "mixed", '["ab", [1, 2]]'])
                return f"{holder}[{r.choice(['1', '4', '5', '6', '0', '9'])}].length()"
            names = self.visible("string" if kind == "len" else "int[]")
            if names:
                method = "size" if kind == "alen" and shape == 2 else "length"
                return f"{r.choice(names)}.{method}()"
        if kind == "elem":
            arrays = self.visible("int[]")
            if arrays:
                array = r.choice(arrays)
                return f"{array}[{self.index_expr(array)}]"
        if kind == "anycall":
            # An untyped result in arithmetic: the operation is left generic by the checker.
            closures = self.visible("closure")
            if closures:
                return f"({r.choice(closures)}({r.randint(0, 2)}) {r.choice(['+', '-', '*', '%'])} {self.int_expr(depth + 1)})"
            # A function value held in a name, called with an argument that is itself a call.
            values = self.visible("fnval")
            if values:
                return f"{r.choice(values)}({self.int_expr(depth + 1)})"
        if kind == "cond":
            return f"({self.int_expr(depth + 1)} + {self.int_expr(depth + 1)})"
        return str(r.randint(-3, 9))

    def index_expr(self, array):
        """An index of `array`: mostly one in range (0, the last, a loop counter), now and then
        one that may not be (an int name), which both ways must report alike."""
        r = self.rng
        kind = r.choice(["zero", "zero", "last", "counter", "name", "read"])
        if kind == "read" and r.random() < 0.5:
            # What another array or an instance's field holds (`a[b[0]]`, `a[o.f]`): often out
            # of range or of another kind, reported alike both ways.
            arrays = [a for a in self.visible("int[]") if a != array]
            objects = [(n, c) for n, c in self.visible_objects() if c[1]]
            if arrays and (not objects or r.random() < 0.6):
                other = r.choice(arrays)
                return f"{other}[{r.choice(['0', '1', f'{other}.length() - 1'])}]"
            if objects:
                name, cls = r.choice(objects)
                return f"{name}.{r.choice(cls[1])}"
        counters = self.visible("loopcounter")
        if kind == "counter" and counters:
            if not self.quiet and r.random() < 0.3:
                # A counter plus or minus a constant, read in place: off either end now and then.
                return r.choice([f"{r.choice(counters)} - 1", f"{r.choice(counters)} + 1", f"1 + {r.choice(counters)}"])
            names = self.visible("int")
            if not self.quiet and names and r.random() < 0.3:
                # A counter plus or minus another int name (`t[c - w]`), read in place: off
                # either end, or wrapping around, now and then.
                return f"{r.choice(counters)} {r.choice(['+', '-'])} {r.choice(names + counters)}"
            return f"{r.choice(counters)} % {array}.length()" if not self.quiet else "0"
        if kind == "last" and not self.quiet:
            return f"{array}.length() - 1"
        if kind == "name" and r.random() < 0.3:
            names = self.visible("int")
            if names:
                return r.choice(names)
        return "0"

    def float_expr(self, depth=0):
        r = self.rng
        kind = r.choice(["lit", "var", "var"] + (["bin", "bin", "mixed"] if depth < 3 else []) + (["native"] if depth < 2 else []))
        if kind == "native":
            # A module's float function, or a builtin given a float.
            shape = r.randint(0, 3)
            if shape == 0:
                return f"math.sqrt(math.abs({self.float_expr(depth + 1)}))"
            if shape == 1:
                return f"{r.choice(['math.floor', 'math.ceil', 'math.round'])}({self.float_expr(depth + 1)})"
            if shape == 2:
                return f"abs({self.float_expr(depth + 1)})"
            return f"{r.choice(['min', 'max'])}({self.float_expr(depth + 1)}, {self.float_expr(depth + 1)})"
        if kind == "var":
            names = self.visible("float")
            if names:
                return r.choice(names)
            kind = "lit"
        if kind == "lit":
            return r.choice(["0.5", "1.25", "2.0", "-3.5", "0.1", "1000000.0"])
        if kind == "mixed":
            return f"({self.float_expr(depth + 1)} {r.choice(['+', '-', '*'])} {self.int_expr(depth + 1)})"
        return f"({self.float_expr(depth + 1)} {r.choice(['+', '-', '*', '/'])} {self.float_expr(depth + 1)})"

    def string_expr(self, depth=0):
        r = self.rng
        kind = r.choice(["lit", "var", "var"] + (["concat", "interp", "num", "piece", "type", "case", "chain"] if depth < 2 else []))
        if kind == "chain":
            # A method called on the string another method made, on a name or on an element of
            # `mixed` that holds no string at some indices (both calls then take the full path).
            names = self.visible("string")
            receiver = r.choice(names + [f"mixed[{r.choice(['1', '4', '6', '0', '2'])}]"] if names else ["mixed[4]", "mixed[0]"])
            inner = r.choice(["trim()", "toUpper()", 'replace("a", "xy")', "substring(1)", f"substring(0, {r.choice(['1', '3'])})"])
            outer = r.choice(["toLower()", "trim()", 'replace("y", "")', "substring(1, 2)"])
            if r.random() < 0.3:
                test = r.choice(['contains("x")', "length()", 'startsWith("A")', 'endsWith("y")'])
                return f'"<{{{receiver}.{inner}.{test}}}>"'
            return f"{receiver}.{inner}.{outer}"
        if kind == "var":
            names = self.visible("string")
            if names:
                return r.choice(names)
            kind = "lit"
        if kind == "lit":
            return r.choice(['""', '"a"', '"xy"', '"-"'] + ([] if self.quiet else ['"q\\}"', '"z{1 + 1}"']))
        if kind == "interp" and self.quiet:
            kind = "concat"
        if kind == "concat":
            # A literal on the right: a string that is appended to itself in a loop would grow
            # without bound.
            tail = r.choice(['"a"', '"xy"', '"-"'])
            if r.random() < 0.3:
                # Three pieces joined at once; the middle one of any kind (a number, null, an
                # array: those take two joins).
                middle = r.choice([self.int_expr(depth + 1), f"mixed[abs({self.int_expr(depth + 1)}) % 8]", '"b"'])
                return f"({self.string_expr(depth + 1)} + {middle} + {tail})"
            return f"({self.string_expr(depth + 1)} + {tail})"
        if kind == "num":
            return f"({self.string_expr(depth + 1)} + {self.int_expr(depth + 1)})"
        if kind == "type":
            # The name of a value's type: one text kept per name, appended to like any other.
            # A name of any kind among them: the builtin reads it where it lies.
            named = self.visible("int") + self.visible("float") + self.visible("string") + self.visible("int[]")
            operand = r.choice([self.int_expr(depth + 1), self.float_expr(depth + 1), self.string_expr(depth + 1), "[1]",
                                f"mixed[abs({self.int_expr(depth + 1)}) % 8]"] + ([r.choice(named)] * 2 if named else []))
            if r.random() < 0.3:
                # The numeric builtins on a value of any kind: numbers answered, the rest refused
                # at the call, each time the site runs.
                pick = f"mixed[abs({self.int_expr(depth + 1)}) % 8]"
                numbers = self.visible("int") + self.visible("float")
                if numbers and r.random() < 0.4:
                    pick = r.choice(numbers)
                call = r.choice([f"min({pick}, {self.float_expr(depth + 1)})", f"max({self.int_expr(depth + 1)}, {pick})",
                                 f"abs({pick})", f"sizeof({pick})"])
                return f'"<{{{call}}}>"'
            return f"typeof({operand})"
        if kind == "case":
            # Methods that make a text no longer than their receiver's: case, replacements, trim.
            method = r.choice(["toUpper()", "toLower()", 'replace("a", "B")', 'replace("xy", "-")', 'replace("-", "")',
                               'replace("a", "")', "trim()"])
            texts = self.visible("string")
            if texts and r.random() < 0.3:
                # Names as arguments, before or after a literal: each read where it lies.
                method = r.choice([f'replace({r.choice(texts)}, "-")', f'replace("a", {r.choice(texts)})',
                                   f"replace({r.choice(texts)}, {r.choice(texts)})", f"contains({r.choice(texts)})"])
                return f'"<{{{self.string_expr(depth + 1)}.{method}}}>"' if method.startswith("contains") \
                    else f"{self.string_expr(depth + 1)}.{method}"
            return f"{self.string_expr(depth + 1)}.{method}"
        if kind == "piece":
            # One byte of a text (or none past its end), as a scanner takes them.
            # The start and the count may be names, read where they lie.
            counts = ['1', '1', '2'] + self.visible("int")[:2]
            return f"{self.string_expr(depth + 1)}.substring({self.int_expr(depth + 1)}, {r.choice(counts)})"
        return f'"<{{{self.int_expr(depth + 1)}}}>"'

    def bool_expr(self, depth=0):
        r = self.rng
        kind = r.choice(["cmp", "cmp", "fcmp", "scmp", "lcmp", "acmp", "and", "or", "ccmp"] if depth < 2 else ["cmp", "scmp", "lcmp", "acmp"])
        if kind == "acmp":
            # Two values the checker cannot type: ints, strings (one string with itself too) and
            # other kinds compared with each other (ordering mismatched kinds is an error at each run).
            def untyped():
                return r.choice([f"mixed[abs({self.int_expr(depth + 1)}) % 8]",
                                 f'[1, "a", -2, "b", null, "a", 1.0][abs({self.int_expr(depth + 1)}) % 7]']
                                + self.visible("anynum"))
            op = r.choice(['==', '!=', '<', '<=', '>', '>='])
            return f"{untyped()} {op} {untyped()}"
        if kind == "ccmp" and not self.quiet:
            # A call of a function value (a closure that counts, a lambda picked from an array)
            # as an operand of a comparison, beside a plain call when there is one.
            callees = self.visible("closure") + self.visible("fnval")
            plain = [f for f in self.functions if f[2] == "int"]
            if callees:
                call = f"{r.choice(callees)}({self.int_expr(depth + 1)})"
                if plain and r.random() < 0.5:
                    name, params, _ = r.choice(plain)
                    other = f"{name}({', '.join(self.expr_of(p, depth + 1) for p in params)})"
                    call = f"({call} {r.choice(['+', '-', '*'])} {other})"
                return f"{call} {r.choice(['<', '>', '==', '!=', '>='])} {self.int_expr(depth + 1)}"
        if kind == "ccmp":
            kind = "cmp"
        if kind == "lcmp":
            # A plain string literal on either side of a comparison; the other side a string of
            # any form, a value of any kind (ordering those is an error at each run), or a call.
            literal = r.choice(['""', '"a"', '"b"', '"xy"', '"é"'])
            operand = r.choice([self.string_expr(depth + 1), f"mixed[abs({self.int_expr(depth + 1)}) % 8]",
                                f'[3, "a", null, "xy"][abs({self.int_expr(depth + 1)}) % 4]',
                                f"typeof({self.int_expr(depth + 1)})",
                                # A string method on an element read in place; some elements hold
                                # no string and one index lies past the end.
                                f"mixed[{r.choice(['1', '4', '6', '4', '0', '9'])}].substring({self.int_expr(depth + 1)}, 1)"])
            op = r.choice(['==', '!=', '==', '!=', '<', '<=', '>', '>='])
            if r.random() < 0.3:
                # A dispatch on kind: the type name of a value of any kind (a name, an element,
                # an arithmetic tree) against the texts of kinds, one that differs by case too.
                named = self.visible("int") + self.visible("float") + self.visible("string") + self.visible("int[]")
                operand = "typeof({})".format(r.choice(
                    [f"mixed[abs({self.int_expr(depth + 1)}) % 8]", self.int_expr(depth + 1), self.float_expr(depth + 1),
                     self.string_expr(depth + 1)] + ([r.choice(named)] * 2 if named else [])))
                literal = r.choice(['"int"', '"float"', '"string"', '"Array"', '"null"', '"Boolean"', '"Object"',
                                    '"function"', '"Int"'])
                op = r.choice(['==', '!='])
            return f"{operand} {op} {literal}" if r.random() < 0.5 else f"{literal} {op} {operand}"

        if kind == "cmp":
            return f"{self.int_expr(depth + 1)} {r.choice(['<', '<=', '>', '>=', '==', '!='])} {self.int_expr(depth + 1)}"
        if kind == "scmp":
            texts = self.visible("string")
            if texts and r.random() < 0.3:
                # One byte of a named text at a name or a constant (before the start, past the
                # end too), as a scanner compares it: with a literal on either side, or a name.
                ints = self.visible("int")
                index = r.choice(ints + ["-1", "0", "2", "9"]) if ints else r.choice(["-1", "0", "2", "9"])
                byte = f"{r.choice(texts)}.substring({index}, 1)"
                op = r.choice(['<', '<=', '>', '>=', '==', '!=', '==', '!='])
                other = r.choice(texts + ['""', '"a"', '"b"', '"xy"', '"é"'])
                return f"{other} {op} {byte}" if other.startswith('"') and r.random() < 0.5 else f"{byte} {op} {other}"
            return f"{self.string_expr(depth + 1)} {r.choice(['<', '<=', '>', '>=', '==', '!='])} {self.string_expr(depth + 1)}"
        if kind == "or":
            return f"({self.bool_expr(depth + 1)}) || ({self.bool_expr(depth + 1)})"
        if kind == "fcmp":
            return f"{self.float_expr(depth + 1)} {r.choice(['<', '>'])} {self.float_expr(depth + 1)}"
        return f"({self.bool_expr(depth + 1)}) && ({self.bool_expr(depth + 1)})"

    def method_arguments(self, params, depth):
        # Half the time only names and constants, which a method call reads where they lie.
        r = self.rng
        if r.random() < 0.5:
            return ", ".join(self.expr_of(p, depth + 1) for p in params)
        def plain(type_):
            names = self.visible(type_)
            if names and r.random() < 0.8:
                return r.choice(names)
            return {"int": str(r.randint(-3, 9)), "float": "1.5"}.get(type_, '"c"')
        return ", ".join(plain(p) for p in params)

    def expr_of(self, type_, depth=0):
        if type_ == "int":
            return self.int_expr(depth)
        if type_ == "float":
            return self.float_expr(depth)
        return self.string_expr(depth)

    def visible_objects(self):
        found = []
        for cls in self.classes:
            for name in self.visible("obj:" + cls[0]):
                found.append((name, cls))
        return found

    # ---- statements ----
    def statement(self, depth):
        r = self.rng
        self.budget -= 1
        if self.quiet:
            kinds = ["let", "assign", "assign", "assign", "element", "anymix"]
            if depth < 4 and self.budget > 0:
                kinds += ["block", "if", "if", "switch", "match"] + (["for", "while", "dowhile"] if self.loop_depth < 2 else [])
            if self.visible("int[][]"):
                kinds += ["grid"]
            if self.loop_depth:
                kinds += ["breakif"]
            getattr(self, "st_" + r.choice(kinds))(depth)
            return
        kinds = ["let", "let", "assign", "assign", "print", "print", "append", "element", "push", "anymix"]
        if depth < 3 and self.budget > 0:
            kinds += ["block", "if", "switch", "match", "try", "closure"]
            if self.loop_depth < 2:
                kinds += ["for", "while", "dowhile", "keptclosures"]
        if self.loop_depth:
            kinds += ["breakif"]
        if self.classes and depth < 2:
            kinds += ["object", "anyobject"]
        if depth < 2:
            kinds += ["tuple", "misfit"]
        kinds += self.grid_and_throw_kinds(depth)
        getattr(self, "st_" + r.choice(kinds))(depth)

    def body(self, depth, count):
        for _ in range(count):
            self.statement(depth + 1)

    def st_let(self, depth):
        r = self.rng
        type_ = r.choice(["int", "int", "float", "string", "int[]"])
        if type_ == "int[]":
            name = r.choice(ARRAY_NAMES)
            if self.taken(name):
                name = self.fresh(name)
            arrays = self.visible("int[]")
            if arrays and r.random() < 0.3:
                value = r.choice(arrays)  # an alias: writes through either name are seen by both
            else:
                value = "[" + ", ".join(self.int_expr(1) for _ in range(r.randint(1, 4))) + "]"
            self.emit(f"let {name}: int[] = {value}")
            self.declare(name, "int[]")
            return
        name = r.choice(NAMES if type_ == "int" else FLOAT_NAMES if type_ == "float" else STRING_NAMES)
        if self.taken(name):
            name = self.fresh(name)
        value = self.expr_of(type_)
        self.emit(f"let {name}: {type_} = {value}")
        self.declare(name, type_)

    def st_assign(self, depth):
        r = self.rng
        type_ = r.choice(["int", "int", "float", "string"])
        names = [name for name in self.visible(type_) if name not in self.protected]
        if not names:
            return self.st_print(depth) if not self.quiet else None
        name = r.choice(names)
        if type_ == "int" and r.random() < 0.25:
            # The name stepped by itself (`x = x + 2`, `x = x * y`), stored where it lies.
            by = r.choice([str(r.randint(-3, 5)), r.choice(self.visible("int"))])
            self.emit(f"{name} = {name} {r.choice(['+', '-', '*'])} {by}")
        elif type_ == "int":
            op = r.choice(["=", "+=", "-=", "*=", "+=", "/=", "%="])
            # A divisor now and then zero, reported at every run alike.
            operand = r.choice([self.int_expr(1), "2", "-3"]) if op in ("/=", "%=") else self.int_expr(1)
            self.emit(f"{name} {op} {operand}")
        elif type_ == "float":
            self.emit(f"{name} {r.choice(['=', '+=', '-=', '*=', '/=', '%='])} {self.float_expr(1)}")
        else:
            self.emit(f"{name} = {self.string_expr(1)}")

    def st_anymix(self, depth):
        # A variable of type any changed by each compound operator with ints and floats (now
        # and then a string for `+=`): the kinds a statement meets change from run to run.
        r = self.rng
        names = [name for name in self.visible("anynum") if name not in self.protected]
        if not names or r.random() < 0.25:
            name = self.fresh("am")
            self.emit(f"let {name}: any = {r.choice([self.int_expr(1), self.float_expr(1)])}")
            self.declare(name, "anynum")
            return
        op = r.choice(["+=", "-=", "*=", "/=", "%="])
        operands = [self.int_expr(1), self.float_expr(1), r.choice(["0", "1", "-1", "0.0"])]
        if op == "+=" and r.random() < 0.15:
            operands.append(self.string_expr(1))
        self.emit(f"{r.choice(names)} {op} {r.choice(operands)}")

    def st_element(self, depth):
        r = self.rng
        arrays = self.visible("int[]")
        if not arrays:
            return self.st_let(depth)
        array = r.choice(arrays)
        place = f"{array}[{self.index_expr(array)}]"
        kind = r.choice(["=", "=", "+=", "-=", "*=", "/=", "%=", "++", "--"])
        if kind == "=" and r.random() < 0.3:
            # The value an element of this or another array (`a[i] = b[j]`), or a swap of two
            # elements through a temporary: elements read as a store's or a let's whole value.
            # Half of them copy within one array (`a[i] = a[j]`), which reads the name once.
            other = array if r.random() < 0.5 else r.choice(arrays)
            source = f"{other}[{self.index_expr(other)}]"
            if r.random() < 0.5:
                held = self.fresh("sw")
                self.emit(f"let {held}: int = {source}")
                self.emit(f"{source} = {place}")
                self.emit(f"{place} = {held}")
            else:
                self.emit(f"{place} = {source}")
            return
        if kind in ("++", "--"):
            self.emit(f"{place}{kind}")
        else:
            self.emit(f"{place} {kind} {self.int_expr(1)}")

    def st_push(self, depth):
        arrays = self.visible("int[]")
        if not arrays:
            return self.st_let(depth)
        r = self.rng
        if r.random() < 0.3:
            # Pushes repeated from one place through an untyped name whose array is swapped for
            # another, then for null, between turns of a loop; the values read in place.
            alias, turn = self.fresh("pa"), self.fresh("pi")
            first, second = r.choice(arrays), r.choice(arrays)
            self.emit(f"let {alias}: any = {first}")
            self.emit(f"for (let {turn}: int = 0; {turn} < {r.randint(2, 6)}; {turn}++) {{")
            self.indent += 1
            self.emit(f"if ({turn} == {r.randint(1, 3)}) {{")
            self.emit(f"    {alias} = {second}")
            self.emit(f"}} else if ({turn} == {r.randint(4, 5)}) {{")
            self.emit(f"    {alias} = null")
            self.emit("}")
            self.emit(f"{alias}.push({r.choice([turn, str(r.randint(-3, 9)), self.int_expr(1)])})")
            self.emit(f"{alias}.push({turn} * {r.randint(1, 4)} + {r.randint(0, 3)})")
            self.indent -= 1
            self.emit("}")
            self.emit(f"println({first}.length(), {second}.length())")
            return
        self.emit(f"{self.rng.choice(arrays)}.push({self.int_expr(1)})")

    def st_append(self, depth):
        names = self.visible("string")
        if not names:
            return self.st_let(depth)
        name = self.rng.choice(names)
        # Never a string variable: a string appended to itself in a loop would double each time.
        piece = self.rng.choice(['"ab"', '"x\\}"', '"-"', f'"{{{self.int_expr(1)}}}"'])
        if self.rng.random() < 0.3:
            # A piece of a string variable, this one included: at most a few bytes per append,
            # read from the very buffer being appended to when it is the same name.
            piece = f"{self.rng.choice(names)}.substring({self.rng.choice(['0', '1', '2'])}, {self.rng.choice(['2', '3'])})"

        if self.rng.random() < 0.3:
            self.emit(f"{name} = {name} + {piece}")
        else:
            self.emit(f"{name} += {piece}")

    def st_print(self, depth):
        r = self.rng
        names = [n for t in ("int", "float", "string", "int[]", "anynum") for n in self.visible(t)]
        if names and r.random() < 0.7:
            chosen = r.sample(names, min(len(names), r.randint(1, 3)))
            self.emit(f"println({', '.join(chosen)})")
        else:
            self.emit(f"println({self.expr_of(r.choice(['int', 'float', 'string']))})")

    def st_block(self, depth):
        self.emit("{")
        self.indent += 1
        self.push()
        self.body(depth, self.rng.randint(1, 4))
        self.pop()
        self.indent -= 1
        self.emit("}")

    def st_if(self, depth):
        """An if, now and then with else-if arms, and half the time a final else."""
        r = self.rng
        self.emit(f"if ({self.bool_expr()}) {{")
        self.branch(depth)
        for _ in range(r.choice([0, 0, 1, 2])):
            self.emit(f"}} else if ({self.bool_expr()}) {{")
            self.branch(depth)
        if r.random() < 0.5:
            self.emit("} else {")
            self.branch(depth)
        self.emit("}")

    def branch(self, depth):
        """A branch's statements in a scope of their own; inside a function now and then a
        return among them, so it leaves every loop and branch around it."""
        r = self.rng
        self.indent += 1
        self.push()
        self.body(depth, r.randint(1, 3))
        if self.returns and r.random() < 0.15:
            self.emit(f"if ({self.bool_expr(1)}) {{ return {self.expr_of(self.returns, 1)} }}")
        self.pop()
        self.indent -= 1

    def case_body(self, depth, switch):
        # A switch case's lets are the names of the scope around the switch, defined only when
        # the case runs; a match arm's are its own.
        self.push()
        if switch:
            self.case_levels.add(len(self.scopes) - 1)
        for _ in range(self.rng.randint(1, 3)):
            self.statement(depth + 1)
        self.case_levels.discard(len(self.scopes) - 1)
        self.pop()

    def st_switch(self, depth):
        r = self.rng
        # Cases of constants of every kind (equal across int and float, a text only to a text),
        # now and then one that is not a constant, and defaults anywhere.
        subject = r.random()
        if subject < 0.6:
            self.emit(f"switch ({self.int_expr(1)} % 4) {{")
            values = ["0", "1", "2", "3", "-1", "2.0", "-1.0", '"1"', "null"]
        elif subject < 0.8:
            self.emit(f"switch ({self.string_expr(1)}) {{")
            values = ['""', '"a"', '"xy"', '"-"', '"x"', '"a-"', "0"]
        else:
            self.emit(f"switch ({self.float_expr(1)}) {{")
            values = ["0.5", "2.0", "2", "-3.5", "1000000", "0", '"0.5"']
        self.indent += 1
        self.switch_depth += 1
        cases = r.sample(values, r.randint(1, 4))
        if r.random() < 0.15:
            cases.insert(r.randrange(len(cases) + 1), f"({self.int_expr(1)} % 4)")
        defaults = r.choice([0, 0, 1, 1, 2])
        for _ in range(defaults):
            cases.insert(r.randrange(len(cases) + 1), None)
        for value in cases:
            self.emit("default:" if value is None else f"case {value}:")
            self.indent += 1
            self.case_body(depth, True)
            if r.random() < 0.6:
                self.emit("break")
            self.indent -= 1
        self.switch_depth -= 1
        self.indent -= 1
        self.emit("}")

    def st_match(self, depth):
        r = self.rng
        text = r.random() < 0.25
        self.emit(f"match ({self.string_expr(1) if text else self.int_expr(1)}) {{")
        self.indent += 1
        for _ in range(r.randint(1, 3)):
            patterns = []
            for _ in range(r.choice([1, 1, 1, 2, 3])):
                lo = r.randint(-5, 5)
                choices = [str(lo), f"{lo}..{lo + r.randint(0, 6)}", f"{lo}.5", f"{lo}..{lo + 1}.5", '"a"', '"xy"',
                           '""', "null", '"-"', '"x"']
                if r.random() < 0.1:
                    choices.append(f"({self.int_expr(1)} % 4)")
                patterns.append(r.choice(choices))
            if r.random() < 0.1:
                patterns.insert(r.randrange(len(patterns) + 1), "_")
            pattern = ", ".join(patterns)
            self.emit(f"case {pattern}:")
            self.indent += 1
            self.case_body(depth, False)
            self.indent -= 1
        if r.random() < 0.6:
            self.emit("case _:")
            self.indent += 1
            self.case_body(depth, False)
            self.indent -= 1
        self.indent -= 1
        self.emit("}")

    def loop_limit(self, kind=None):
        """A limit: a constant, a name the body may change, or a field."""
        r = self.rng
        kind = kind or r.choice(["lit", "name", "name", "field", "length", "sum"])
        if kind == "field" and self.in_method and self.in_method[1]:
            return r.choice(self.in_method[1]), True
        arrays = self.visible("int[]")
        if kind == "length" and arrays and not self.quiet:
            return f"{r.choice(arrays)}.length()", False  # pushes in the body move it
        if kind in ("name", "field", "sum"):
            name = self.fresh("lim")
            self.emit(f"let {name}: int = {r.randint(0, 5)}")
            self.declare(name, "int")
            if kind == "sum":
                # A limit of no counted loop's form: the ordinary loop runs it, increment too.
                return f"{name} - {r.randint(0, 2)}", False
            return name, True
        return str(r.randint(0, 6)), False

    def change_limit(self, limit, counter):
        """Sometimes the body lowers or raises the limit (to a small constant) once."""
        r = self.rng
        if r.random() < 0.6:
            through_this = limit in self.protected or r.random() < 0.5
            target = f"this.{limit}" if self.in_method and limit in self.in_method[1] and through_this else limit
            self.emit(f"if ({counter} == {r.randint(0, 2)}) {{ {target} = {r.randint(0, 7)} }}")

    def st_for(self, depth, limit_kind=None):
        r = self.rng
        limit, changeable = self.loop_limit(limit_kind)
        # Now and then the counter shadows a name of the scopes around the loop, which later
        # statements read again after the loop.
        counter = r.choice(NAMES) if r.random() < 0.3 else self.fresh("i")
        guard = self.fresh("guard")
        self.emit(f"let {guard}: int = 0")
        self.declare(guard, "int")
        # A quiet body makes no call and reads no interpolated string: the loop then has
        # nothing in it that the evaluator cannot see, and it records its steps in `trace`.
        quiet = self.quiet or limit_kind == "field" or r.random() < 0.5
        trace = self.fresh("trace")
        self.emit(f"let {trace}: int = 0")
        self.declare(trace, "int")
        start = 0
        if r.random() < 0.3:
            # Counting down to the limit, by one or by a constant.
            start = r.randint(0, 9)
            test = r.choice([">", ">="])
            step = r.choice([f"{counter}--", f"{counter}--", f"{counter} -= {r.randint(1, 3)}", f"{counter} = {counter} - 1"])
        else:
            test = r.choice(["<", "<", "<="])  # up to the limit, or up to and including it
            # Mostly `i++`; now and then a step by a constant, or one the counted loop does not
            # take, so the ordinary loop runs the body.
            step = r.choice([f"{counter}++", f"{counter}++", f"{counter}++", f"{counter} += 1",
                             f"{counter} += {r.randint(2, 3)}", f"{counter} = {counter} + 1"])
        bound = limit
        if r.random() < 0.3:
            # A limit worked out from the name, length or constant, again before every test.
            bound = r.choice([f"{limit} - {r.randint(0, 2)}", f"{limit} + {r.randint(1, 2)}",
                              f"{limit} * 2 - {r.randint(0, 3)}", f"2 * {limit}", f"{limit} - {guard}"])
        self.emit(f"for (let {counter}: int = {start}; {counter} {test} {bound}; {step}) {{")
        if r.random() < 0.15:
            # A body of one statement, which runs with no list of statements to walk; nothing
            # in it changes the counter or the limit, so the loop ends by its test.
            self.emit(f"    {trace} = {trace} * 10 + {counter}")
            self.emit("}")
            if not self.quiet:
                self.emit(f"println(\"{trace}\", {trace})")
            return
        self.indent += 1
        self.push()
        self.declare(counter, "loopcounter")
        self.emit(f"{guard}++")
        self.emit(f"if ({guard} > 12) {{ break }}")
        self.emit(f"{trace} = {trace} * 10 + {counter}")
        # A field limit is changed only through `this` here: a name the loop cannot see changed.
        guarded = limit_kind == "field" and limit not in self.protected
        if guarded:
            self.protected.add(limit)
        if changeable:
            self.change_limit(limit, counter)
        self.loop_depth += 1
        self.quiet += quiet
        if r.random() < 0.2:
            # Enough names for the loop body's scope to move its bindings to a map.
            for j in range(9):
                self.emit(f"let w{j}: int = {counter} + {j}")
        self.body(depth, r.randint(1, 4))
        if guarded:
            self.protected.discard(limit)
        self.quiet -= quiet
        if not quiet:
            self.emit(f"println(\"{counter}\", {counter})")
        self.loop_depth -= 1
        self.pop()
        self.indent -= 1
        self.emit("}")
        if not self.quiet:
            self.emit(f"println(\"{trace}\", {trace})")

    def st_while(self, depth):
        self.counted_loop(depth, "w", lambda counter, limit: (f"while ({counter} < {limit}) {{", "}"))

    def st_dowhile(self, depth):
        """A do-while loop: its body runs before the first test, and `continue` goes to the test."""
        self.counted_loop(depth, "d", lambda counter, limit: ("do {", f"}} while ({counter} < {limit})"))

    def counted_loop(self, depth, prefix, spelling):
        """A loop whose body steps a counter first and breaks past 12; `spelling` gives the
        loop's opening and closing lines for the counter and limit."""
        r = self.rng
        limit, changeable = self.loop_limit()
        counter = self.fresh(prefix)
        self.emit(f"let {counter}: int = 0")
        self.declare(counter, "loopcounter")
        opening, closing = spelling(counter, limit)
        self.emit(opening)
        self.indent += 1
        self.push()
        self.emit(f"{counter}++")
        self.emit(f"if ({counter} > 12) {{ break }}")
        if changeable:
            self.change_limit(limit, counter)
        self.loop_depth += 1
        self.body(depth, r.randint(1, 3))
        self.loop_depth -= 1
        self.pop()
        self.indent -= 1
        self.emit(closing)

    def st_keptclosures(self, depth):
        """A loop whose body binds names and, on some iterations, keeps a closure over them; the
        closures are called after the loop, each seeing the bindings of its own iteration, and
        a name read before the body's own `let` of it means the outer one on every iteration."""
        r = self.rng
        kept = self.fresh("kept")
        counter = self.fresh("q")
        self.emit(f"let {kept}: any[] = []")
        self.emit(f"let {counter}: int = 0")
        self.declare(counter, "loopcounter")
        shadowed = r.choice(self.visible("int") or [None])
        kind = r.choice(["while", "for", "dowhile", "foreach"])
        rounds = r.randint(1, 5)
        if kind == "while":
            self.emit(f"while ({counter} < {rounds}) {{")
        elif kind == "for":
            self.emit(f"for (let {counter}2: int = 0; {counter}2 < {rounds}; {counter}2++) {{")
        elif kind == "dowhile":
            self.emit("do {")
        else:
            self.emit(f"foreach {counter}3: [{', '.join(str(r.randint(0, 9)) for _ in range(rounds))}] {{")
        self.indent += 1
        self.push()
        self.emit(f"{counter}++")
        seen = self.fresh("seen")
        if shadowed and not self.taken(shadowed):
            self.emit(f"let {seen}: int = {shadowed} + {counter}")
            self.emit(f"let {shadowed}: int = {self.int_expr(1)}")
            self.declare(shadowed, "int")
        else:
            self.emit(f"let {seen}: int = {self.int_expr(1)} + {counter}")
        self.declare(seen, "int")
        self.emit(f"if ({self.bool_expr(1)}) {{")
        self.emit(f"    {kept}.push(fn(): int {{ return {seen} * 10 + {counter} }})")
        self.emit("}")
        self.loop_depth += 1
        self.body(depth, r.randint(0, 2))
        self.loop_depth -= 1
        self.pop()
        self.indent -= 1
        self.emit(f"}} while ({counter} < {rounds})" if kind == "dowhile" else "}")
        each = self.fresh("each")
        self.emit(f"foreach {each}: {kept} {{ print({each}(), \" \") }}")
        self.emit('println("")')

    def st_breakif(self, depth):
        word = self.rng.choice(["break", "continue"]) if not self.switch_depth else "break"
        self.emit(f"if ({self.bool_expr(1)}) {{ {word} }}")

    def st_try(self, depth):
        r = self.rng
        self.emit("try {")
        self.indent += 1
        self.push()
        self.body(depth, r.randint(1, 3))
        if r.random() < 0.6:
            self.emit(f"if ({self.bool_expr(1)}) {{ throw \"boom\" + {self.int_expr(1)} }}")
        self.pop()
        self.indent -= 1
        self.emit("} catch (e) {")
        self.indent += 1
        self.push()
        self.emit("println(\"caught\", e)")
        self.body(depth, r.randint(0, 2))
        self.pop()
        self.indent -= 1
        if r.random() < 0.4:
            self.emit("} finally {")
            self.indent += 1
            self.push()
            self.emit('println("finally")')
            self.pop()
            self.indent -= 1
        self.emit("}")

    def st_closure(self, depth):
        name = self.fresh("c")
        count = self.fresh("cnt")
        self.emit(f"let {count}: int = {self.rng.randint(0, 3)}")
        self.declare(count, "int")
        self.emit(f"let {name}: any = function(step: int): int {{")
        self.indent += 1
        self.emit(f"{count} += step")
        self.emit(f"return {count}")
        self.indent -= 1
        self.emit("}")
        self.emit(f"println({name}(1), {name}({self.int_expr(1)}), {count})")
        self.declare(name, "closure")
        got = self.fresh("v")
        self.emit(f"let {got}: int = {name}(2)")
        self.declare(got, "int")

    def st_object(self, depth):
        r = self.rng
        cls = r.choice(self.classes)
        name = self.fresh("o")
        self.emit(f"let {name}: {cls[0]} = new {cls[0]}()")
        self.declare(name, "obj:" + cls[0])
        for _ in range(r.randint(1, 3)):
            what = r.choice(["field", "method", "nested", "print"])
            if what == "field" and cls[1]:
                op = r.choice(["=", "=", "+=", "-=", "*=", "/=", "%="])
                self.emit(f"{name}.{r.choice(cls[1])} {op} {self.int_expr(1)}")
                if cls[2]:
                    op = r.choice(["+=", "-=", "*=", "/="])
                    self.emit(f"{name}.{r.choice(cls[2])} {op} {self.float_expr(1)}")
            elif what == "method" and cls[3]:
                method, params, _ = r.choice(cls[3])
                self.emit(f"println({name}.{method}({', '.join(self.expr_of(p, 1) for p in params)}))")
            elif what == "nested" and cls[3]:
                # A method call among a method call's arguments, on the same instance: the
                # inner call changes fields the outer one then starts from.
                method, params, _ = r.choice(cls[3])
                inner, inner_params, _ = r.choice(cls[3])
                call = f"{name}.{inner}({', '.join(self.expr_of(p, 1) for p in inner_params)})"
                first = params.index("int") if "int" in params else -1
                args = [call if i == first else self.expr_of(p, 1) for i, p in enumerate(params)]
                self.emit(f"println({name}.{method}({', '.join(args)}), {call})")
            else:
                fields = cls[1] + cls[2]
                if fields:
                    self.emit(f"println({', '.join(name + '.' + f for f in fields)})")

    def st_tuple(self, depth):
        # A tuple held as `any`, then read back through a tuple type and changed element-wise.
        r = self.rng
        held = self.fresh("tv")
        typed = self.fresh("tt")
        self.emit(f"let {held}: any = ({self.int_expr(1)}, {self.string_expr(1)}, {self.float_expr(1)})")
        self.emit(f"let {typed}: (int, string, float) = {held}")
        op = r.choice(["+=", "-=", "*="])
        self.emit(f"{typed}.0 {op} {self.int_expr(1)}")
        self.emit(f"{typed}.1 += {self.string_expr(1)}")
        self.emit(f"{typed}.2 {op} {self.float_expr(1)}")
        self.emit(f"println({typed}.0 + 1, {typed}.1, {typed}.2, {held})")

    def st_misfit(self, depth):
        # A value of another shape reaching a tuple or class type through `any`: refused (and
        # reported) where it lands, the place then holding null; a field of another class
        # read through a parameter typed with the first. Now and then a value that fits, taken
        # as it is or with its arrays settled (ints where floats are due).
        r = self.rng
        held = self.fresh("mv")
        typed = self.fresh("mt")
        shapes = [(f"({self.string_expr(1)}, {self.float_expr(1)})", "(int, int)"),
                  (f"({self.int_expr(1)}, {self.int_expr(1)}, {self.int_expr(1)})", "(int, int)"),
                  (f"({self.int_expr(1)}, [{self.string_expr(1)}])", "(int, int[])"),
                  (f"({self.int_expr(1)}, {self.int_expr(1)})", "(int, float)"),
                  (f"(({self.int_expr(1)}, {self.float_expr(1)}), {self.string_expr(1)})", "((int, float), string)"),
                  (f"({self.int_expr(1)}, ({self.string_expr(1)}, {self.float_expr(1)}))", "(int, (string, float))"),
                  (f"({self.int_expr(1)}, [{self.int_expr(1)}, {self.int_expr(1)}])", "(int, float[])")]
        if len(self.classes) > 1:
            first, second = r.sample(self.classes, 2)
            shapes.append((f"new {second[0]}()", first[0]))
            shapes.append((f"({self.int_expr(1)}, new {first[0]}())", f"(int, {first[0]})"))
        value, type_ = r.choice(shapes)
        self.emit(f"let {held}: any = {value}")
        self.emit(f"let {typed}: {type_} = {held}")
        self.emit(f"println({typed}, {held})")
        # Stored again and again into an array of the type: pushed, and moved within it.
        stored = self.fresh("ma")
        self.emit(f"let {stored}: {type_}[] = []")
        store = [f"{stored}.push({held})", f"{stored}.push({held})", f"{stored}[0] = {stored}[1]",
                 f"{stored}[1] = {held}"]
        for line in store:
            self.emit(line)
        if value.startswith("(") and r.random() < 0.5:
            # The same tuple again, after its first element changed through the untyped name.
            again = self.fresh("mt")
            changed = r.choice(["7", "0.5", '"m"'])
            self.emit(f"{held}.0 = {changed}")
            self.emit(f"let {again}: {type_} = {held}")
            self.emit(f"println({again})")
            for line in store:
                self.emit(line)
        self.emit(f"println({stored})")

    def st_anyobject(self, depth):
        # An instance held as `any`, read back through its class type; a method that throws
        # after a closure captured its scope, caught.
        r = self.rng
        cls = r.choice(self.classes)
        held = self.fresh("ov")
        typed = self.fresh("ot")
        self.emit(f"let {held}: any = new {cls[0]}()")
        self.emit(f"let {typed}: {cls[0]} = {held}")
        self.declare(typed, "obj:" + cls[0])
        fields = cls[1] + cls[2]
        self.emit(f"println({', '.join(typed + '.' + f for f in fields)})")
        if fields:
            # Its fields stored again and again through the untyped name or through an element
            # that holds it: ints into int fields, ints and floats into float fields.
            counter = self.fresh("i")
            self.emit(f"for (let {counter}: int = 0; {counter} < 3; {counter}++) {{")
            for field in fields:
                receiver = r.choice([held, f"[{held}][0]"])
                op = r.choice(["=", "+=", "-="])
                value = self.int_expr(1) if field in cls[1] else r.choice([self.int_expr(1), self.float_expr(1)])
                self.emit(f"    {receiver}.{field} {op} {value}")
            self.emit("}")
            self.emit(f"println({', '.join(typed + '.' + f for f in fields)})")
        for method in cls[4]:
            self.emit("try {")
            self.emit(f"    println({typed}.{method}({self.int_expr(1)}))")
            self.emit("} catch (e) {")
            self.emit('    println("caught", e)')
            self.emit("}")

    # ---- nested arrays of outer scopes, and exceptions thrown across calls ----
    def grids_and_throwers(self):
        """Top-level arrays of rows (rows never shrink, so element [0][0] is always there) and
        two functions: `fail` throws for some arguments, `relay` calls it one call further down."""
        r = self.rng
        for _ in range(r.randint(0, 2)):
            name = self.fresh("gr")
            rows = [[r.randint(-2, 9) for _ in range(r.randint(1, 3))] for _ in range(r.randint(1, 3))]
            self.emit(f"let {name}: int[][] = {rows}")
            self.declare(name, "int[][]")
        # Values of every kind, read by element and compared with string literals.
        self.emit('let mixed: any[] = [3, "a", null, 2.5, "xy", [1], "", true]')
        self.throwers = r.random() < 0.5
        if not self.throwers:
            return
        # Instances of a script class thrown too: the first one thrown takes its stack as a new
        # field, later ones may find room kept for it; or the class declares its own.
        self.oops = r.random() < 0.4
        if self.oops:
            self.emit("class Oops {")
            self.emit("    let code: int = 0")
            if r.random() < 0.3:
                self.emit('    let stack: string = ""')
            self.emit('    let message: string = ""')
            self.emit("}")
            self.emit("function oops(k: int): any {")
            self.emit("    let o: Oops = new Oops()")
            self.emit("    o.code = k")
            self.emit('    o.message = "oops " + k')
            self.emit("    return o")
            self.emit("}")
        self.error_reader()
        self.emit("function fail(k: int): int {")
        self.emit(f"    if (k % {r.choice([2, 3, 5])} == 0) {{ throw \"bad \" + k }}")
        thrown = r.choice(["k", "null", 'Error("own", "Mine")'] + (["oops(k)", "oops(-k)"] if self.oops else []))
        self.emit(f"    if (k % 7 == 1) {{ throw {thrown} }}")
        self.emit("    return k * 3")
        self.emit("}")
        self.emit("function relay(k: int): int {")
        self.emit("    let got: int = fail(k + 1)")
        self.emit("    return got - 1")
        self.emit("}")
        # Rethrow, a throw inside catch, and a finally block whose return replaces a result
        # (but not an exception on its way out).
        self.emit("function guarded(k: int): int {")
        self.emit("    try {")
        self.emit(f"        let got: int = {r.choice(['relay(k)', '1 + relay(k) * 2', 'relay(k) + relay(k + 1)'])}")
        self.emit("        return got + 1")
        self.emit("    } catch (e) {")
        if r.random() < 0.5:  # read before it is thrown on
            self.emit(f"        if (k % {r.choice([3, 5])} == 2) {{ println(\"read\", readError(e)) }}")
        self.emit(f"        if (k % {r.choice([2, 3])} == 0) {{ throw e }}")
        self.emit(f"        if (k % {r.choice([3, 4])} == 1) {{ throw \"again \" + k }}")
        self.emit("        return -1")
        if r.random() < 0.6:
            self.emit("    } finally {")
            self.emit(f"        if (k % {r.choice([4, 5])} == 0) {{ return 99 }}")
        self.emit("    }")
        self.emit("}")
        self.emit("async function later(k: int): Future<int> {")
        self.emit(f"    let v: int = {r.choice(['relay(k)', 'guarded(k)'])}")
        self.emit("    return v + 1")
        self.emit("}")

    # An error object makes its methods when something first looks past its message, name and
    # stack: each reading below may be the first, in any order.
    ERROR_READINGS = [
        ["out = out + \" \" + e.toString()"],
        ["out = out + \" \" + e.getMessage() + e.getName()"],
        ["let apart: any = e.getMessage", "e.message = \"re\" + out.length()", "out = out + \" \" + apart()"],
        ["e.seen = out.length()", "e.seen++", "out = out + \" \" + e.toString() + e.seen"],
        ["e.message += \"!\"", "out = out + \" \" + e.toString()"],
        ["out = out + \" \" + typeof(e.stackTrace) + e.stackTrace().length()"],
        ["out = out + \" {e.nothing} \" + e.getName()"],
        ["e.getName = \"named\"", "out = out + \" \" + e.getName + e.toString()"],
        ["out = out + \" \" + (e.toString == e.toString) + (e.getName == e.getMessage)"],
    ]

    def error_reader(self):
        """`readError(e)`: a caught value as text; an error object is read in a few of the ways
        above, the JSON text and a method of a class named like the error among them."""
        r = self.rng
        readings = r.sample(self.ERROR_READINGS, r.randint(1, 3))
        if r.random() < 0.3:
            self.lines.insert(0, "use encoding")
            readings.insert(r.randint(0, len(readings)), ["out = out + \" \" + encoding.jsonStringify(e)"])
        lends = r.random() < 0.4
        if lends:
            # Errors named "Mine" get this class's method, which sees all their fields.
            self.emit("class Mine {")
            self.emit("    let message: string = \"\"")
            self.emit("    function shout(): string {")
            self.emit("        message = message + \"!\"")
            self.emit("        return message")
            self.emit("    }")
            self.emit("}")
            readings.insert(r.randint(0, len(readings)), ["if (typeof(e) == \"Mine\") { out = out + \" \" + e.shout() }"])
        self.emit("function readError(e: any): string {")
        if getattr(self, "oops", False):
            self.emit('    if (typeof(e) == "Oops") { return "{e.code} {e.message} " + e.stack.length() }')
        self.emit("    if (typeof(e) != \"Error\" && typeof(e) != \"Mine\") { return \"value {e}\" }")
        self.emit("    let out: string = typeof(e)")
        for reading in readings:
            for line in reading:
                self.emit("    " + line)
        self.emit("    return out")
        self.emit("}")

    def grid_and_throw_kinds(self, depth):
        kinds = []
        if self.visible("int[][]"):
            kinds += ["grid", "grid"]
        if getattr(self, "throwers", False) and depth < 3:
            kinds += ["trycall", "trycall"]
        return kinds

    def grid_read(self):
        grids = self.visible("int[][]")
        if not grids:
            return None
        grid = self.rng.choice(grids)
        row = self.index_expr(grid)
        return f"{grid}[{row}][{self.index_expr(f'{grid}[{row}]')}]"

    def st_grid(self, depth):
        r = self.rng
        grids = self.visible("int[][]")
        if not grids:
            return self.st_let(depth)
        grid = r.choice(grids)
        row = self.index_expr(grid)
        kind = r.choice(["store", "store", "store", "row", "read"])
        if kind == "row" and not self.quiet:
            # A new row in place of an old one, as long as the old.
            self.emit(f"if ({grid}[{row}].length() == 1) {{ {grid}[{row}] = [{self.int_expr(1)}] }}")
        elif kind == "read":
            target = [n for n in self.visible("int") if n not in self.protected]
            if target:
                self.emit(f"{r.choice(target)} = {self.grid_read()} + {self.grid_read()}")
        else:
            self.emit(f"{grid}[{row}][{self.index_expr(f'{grid}[{row}]')}] = {self.int_expr(1)}")

    def caught_text(self):
        return "readError(e)" if self.rng.random() < 0.5 else "e"

    def st_trycall(self, depth):
        """`relay` called inside a try statement, alone or in a loop whose catch clause may
        leave or go on with the loop; a finally block now and then."""
        r = self.rng
        shape = r.random()
        if shape < 0.3 and not self.switch_depth:
            # Calls whose values feed an operator, a let, arguments and an await.
            call = r.choice(["relay", "guarded"])
            self.emit("try {")
            choice = r.randint(0, 4)
            if choice == 4:
                acc = self.fresh("acc")
                self.lines.pop()  # the try opens after the accumulator
                self.emit(f"let {acc}: int = {self.int_expr(1)}")
                self.emit("try {")
                self.emit(f"    {acc} {r.choice(['+=', '-=', '*='])} {call}({self.int_expr(1)})")
                self.emit("} catch (e) {")
                self.emit("    println(\"caught\", e)")
                self.emit("}")
                self.emit(f"println(\"acc\", {acc})")
                return
            if choice == 0:
                self.emit(f"    let tv: int = 1 + {call}({self.int_expr(1)}) * 2")
                self.emit("    println(\"sum\", tv)")
            elif choice == 1:
                self.emit(f"    println({call}({self.int_expr(1)}), relay({self.int_expr(1)}))")
            elif choice == 2:
                self.emit(f"    println(\"later\", await later({self.int_expr(1)}))")
            else:
                self.emit(f"    println(\"guarded\", guarded({self.int_expr(1)}))")
            self.emit("} catch (e) {")
            self.emit(f"    println(\"caught\", {self.caught_text()})")
            self.emit("}")
            return
        if shape < 0.6 or self.switch_depth:
            self.emit("try {")
            self.emit(f"    println(\"relayed\", relay({self.int_expr(1)}))")
            self.emit("} catch (e) {")
            self.emit(f"    println(\"caught\", {self.caught_text()})")
            self.emit("}")
            return
        counter = self.fresh("tc")
        self.emit(f"for (let {counter}: int = 0; {counter} < {r.randint(1, 6)}; {counter}++) {{")
        self.indent += 1
        self.emit("try {")
        if r.random() < 0.3:
            self.emit(f"    if ({counter} % 4 == 3) {{ {r.choice(['break', 'continue'])} }}")
        self.emit(f"    println({counter}, {r.choice(['relay', 'guarded'])}({counter} + {self.int_expr(1)}))")
        self.emit("} catch (e) {")
        self.emit(f"    println(\"caught\", {counter}, {self.caught_text()})")
        self.emit(f"    if ({counter} % {r.choice([2, 3])} == 1) {{ {r.choice(['break', 'continue'])} }}")
        if r.random() < 0.4:
            self.emit("} finally {")
            self.emit(f"    println(\"finally\", {counter})")
        self.emit("}")
        self.indent -= 1
        self.emit("}")

    # ---- declarations ----
    def async_function(self):
        r = self.rng
        name = self.fresh("af")
        params = [r.choice(["int", "string", "float", "any"]) for _ in range(r.randint(1, 7))]
        names = [f"p{i}" for i in range(len(params))]
        self.emit(f"async function {name}({', '.join(f'{n}: {t}' for n, t in zip(names, params))}): Future<string> {{")
        self.emit(f"    return \"{' '.join('{' + n + '}' for n in names)}\"")
        self.emit("}")
        return name, params

    def function(self):
        r = self.rng
        name = self.fresh("fn")
        params = [r.choice(["int", "int", "float", "string"]) for _ in range(r.randint(0, 3))]
        returns = r.choice(["int", "int", "string", "float"])
        names = [f"p{i}" for i in range(len(params))]
        self.emit(f"function {name}({', '.join(f'{n}: {t}' for n, t in zip(names, params))}): {returns} {{")
        self.indent += 1
        self.push()
        for n, t in zip(names, params):
            self.declare(n, t)
        self.budget = 12
        self.returns = returns
        if r.random() < 0.3:
            # Only guards, lets, stores, appends and prints before the last return: a body the
            # evaluator runs as one plan.
            if "int" in params and r.random() < 0.5:
                # A first guard on an int parameter that holds on the early calls of a rising
                # sweep (see build): the guards below it are first tested many calls later.
                self.emit(f"if ({names[params.index('int')]} < {r.randint(-5, 40)}) {{ return {self.expr_of(returns, 1)} }}")
            for _ in range(r.randint(1, 4)):
                roll = r.random()
                if roll < 0.3:
                    # A plain statement (a store to a parameter or a global, an element store, an
                    # append, a print), some of them calls that may throw: run in order, and an
                    # exception stops the body there.
                    r.choice([self.st_assign, self.st_assign, self.st_element, self.st_append, self.st_print])(1)
                elif roll < 0.65:
                    local = self.fresh("l")
                    type_ = r.choice(["int", "int", "float", "string"])
                    self.emit(f"let {local}: {type_} = {self.expr_of(type_, 1)}")
                    self.declare(local, type_)
                else:
                    self.emit(f"if ({self.int_expr(1)} < {self.int_expr(1)}) {{ return {self.expr_of(returns, 1)} }}")
        else:
            self.body(0, r.randint(2, 6))
        self.returns = None
        if r.random() < 0.5:
            # A last if/else chain whose arms only return (the final else now and then left
            # out, so the chain falls through to the return after it).
            arms = r.randint(1, 3)
            for i in range(arms):
                word = "if" if i == 0 else "} else if"
                self.emit(f"{word} ({self.bool_expr(1)}) {{")
                self.emit(f"    return {self.expr_of(returns, 1)}")
            if r.random() < 0.7:
                self.emit("} else {")
                self.emit(f"    return {self.expr_of(returns, 1)}")
                self.emit("}")
            else:
                self.emit("}")
                self.emit(f"return {self.expr_of(returns)}")
        else:
            self.emit(f"return {self.expr_of(returns)}")
        self.pop()
        self.indent -= 1
        self.emit("}")
        self.functions.append((name, params, returns))

    def klass(self):
        r = self.rng
        name = self.fresh("K")
        int_fields = [self.fresh("a") for _ in range(r.randint(1, 3))]
        float_fields = [self.fresh("h") for _ in range(r.randint(0, 1))]
        array_fields = [self.fresh("v") for _ in range(r.randint(0, 1))]
        self.emit(f"class {name} {{")
        self.indent += 1
        for field in int_fields:
            self.emit(f"let {field}: int = {r.randint(-4, 4)}")
        for field in float_fields:
            self.emit(f"let {field}: float = 0.5")
        for field in array_fields:
            self.emit(f"let {field}: int[] = {[r.randint(-3, 9) for _ in range(r.randint(1, 3))]}")
        methods = []
        throwers = []
        cls = (name, int_fields, float_fields, methods, throwers, array_fields)
        for _ in range(r.randint(1, 2)):
            method = self.fresh("m")
            params = [r.choice(["int", "float"]) for _ in range(r.randint(0, 2))]
            names = [f"q{i}" for i in range(len(params))]
            self.emit(f"function {method}({', '.join(f'{n}: {t}' for n, t in zip(names, params))}): int {{")
            self.indent += 1
            self.push()
            for field in int_fields:
                self.declare(field, "int")
            for field in float_fields:
                self.declare(field, "float")
            for field in array_fields:
                self.declare(field, "int[]")
            for n, t in zip(names, params):
                self.declare(n, t)
            self.in_method = cls
            self.budget = 8
            self.returns = "int"
            if r.random() < 0.5:
                self.st_for(0, "field")
            self.body(0, r.randint(1, 4))
            self.returns = None
            self.emit(f"this.{r.choice(int_fields)} += 1")
            if r.random() < 0.3:
                # A field stored through another name: of this instance (its field variable
                # follows) or of a new one (the variable keeps its value).
                alias = self.fresh("alias")
                self.emit(f"let {alias}: any = {'this' if r.random() < 0.5 else f'new {name}()'}")
                self.emit(f"{alias}.{r.choice(int_fields)} = {self.int_expr(1)}")
            if r.random() < 0.5:
                self.emit(f"this.{r.choice(int_fields)} {r.choice(['-=', '*=', '/=', '%='])} {self.int_expr(1)}")
            self.emit(f"return {self.int_expr(1)}")
            self.in_method = None
            self.pop()
            self.indent -= 1
            self.emit("}")
            methods.append((method, params, "int"))
        if r.random() < 0.6:
            # Throws after a closure captured the call's scope; the class's other methods are
            # bound to that scope on the way out.
            method = self.fresh("tm")
            self.emit(f"function {method}(i: int): int {{")
            self.emit(f"    let cl: any = function(): int {{ return i + this.{int_fields[0]} }}")
            self.emit(f"    if (i % {r.choice([2, 3])} != 0) {{ throw \"boom {{i}}\" }}")
            self.emit("    return cl()")
            self.emit("}")
            throwers.append(method)
        if getattr(self, "throwers", False) and r.random() < 0.6:
            # Throws after changing a field as a variable (not written back when it throws)
            # and through `this` (kept).
            method = self.fresh("rm")
            self.emit(f"function {method}(i: int): int {{")
            self.emit(f"    {int_fields[0]} = {int_fields[0]} + 1")
            self.emit(f"    this.{int_fields[-1]} += 1")
            self.emit(f"    return {r.choice(['relay', 'guarded'])}(i) + {int_fields[0]}")
            self.emit("}")
            self.relay_methods.append((name, method, int_fields))
        for _ in range(r.randint(0, 6)):
            self.emit(f"function {self.fresh('z')}(): int {{ return {r.randint(0, 9)} }}")
        self.indent -= 1
        self.emit("}")
        self.classes.append(cls)

    def function_values(self):
        """Lambdas of several declarations kept in an array and in names, called through a
        parameter of a function that takes them as values (in a loop, under operators and as
        conditions) and through a local name picked from the array in turn."""
        r = self.rng
        lambdas = []
        for i in range(r.randint(2, 4)):
            shape = r.randint(0, 4)
            if shape == 0:
                lambdas.append(f"fn(v: int): int {{ return v * {r.randint(-3, 5)} + {r.randint(0, 9)} }}")
            elif shape == 1:
                # Takes a float: the int argument is converted where the call binds it.
                lambdas.append("fn(v: float): int { if (v > 2.5) { return 1 } return 0 }")
            elif shape == 2:
                # Throws on some arguments: the trace and the catch are the callee's.
                lambdas.append(f"fn(v: int): int {{ if (v % {r.randint(3, 7)} == 4) {{ throw \"lambda {{v}}\" }} return v - 1 }}")
            elif shape == 3:
                # Calls back into a plain function when there is one.
                plain = [f for f in self.functions if f[2] == "int" and f[1] and f[1][0] == "int"]
                if plain:
                    name, params, _ = r.choice(plain)
                    rest = [self.expr_of(p, 2) for p in params[1:]]
                    lambdas.append(f"fn(v: int): int {{ return {name}({', '.join(['v'] + rest)}) % 1000 }}")
                else:
                    lambdas.append("fn(v: int): int { return v % 3 }")
            else:
                # Captures a counter the other calls see move.
                lambdas.append(f"fn(v: int): int {{ fcount += v % 5 \n return fcount }}".replace(" \n ", "\n" + "    " * (self.indent + 1)))
        self.emit("let fcount: int = 0")
        self.declare("fcount", "int")
        table = self.fresh("fa")
        self.emit(f"let {table}: any[] = [{', '.join(lambdas)}]")
        runner = self.fresh("fr")
        self.emit(f"function {runner}(g: any, w: any, lim: int): int {{")
        self.emit("    let acc: int = 0")
        self.emit("    for (let i: int = 0; i < lim; i++) {")
        self.emit(f"        if (g(i) {r.choice(['>', '<', '!=', '>='])} {r.randint(-2, 6)} && w(i + 1) != g(i)) {{")
        self.emit(f"            acc = acc + g(i) * {r.randint(1, 3)} - w(g(i))")
        self.emit("        } else {")
        self.emit("            acc = acc + w(i)")
        self.emit("        }")
        self.emit("    }")
        self.emit("    return acc")
        self.emit("}")
        pick = self.fresh("fp")
        self.emit(f"for (let {pick}: int = 0; {pick} < {r.randint(4, 12)}; {pick}++) {{")
        self.emit(f"    let h: any = {table}[{pick} % {len(lambdas)}]")
        self.emit(f"    let h2: any = {table}[({pick} * {r.randint(1, 3)} + 1) % {len(lambdas)}]")
        self.emit("    try {")
        self.emit(f"        println({runner}(h, h2, {r.randint(2, 9)}), h({pick}) + h2({pick}))")
        self.emit("    } catch (e) {")
        self.emit("        println(\"caught\", e.message, e.stack.length() > 0)")
        self.emit("    }")
        self.emit("}")
        # The same lambdas held in a field, which hides the method of its name, and called as
        # members: swapped in the loop, nested in their own arguments, passed on as values.
        holder_class = self.fresh("Fh")
        self.emit(f"class {holder_class} {{")
        self.emit("    let f: any = null")
        self.emit(f"    function f(v: int): int {{ return v + {r.randint(100, 999)} }}")
        self.emit("}")
        holder = self.fresh("fh")
        self.emit(f"let {holder}: {holder_class} = new {holder_class}()")
        self.emit(f"for (let {pick}: int = 0; {pick} < {r.randint(4, 12)}; {pick}++) {{")
        self.emit(f"    {holder}.f = {table}[({pick} * {r.randint(1, 3)}) % {len(lambdas)}]")
        self.emit("    try {")
        self.emit(f"        println({holder}.f({pick}), {holder}.f({holder}.f({pick}) % 7), {runner}({holder}.f, {table}[0], 2))")
        self.emit("    } catch (e) {")
        self.emit("        println(\"caught\", e.message, e.stack.length() > 0)")
        self.emit("    }")
        self.emit("}")
        self.emit(f"{holder}.f = {r.choice(['fn(a: int, b: int): int { return a }', 'null', '7', table + '[0]'])}")
        self.emit(f"println({holder}.f(3))")
        # One more call through the runner with a value of another parameter count or none.
        self.emit(f"println({runner}({r.choice(['fn(a: int, b: int): int { return a }', 'null', '7'])}, {table}[0], 2))")
        held = self.fresh("fv")
        self.emit(f"let {held}: any = {table}[{r.randint(0, len(lambdas) - 1)}]")
        self.declare(held, "fnval")

    def swapped_callee(self):
        """One call site whose callee, a global of type any, is given other functions while a
        loop calls it: of the same count, its parameters of other types or not."""
        r = self.rng
        by_count = {}
        for name, params, _ in self.functions:
            by_count.setdefault(len(params), []).append((name, params))
        groups = [group for group in by_count.values() if len(group) > 1] or list(by_count.values())
        if not groups:
            return
        group = r.choice(groups)
        first, params = group[0]
        holder = self.fresh("fv")
        self.emit(f"let {holder}: any = {first}")
        self.emit(f"for (let si: int = 0; si < {r.randint(6, 14)}; si++) {{")
        for i, (name, _) in enumerate(group[1:], 1):
            self.emit(f"    if (si == {r.randint(1, 5) * i}) {{ {holder} = {name} }}")
        self.push()
        self.declare("si", "int")
        args = ["si" if p == "int" else self.expr_of(p, 1) for p in params]
        self.emit(f"    println({holder}({', '.join(args)}))")
        self.pop()
        self.emit("}")

    def build(self):
        r = self.rng
        for name in ["x", "n"]:
            self.emit(f"let {name}: int = {r.randint(-3, 9)}")
            self.declare(name, "int")
        self.emit('let s: string = "s"')
        self.declare("s", "string")
        self.emit("let f: float = 1.5")
        self.declare("f", "float")
        self.grids_and_throwers()
        for _ in range(r.randint(0, 2)):
            self.klass()
        for _ in range(r.randint(0, 3)):
            self.function()
        asyncs = [self.async_function() for _ in range(r.randint(0, 2))]
        if r.random() < 0.6:
            self.function_values()
        self.budget = 40
        for _ in range(r.randint(4, 12)):
            self.statement(0)
        for name, params, returns in self.functions:
            self.emit(f"println({name}({', '.join(self.expr_of(p, 1) for p in params)}))")
            # Called again and again, with an argument that changes: what a body is compiled
            # into after some calls must pick what its statements pick.
            if "int" in params:
                self.emit(f"for (let ci: int = -2; ci < {r.randint(10, 16)}; ci++) {{")
                self.push()
                self.declare("ci", "int")
                first = params.index("int")
                args = ["ci" if i == first else self.expr_of(p, 1) for i, p in enumerate(params)]
                self.emit(f"    println({name}({', '.join(args)}))")
                self.pop()
                self.emit("}")
                if r.random() < 0.5:
                    # A long rising sweep, a few of its results printed.
                    result = self.fresh("cv")
                    self.emit(f"for (let ci: int = -40; ci < 70; ci++) {{")
                    self.push()
                    self.declare("ci", "int")
                    self.emit(f"    let {result}: {returns} = {name}({', '.join(args)})")
                    self.emit(f"    if (ci % 9 == 0) {{ println({result}) }}")
                    self.pop()
                    self.emit("}")
        self.swapped_callee()
        for cls in self.classes:
            name = self.fresh("o")
            self.emit(f"let {name}: {cls[0]} = new {cls[0]}()")
            for method, params, _ in cls[3]:
                self.emit(f"println({name}.{method}({', '.join(self.expr_of(p, 1) for p in params)}))")
            self.emit(f"println({', '.join(name + '.' + f for f in cls[1] + cls[2])})")
            if r.random() < 0.5:
                # Another instance gains fields named like the globals its methods may read,
                # write or call: its calls take the fields, the first instance's the globals.
                gained, view = self.fresh("og"), self.fresh("ov")
                self.emit(f"let {gained}: {cls[0]} = new {cls[0]}()")
                self.emit(f"let {view}: any = {gained}")
                self.emit(f"{view}.n = {r.randint(-5, 5)}")
                if r.random() < 0.5:
                    self.emit(f"{view}.x = {r.randint(-5, 5)}")
                self.emit("for (let i: int = 0; i < 3; i++) {")
                for method, params, _ in cls[3]:
                    args = ", ".join(self.expr_of(p, 1) for p in params)
                    self.emit(f"    println({name}.{method}({args}), {gained}.{method}({args}), x, n)")
                self.emit("}")
                self.emit(f"println({view}.n, {', '.join(gained + '.' + f for f in cls[1])})")
            # More instances made in a loop (from the second on, a class of constant fields has
            # them copied in whole), each changed apart from the others.
            made = self.fresh("made")
            self.emit(f"let {made}: {cls[0]}[] = []")
            self.emit(f"for (let i: int = 0; i < {r.randint(2, 4)}; i++) {{")
            self.emit(f"    let t: {cls[0]} = new {cls[0]}()")
            self.emit(f"    t.{r.choice(cls[1])} += i")
            self.emit(f"    {made}.push(t)")
            self.emit("}")
            self.emit(f"println({', '.join(made + '[' + str(k) + '].' + f for k in (0, 1) for f in cls[1] + cls[2])})")
            for method in cls[4]:
                self.emit(f"for (let i: int = 0; i < {r.randint(2, 40)}; i++) {{")
                self.emit(f"    try {{ println({name}.{method}(i)) }} catch (e) {{ println(\"caught\", e.getMessage()) }}")
                self.emit("}")
        for cls_name, method, int_fields in self.relay_methods:
            name = self.fresh("ro")
            self.emit(f"let {name}: {cls_name} = new {cls_name}()")
            self.emit(f"for (let i: int = 0; i < {r.randint(2, 12)}; i++) {{")
            self.emit(f"    try {{ println({name}.{method}(i)) }} catch (e) {{ println(\"caught\", e) }}")
            self.emit(f"    println({', '.join(name + '.' + f for f in int_fields)})")
            self.emit("}")
        for name, params in asyncs:
            values = {"int": lambda: self.int_expr(1), "string": lambda: self.string_expr(1),
                      "float": lambda: self.float_expr(1), "any": lambda: r.choice(["[1, 2]", "null", '"w"', "3"])}
            self.emit(f"println(await {name}({', '.join(values[p]() for p in params)}))")
            pending = self.fresh('fu')
            self.emit(f"let {pending}: any = {name}({', '.join(values[p]() for p in params)})")
            # A future's methods read before and after it settles, now and then after its
            # "__future__" was replaced.
            if r.random() < 0.3:
                self.emit(f"{pending}.__future__ = {r.choice(['0', 'null', '[1]'])}")
            self.emit(f"println({pending}.getState(), {pending}.isCompleted())")
            self.emit(f"println(await {pending}.then(fn(v: any): any {{ return v }}), {pending}.getResult())")
        if r.random() < 0.4:
            self.library_objects()
        self.emit("println(x, n, s, f)")
        return "\n".join(self.lines) + "\n"

    def library_objects(self):
        """Dates, spans, matches and compiled expressions made and called in a loop: calls run
        their type's shared methods until something reads a method as a value, writes a field or
        lists the fields, which makes the object's own; the plain evaluator makes them at once."""
        r = self.rng
        self.lines.insert(0, "use datetime")
        self.lines.insert(0, "use regex")
        d, prev, rx, m = self.fresh("ld"), self.fresh("lp"), self.fresh("lr"), self.fresh("lm")
        self.emit(f"let {d}: any = datetime.of({r.randint(1990, 2030)}, {r.randint(1, 12)}, {r.randint(1, 31)}, {r.randint(0, 23)})")
        self.emit(f"let {prev}: any = datetime.fromTimestampMs({r.randint(-10**11, 10**12)})")
        self.emit(f'let {rx}: any = regex.compile("([a-z]+)([0-9]*)")')
        self.emit(f'let words: string[] = ["ab12", "--", "x9 y", "{r.choice(["q", "zz7", "7"])}"]')
        step = r.choice(["addDays", "addHours", "addMonths", "addMinutes"])
        readings = [
            f"println({d}.year(), {d}.month(), {d}.day(), {d}.hour(), {d}.dayOfWeek(), {d}.dayOfYear())",
            f'println({d}.format("%Y-%m-%d %H:%M"), {d}.toString(), {d}.timestamp())',
            f"println({d}.isBefore({prev}), {d}.isAfter({prev}), {d}.isEqual({prev}), {d}.diff({prev}, \"hours\"))",
            f"println({d}.diffSpan({prev}).days(), {d}.diffSpan({prev}).totalMinutes(), {d}.diffSpan({prev}).toString())",
            f"println({m}.matched(), {m}.value(), {m}.group(1), {m}.group(2), {m}.start(), {m}.end(), {m}.groups())",
            f"println({rx}.test(words[li % 4]), {rx}.replaceAll(words[li % 4], \"#\"), {rx}.pattern())",
        ]
        # What makes the methods of an object its own, at one turn of the loop.
        looks = [
            f"println({d}.day)",
            f"println({d}.format(\"%d \" + typeof({d}.day)))",
            f"{d}.note = li",
            f"{prev}.timestampMs = datetime.of(2001, 2, 3).timestampMs",
            f"println({m}.group, {m}.group(0))",
            f"{rx}.test = function(t: string): bool {{ return t == \"--\" }}",
            f"println(encoding.jsonStringify({d}))",
        ]
        if any("encoding" in look for look in looks):
            self.lines.insert(0, "use encoding")
        self.emit(f"for (let li: int = 0; li < {r.randint(3, 12)}; li++) {{")
        self.emit(f"    let {m}: any = {rx}.search(words[li % 4])")
        for reading in r.sample(readings, r.randint(2, len(readings))):
            self.emit("    " + reading)
        for look in r.sample(looks, r.randint(0, 3)):
            self.emit(f"    if (li == {r.randint(0, 6)}) {{ {look} }}")
        self.emit(f"    {prev} = {d}")
        self.emit(f"    {d} = {d}.{step}({r.randint(-3, 40)})")
        self.emit("}")


def generate(seed):
    return Program(random.Random(seed)).build()


def run(vesk, path, plain, timeout):
    env = dict(os.environ)
    env.pop("VESK_PLAIN_EVAL", None)
    if plain:
        env["VESK_PLAIN_EVAL"] = "1"
    try:
        done = subprocess.run([vesk, "run", path], capture_output=True, timeout=timeout, env=env,
                              cwd=os.path.dirname(path))
        return done.returncode, done.stdout, done.stderr
    except subprocess.TimeoutExpired:
        return "timeout", b"", b""


def compare(vesk, seed, timeout, keep):
    text = generate(seed)
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "program.vesk")
        with open(path, "w") as f:
            f.write(text)
        fast = run(vesk, path, False, timeout)
        plain = run(vesk, path, True, timeout)
        if plain[0] == "timeout" and fast[0] != "timeout":
            # The plain evaluator copies a string on every append: a program that builds a long
            # one may need much longer that way on a busy machine. It gets that time, so a fast
            # path that skips work the plain one does still shows as a difference.
            plain = run(vesk, path, True, timeout * 5)
    unfinished = ("timeout", -9)  # out of time, or killed for its memory
    if fast == plain or (fast[0] in unfinished and plain[0] in unfinished):
        return seed, None, fast[0] in unfinished
    os.makedirs(keep, exist_ok=True)
    base = os.path.join(keep, f"differs-{seed}")
    with open(base + ".vesk", "w") as f:
        f.write(text)
    for label, result in (("fast", fast), ("plain", plain)):
        with open(f"{base}.{label}.out", "wb") as f:
            f.write(f"exit: {result[0]}\n".encode() + result[1] + b"\n---- stderr ----\n" + result[2])
    return seed, base, False


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--vesk", help="the vesk program (needed unless --show)")
    parser.add_argument("--count", type=int, default=0, help="programs to compare (seeds first..first+count-1)")
    parser.add_argument("--seconds", type=float, default=0, help="compare programs until this much time passed")
    parser.add_argument("--first", type=int, default=1, help="the first seed")
    parser.add_argument("--random", action="store_true", help="start from a seed drawn at random")
    parser.add_argument("--jobs", type=int, default=min(4, os.cpu_count() or 1))
    parser.add_argument("--timeout", type=float, default=60, help="seconds one run may take")
    parser.add_argument("--keep", default=os.path.join(tempfile.gettempdir(), "vesk-evalmodes"))
    parser.add_argument("--show", type=int, help="print the program of this seed and stop")
    args = parser.parse_args()
    if args.show is not None:
        sys.stdout.write(generate(args.show))
        return 0
    if not args.vesk:
        parser.error("--vesk is needed")
    if not args.count and not args.seconds:
        args.count = 100
    first = random.randrange(1, 1 << 40) if args.random else args.first
    vesk = os.path.abspath(args.vesk)
    start = time.monotonic()
    compared = differing = timeouts = 0
    seeds = iter(range(first, first + args.count) if args.count else range(first, 1 << 62))
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        pending = set()
        while True:
            out_of_time = args.seconds and time.monotonic() - start >= args.seconds
            while not out_of_time and len(pending) < 2 * args.jobs:
                seed = next(seeds, None)
                if seed is None:
                    break
                pending.add(pool.submit(compare, vesk, seed, args.timeout, args.keep))
            if not pending:
                break
            finished, pending = concurrent.futures.wait(pending, return_when=concurrent.futures.FIRST_COMPLETED)
            for future in finished:
                seed, base, timed_out = future.result()
                compared += 1
                timeouts += timed_out
                if base:
                    differing += 1
                    print(f"seed {seed}: the two ways differ; see {base}.*", flush=True)
    elapsed = time.monotonic() - start
    print(f"compared {compared} programs (seeds from {first}) in {elapsed:.0f} s: "
          f"{differing} differ, {timeouts} ran out of time or memory both ways")
    return 1 if differing else 0


if __name__ == "__main__":
    sys.exit(main())
