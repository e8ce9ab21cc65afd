#!/bin/sh
# Runs each interpreter benchmark in Vesk, Python 3.11 (Debian's) and Lua 5.4 side by side, the
# three taking turns run by run (measure.py), then prints the median CPU time (user + system) of
# each, Vesk's relative to the others, the median wall time of Vesk and the peak memory of all
# three. CPU time is what the comparison uses: on a shared machine other work stretches wall time,
# much less CPU time; taking turns spreads bursts of other work over all three alike.
# Usage: bench/interp/run.sh [build folder with vesk (default build/release)] [benchmark names...]
# Each program also has a `_fn` variant written with `while` loops inside a `main` function, so its
# locals sit a few blocks deep; the default run times both forms. The programs of SHAPES cover
# common kinds of code (float fields, float loops, text methods, array permutations, calls of one
# method name on several classes, lambdas, captured counters, linked instances, appends of
# returned strings, recursion through the arms of an if/else) and have one form each; OTHERS
# are further programs of those shapes (particles,
# matrices, text fields, recursion over arrays, method calls on class hierarchies, binary trees of
# instances, reports built from records), kept apart from the tuned-for set to show the speed is
# general. SEARCHES are shortest paths over a heap class, a grid search with a queue, errors thrown
# two calls below the loop that catches them (strings, then error objects and instances of a
# script class), edit distance on a table of rows and float matrix products. COMMON are further
# everyday shapes: words counted in a sorted table, memoised recursion over int keys, records
# merge-sorted by a lambda, a stack machine, a character-by-character tokenizer, a float stencil
# over a 2D grid, a heap of tuples driving events, an expression tree of instances, and an
# int-keyed hash table with bit counting. EVERYDAY are more such shapes: map, filter, reduce and a
# quicksort taking lambdas over ints and strings; a CSV text re-formatted into a padded report;
# amounts formatted with separators and parsed back by a match over digits, floats written by
# interpolation; a ring-buffer deque class driving a sliding-window maximum; a JSON-like tree of
# nested arrays walked by kind; n queens and a sudoku by backtracking; a quoted-CSV state machine
# of switch and match over characters; closures made in loops and composed; and integer number
# theory (trial division, gcd, modular powers, digit sums); the game of life on a grid of row
# strings read one character at a time; accounts whose methods throw on refused transfers, caught
# and counted by reason; the game of life on a 2D int grid with wrapping edges; a warehouse of item
# and order instances in arrays; a recursive descent evaluator over generated arithmetic text;
# key=value log lines parsed into records and summed per key; table markup built from interpolated
# cells, joins and padding; calendar dates as tuples counted from an epoch, moved and formatted;
# untidy text lines cleaned by trim, case, replace and split pipelines; a sieve over a bitset
# packed into ints with while loops; a text adventure of rooms, exits and items driven by parsed
# commands; a longest common subsequence memoised in a hash map class keyed by interpolated
# strings; a priority scheduler sorting tuples with a comparator lambda; a sparse matrix of row
# arrays with entries found by interpolated keys in a sorted table; big integers on arrays of
# decimal digits (factorials, powers of two, Fibonacci sums, long products); union-find with path
# compression over int arrays; an LRU cache of a bucket-array map and a doubly linked list of
# instances; an observer bus keeping arrays of lambdas per event name; naive and KMP substring
# search over generated text; run-length encoding and decoding of strings; rule and pricing
# records whose fields hold lambdas, called as members over a stream of orders.
# Every program must print the same in
# all three languages: a run that differs says so.
set -e
cd "$(dirname "$0")/../.."
BUILD=${1:-build/release}
[ $# -gt 0 ] && shift
VESK="$(pwd)/$BUILD/vesk"
PYTHON=/usr/bin/python3.11
[ -x "$PYTHON" ] || PYTHON=$(command -v python3)

missing=""
command -v lua5.4 >/dev/null 2>&1 || missing="$missing lua5.4"
[ -x /usr/bin/time ] || missing="$missing time"
if [ -n "$missing" ]; then
  if [ "$(id -u)" = 0 ]; then
    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $missing >/dev/null
  else
    echo "missing:$missing (apt-get install$missing)"; exit 1
  fi
fi
[ -x "$VESK" ] || { echo "no vesk at $VESK (make release)"; exit 1; }

PROGRAMS="fib loop sieve binary_trees method_calls string_append closure_calls"
SHAPES="nbody mandelbrot string_ops fannkuch scheduler fib_locals fib_else closure_counters linked_list append_calls"
OTHERS="particles spectral_norm csv_fields permutations shapes binomial steppers bst report"
SEARCHES="dijkstra grid_bfs exceptions exception_objects edit_distance matmul"
COMMON="word_freq memo sort_records stack_vm tokenizer heat event_queue expr_tree int_hash"
EVERYDAY="hof_arrays text_report number_format ring_buffer json_walk queens state_machine closures_later int_math char_grid accounts life_grid inventory calc_parser log_parse string_build dates text_pipeline bit_sieve adventure string_memo task_sort sparse_matrix big_digits union_find lru_cache observers substring_search run_length field_callbacks"
DEFAULT="$PROGRAMS $(for p in $PROGRAMS; do printf '%s_fn ' "$p"; done)$SHAPES $OTHERS $SEARCHES $COMMON $EVERYDAY hello"
BENCHES=${*:-$DEFAULT}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cd bench/interp
# Python runs as users run it: an inherited PYTHONUNBUFFERED would make every print a write.
unset PYTHONUNBUFFERED

# Peak memory from a run of its own under GNU time (a child of Python would count Python's).
peak() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1; }

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-18s %9s %9s %9s %9s %9s %9s %9s %9s %9s\n' benchmark vesk-cpu py-cpu lua-cpu vs-python vs-lua vesk-wall vesk-KiB py-KiB lua-KiB
for b in $BENCHES; do
  "$VESK" run $b.vesk >"$WORK/out.vesk" 2>&1 || true
  "$PYTHON" $b.py >"$WORK/out.py" 2>&1 || true
  lua5.4 $b.lua >"$WORK/out.lua" 2>&1 || true
  cmp -s "$WORK/out.vesk" "$WORK/out.py" && cmp -s "$WORK/out.vesk" "$WORK/out.lua" || echo "$b: outputs differ"
  python3 measure.py 3 10 -- vesk "$VESK" run $b.vesk -- python "$PYTHON" $b.py -- lua lua5.4 $b.lua \
    >"$WORK/$b.times" || { echo "$b: a run failed"; continue; }
  times=$(python3 -c "
rows={line.split()[0]:[float(x) for x in line.split()[1:]] for line in open('$WORK/$b.times')}
v,p,l=rows['vesk'],rows['python'],rows['lua']
print('%.1f %.1f %.1f %.2f %.2f %.1f' % (v[0], p[0], l[0], v[0]/p[0], v[0]/l[0], v[1]))")
  set -- $times
  printf '%-18s %9s %9s %9s %8sx %8sx %9s %9s %9s %9s\n' "$b" "$1" "$2" "$3" "$4" "$5" "$6" \
    "$(peak "$VESK" run $b.vesk)" "$(peak "$PYTHON" $b.py)" "$(peak lua5.4 $b.lua)"
done
echo "(milliseconds; cpu: median user + system time of a run, the three programs taking turns run by run; vs-python and vs-lua: Vesk's CPU time divided by the other's, below 1 means Vesk is faster; vesk-wall: median wall time)"
