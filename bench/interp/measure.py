#!/usr/bin/env python3
"""Times several commands that do the same work, taking turns run by run.

Usage: measure.py SECONDS MIN_RUNS -- NAME COMMAND... -- NAME COMMAND... [-- ...]

Each command runs twice unmeasured, then all of them run in rounds, one run of each per round on
one processor (the next one each round), until every command has MIN_RUNS runs and the rounds
have taken SECONDS (at most 60 rounds). A burst of other work on a shared machine, or a processor
slowed by what runs beside it, then falls on every command alike instead of on whichever was
being timed. Per command it prints one line: NAME, then the median CPU time of a run (user +
system, from the kernel's accounting of the child) and the median wall time, in milliseconds.
Medians: a run that was preempted or lost its caches
moves a mean much more than it moves the median.
"""
import os
import statistics
import sys
import time


def run_once(argv):
    devnull = os.open(os.devnull, os.O_WRONLY)
    try:
        start = time.perf_counter()
        pid = os.posix_spawnp(argv[0], argv, os.environ,
                              file_actions=[(os.POSIX_SPAWN_DUP2, devnull, 1), (os.POSIX_SPAWN_DUP2, devnull, 2)])
        _, status, usage = os.wait4(pid, 0)
        wall = time.perf_counter() - start
    finally:
        os.close(devnull)
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"{' '.join(argv)}: exit status {os.waitstatus_to_exitcode(status)}")
    return usage.ru_utime + usage.ru_stime, wall


def main():
    args = sys.argv[1:]
    if len(args) < 4 or args[2] != "--":
        sys.exit(__doc__)
    seconds, min_runs = float(args[0]), int(args[1])
    commands, words = [], []
    for word in args[3:] + ["--"]:
        if word != "--":
            words.append(word)
            continue
        if len(words) < 2:
            sys.exit(__doc__)
        commands.append((words[0], words[1:]))
        words = []

    for _ in range(2):
        for _, argv in commands:
            run_once(argv)
    samples = {name: [] for name, _ in commands}
    cpus = sorted(os.sched_getaffinity(0))
    started = time.perf_counter()
    rounds = 0
    while rounds < 60 and (rounds < min_runs or time.perf_counter() - started < seconds):
        # One processor per round, the next one each round: the processors of a shared machine
        # differ in speed by what else runs beside them, and every command meets each alike.
        os.sched_setaffinity(0, {cpus[rounds % len(cpus)]})
        for name, argv in commands:
            samples[name].append(run_once(argv))
        rounds += 1
    os.sched_setaffinity(0, cpus)
    for name, _ in commands:
        runs = samples[name]
        cpu = statistics.median(run[0] for run in runs) * 1000
        wall = statistics.median(run[1] for run in runs) * 1000
        print(f"{name} {cpu:.1f} {wall:.1f}")


if __name__ == "__main__":
    main()
