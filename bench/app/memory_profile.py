"""Where the program's resident memory goes in the first state bench.py
measures (simulated mouse connected, profile written, window shown, SETTLE
seconds later):

- a breakdown of VmRSS by mapping, from /proc/PID/smaps of a plain run:
  the heap and anonymous memory, then each file mapped (libraries, fonts,
  data), largest first;
- the heap blocks still held at that moment, by where they were allocated,
  from a run under heaptrack (Debian's heaptrack package): the program is
  ended with SIGKILL in that state, so that every block it holds then counts
  as held at the end ("leaked" in heaptrack's words).

Usage: python3 bench/app/memory_profile.py BINDIR [OUTPUT_FOLDER]
Environment: R931_BENCH_LIMIT (default 25): how many places to list.
"""

import collections
import os
import shutil
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from bench import SETTLE, connected_state, rss_kib, stop  # noqa: E402
from r931_session import Session, wait_until  # noqa: E402

LIMIT = int(os.environ.get("R931_BENCH_LIMIT", "25"))


def smaps_breakdown(pid):
    """{mapping name: Rss KiB}, anonymous mappings under "[anon]"."""
    sizes = collections.Counter()
    name = None
    with open("/proc/%d/smaps" % pid) as f:
        for line in f:
            first = line.split(maxsplit=5)
            if len(first) >= 5 and "-" in first[0] and not first[0].endswith(":"):
                name = first[5].strip() if len(first) > 5 else "[anon]"
            elif line.startswith("Rss:"):
                sizes[name] += int(line.split()[1])
    return sizes


def child_of(parent, comm):
    """The pid of `parent`'s descendant named `comm`, or None."""
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as f:
                stat = f.read()
        except OSError:
            continue
        name = stat[stat.index("(") + 1:stat.rindex(")")]
        ppid = int(stat.rsplit(")", 1)[1].split()[1])
        if name == comm and (ppid == parent or child_of_chain(ppid, parent)):
            return int(entry)
    return None


def child_of_chain(pid, ancestor):
    while pid > 1:
        if pid == ancestor:
            return True
        try:
            with open("/proc/%d/stat" % pid) as f:
                pid = int(f.read().rsplit(")", 1)[1].split()[1])
        except OSError:
            return False
    return False


def plain_breakdown(s, mouse):
    proc, _ = connected_state(s, mouse)
    try:
        time.sleep(SETTLE)
        return rss_kib(proc.pid), smaps_breakdown(proc.pid)
    finally:
        stop(proc)


def heaptrack_held(s, mouse, output):
    """Runs the program under heaptrack to the first state, kills it there;
    heaptrack_print's report of the blocks held then."""
    data = os.path.join(output, "r931.heaptrack")
    mouse.command("clear-log")
    log = open(os.path.join(output, "heaptrack.log"), "wb")
    tracker = subprocess.Popen(["heaptrack", "-o", data, os.path.join(s.program_folder, "r931")],
                               env=s.env(R931_TRACE="1"), stdout=log, stderr=subprocess.STDOUT)
    try:
        from bench import profile_written, shown_window  # noqa: E402
        wait_until("the profile written", lambda: profile_written(mouse), limit=120)
        shown_window(s)
        time.sleep(SETTLE)
        program = child_of(tracker.pid, "r931")
        os.kill(program, signal.SIGKILL)
        tracker.wait(timeout=300)
    finally:
        if tracker.poll() is None:
            stop(tracker)
        log.close()
    found = [f for f in os.listdir(output) if f.startswith("r931.heaptrack")]
    report = subprocess.run(
        ["heaptrack_print", "-f", os.path.join(output, found[0]), "--print-leaks=1",
         "--print-peaks=0", "--print-allocators=0", "--print-temporary=0",
         "--peak-limit=%d" % LIMIT, "--sub-peak-limit=3"],
        capture_output=True, text=True).stdout
    return report


def main():
    bindir = sys.argv[1]
    output = sys.argv[2] if len(sys.argv) > 2 else os.path.join(os.getcwd(), "memory-profile")
    os.makedirs(output, exist_ok=True)
    s = Session(bindir)
    try:
        mouse = s.start_mouse()
        total, sizes = plain_breakdown(s, mouse)
        report = heaptrack_held(s, mouse, output) if shutil.which("heaptrack") else None
    finally:
        s.close()
    print("VmRSS %.1f MB; by mapping (KiB):" % (total / 1024))
    for name, kib in sizes.most_common(LIMIT):
        print("%8d  %s" % (kib, name))
    if report is None:
        print("heaptrack is not installed: no heap report")
        return
    with open(os.path.join(output, "held.txt"), "w") as f:
        f.write(report)
    print("heap blocks held in that state: %s" % os.path.join(output, "held.txt"))
    for line in report.splitlines():
        if line.startswith(("total memory leaked", "peak heap memory", "total runtime",
                            "calls to allocation")):
            print(line)


if __name__ == "__main__":
    main()
