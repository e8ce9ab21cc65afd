# median, mean and stdev of one million numbers with Python's statistics module.
import statistics

xs = [((i * 7919) % 1000003) * 0.001 for i in range(1000000)]
print(statistics.median(xs), statistics.mean(xs), statistics.stdev(xs))
