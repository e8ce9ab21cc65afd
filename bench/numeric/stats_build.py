# The list of stats.py alone.
xs = [((i * 7919) % 1000003) * 0.001 for i in range(1000000)]
print(len(xs))
