#!/usr/bin/env python3
"""Where a build's time went, from its .ninja_log.

    scripts/build-times.py BUILD_DIR [-n N]

Sums the seconds of every step of the last build per target: compiling
(objects, precompiled headers, moc), linking (executables, libraries) and
the rest (custom commands, copies). Prints the totals, then the N targets
that took longest. The seconds are each step's own wall time, so with
several jobs at once they add up to more than the build's wall time.
"""
import argparse
import os
import re
import sys


def last_build(log_path):
    """(start_ms, end_ms, output) of each step, the latest run of each."""
    steps = {}
    with open(log_path, encoding="utf-8") as log:
        header = log.readline()
        if not header.startswith("# ninja log"):
            sys.exit(f"{log_path}: not a ninja log")
        for line in log:
            fields = line.rstrip("\n").split("\t")
            if len(fields) < 5:
                continue
            start, end, output = int(fields[0]), int(fields[1]), fields[3]
            # A later run of the same output replaces the earlier one.
            steps[output] = (start, end, output)
    # Meant for a fresh build folder: after an incremental build the steps
    # that did not run again keep their times from the earlier runs.
    return list(steps.values())


OBJECT = re.compile(r"CMakeFiles/([^/]+)\.dir/")
AUTOGEN = re.compile(r"([^/]+)_autogen")


def classify(output):
    """(target, kind) of one step's output."""
    match = OBJECT.search(output)
    if match:
        return match.group(1), "compile"
    match = AUTOGEN.search(output)
    if match:
        return match.group(1), "compile"
    name = os.path.basename(output)
    if output.startswith(("bin/", "lib/")) or name.endswith((".a", ".so")):
        target = re.sub(r"^lib|\.(a|so)$", "", name)
        return target, "link"
    return name, "other"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("build_dir")
    parser.add_argument("-n", type=int, default=25, help="targets to list")
    args = parser.parse_args()
    steps = last_build(os.path.join(args.build_dir, ".ninja_log"))
    per_target = {}
    totals = {"compile": 0, "link": 0, "other": 0}
    for start, end, output in steps:
        target, kind = classify(output)
        seconds = (end - start) / 1000
        totals[kind] += seconds
        entry = per_target.setdefault(target, {"compile": 0, "link": 0, "other": 0})
        entry[kind] += seconds
    wall = (max(e for _, e, _ in steps) - min(s for s, _, _ in steps)) / 1000 if steps else 0
    print(f"steps {len(steps)}  wall {wall:.0f} s  compile {totals['compile']:.0f} s"
          f"  link {totals['link']:.0f} s  other {totals['other']:.0f} s")
    print(f"{'target':40} {'compile':>8} {'link':>8} {'other':>8}")
    ranked = sorted(per_target.items(), key=lambda kv: -sum(kv[1].values()))
    for target, entry in ranked[: args.n]:
        print(f"{target:40} {entry['compile']:8.1f} {entry['link']:8.1f} {entry['other']:8.1f}")


if __name__ == "__main__":
    main()
