#!/usr/bin/env python3
"""Times whole processes side by side, interleaved, for A/B decisions.

    bench/interleaved.py ROUNDS LABEL=COMMAND [LABEL=COMMAND ...]

Each round runs every command once, in an order rotated from round to round, each
timed from its spawn to its end by vorn_spawn_time (built with the benchmarks; set
VORN_SPAWN_TIME to use another). It prints, per command, the median wall time with its
quartiles, the median CPU time, and the median of the per-round ratios of its wall time
to the first command's, with a 95% bootstrap interval of that median. The commands of
one round run within a fraction of a second of each other, so a machine whose speed
drifts moves them together and the ratios stay comparable where the medians do not.
"""

import os
import random
import shlex
import statistics
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SPAWN_TIME = os.environ.get("VORN_SPAWN_TIME", os.path.join(ROOT, "build", "bin", "vorn_spawn_time"))


def timed(command):
    """(wall ms, cpu ms) of one run of `command`."""
    done = subprocess.run([SPAWN_TIME] + command, capture_output=True, text=True)
    if done.returncode != 0:
        sys.exit(f"failed: {shlex.join(command)}: {done.stderr.strip()}")
    wall, cpu = done.stdout.split()
    return float(wall), float(cpu)


def bootstrap_median(values, draws=2000):
    rng = random.Random(1)
    medians = sorted(statistics.median(rng.choices(values, k=len(values))) for _ in range(draws))
    return medians[int(draws * 0.025)], medians[int(draws * 0.975) - 1]


def main():
    if len(sys.argv) < 3 or not sys.argv[1].isdigit() or any("=" not in a for a in sys.argv[2:]):
        sys.exit(__doc__)
    rounds = int(sys.argv[1])
    labels, commands = [], {}
    for argument in sys.argv[2:]:
        label, command = argument.split("=", 1)
        labels.append(label)
        commands[label] = shlex.split(command)
    walls = {label: [] for label in labels}
    cpus = {label: [] for label in labels}
    for label in labels:  # one run each first, not counted: files, caches
        timed(commands[label])
    for r in range(rounds):
        shift = r % len(labels)
        for label in labels[shift:] + labels[:shift]:
            wall, cpu = timed(commands[label])
            walls[label].append(wall)
            cpus[label].append(cpu)

    first = labels[0]
    print(f"{rounds} rounds; ratios are wall times over {first}'s in the same round")
    print(f"{'command':16} {'wall ms':>8} {'q1':>7} {'q3':>7} {'cpu ms':>8} {'ratio':>7}  95% interval")
    for label in labels:
        ordered = sorted(walls[label])
        ratios = [a / b for a, b in zip(walls[label], walls[first])]
        low, high = bootstrap_median(ratios)
        print(f"{label:16} {statistics.median(ordered):8.2f} {ordered[rounds // 4]:7.2f} "
              f"{ordered[(3 * rounds) // 4]:7.2f} {statistics.median(cpus[label]):8.2f} "
              f"{statistics.median(ratios):7.4f}  [{low:.3f}, {high:.3f}]")


if __name__ == "__main__":
    main()
