"""Measures the program against a bare Qt Widgets program, each under an X
server of its own: start-up time to the window built, resident memory,
the time from the simulated mouse appearing to the profile written, and the
CPU time while idle (mouse connected, window hidden; and without a mouse).

Usage: python3 bench/app/bench.py BINDIR BARE_QT_BINARY UI_FILE
Environment: R931_BENCH_IDLE_SECONDS (default 60), R931_BENCH_RUNS (default 5).
"""

import os
import statistics
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                "tests", "e2e"))
from r931_session import TITLE, Session, commands, wait_until  # noqa: E402

R931_BUILT = "InitWindow"  # traced once the main window's layout is up, with R931_TRACE=1
BARE_BUILT = "bare-qt-bench shown"
START_LIMIT = 120.0

TICKS = os.sysconf("SC_CLK_TCK")
IDLE = float(os.environ.get("R931_BENCH_IDLE_SECONDS", "60"))
RUNS = int(os.environ.get("R931_BENCH_RUNS", "5"))


class Announced:
    """Reads a child's standard error and notes when the line that says its
    window is built first arrives: the program's own event, not a poll of
    the X server that would load the machine while it starts."""

    def __init__(self, proc, marker):
        self.proc, self.marker = proc, marker
        self.at = None
        self.lines = []
        self.seen = threading.Event()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for raw in self.proc.stderr:
            line = raw.decode("utf-8", "replace").rstrip("\n")
            self.lines.append(line)
            if self.at is None and self.marker in line:
                self.at = time.monotonic()
                self.seen.set()
        self.seen.set()  # ended without it: wait() reports that

    def wait(self, limit):
        if not self.seen.wait(limit) or self.at is None:
            raise RuntimeError("%s did not say %r within %.0f s (exit %s); its stderr:\n%s"
                               % (self.proc.args[0], self.marker, limit, self.proc.poll(),
                                  "\n".join(self.lines[-20:])))
        return self.at


def time_to_window(args, marker, env):
    start = time.monotonic()
    proc = subprocess.Popen(args, env=env, stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE)
    try:
        # A fresh machine builds its font caches on the first start: generous.
        elapsed = Announced(proc, marker).wait(START_LIMIT) - start
        time.sleep(2)
        rss = rss_kib(proc.pid)
    finally:
        proc.terminate()
        proc.wait(timeout=30)
    return elapsed, rss


def rss_kib(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS


def context_switches(pid):
    """Switches so far of each of the program's threads: each wake-up is one."""
    counts = {}
    for task in os.listdir("/proc/%d/task" % pid):
        try:
            with open("/proc/%d/task/%s/status" % (pid, task)) as f:
                counts[task] = sum(int(line.split()[1]) for line in f
                                   if line.startswith(("voluntary_ctxt_switches",
                                                       "nonvoluntary_ctxt_switches")))
        except FileNotFoundError:
            pass  # a thread that ended meanwhile
    return counts


def idle_cpu(pid, seconds):
    """CPU in % of one core and wake-ups per second over the window (of the
    threads that lived through it)."""
    before, switches = cpu_seconds(pid), context_switches(pid)
    time.sleep(seconds)
    after = context_switches(pid)
    woken = sum(after[t] - switches[t] for t in after if t in switches)
    return (cpu_seconds(pid) - before) / seconds * 100.0, woken / seconds


def hide_window(s):
    """Hides the shown window as a person does: its Cancel button (window
    coordinates in the skin's main layout), which leaves it in the tray."""
    wait_until("the window shown", s.window_viewable)
    window = [w for w in s.window_ids() if s.window_id_viewable(w)][0]
    subprocess.run(["xdotool", "mousemove", "--sync", "--window", window, "608", "538",
                    "click", "1"], env=s.env(), capture_output=True)
    wait_until("the window hidden", lambda: not s.window_viewable())


def main():
    bindir, bare, ui = sys.argv[1:4]
    s = Session(bindir)
    try:
        program = os.path.join(s.program_folder, "r931")
        r931_start, r931_rss, bare_start, bare_rss = [], [], [], []
        # One start of each first, not counted: caches warm up alike.
        time_to_window([program], R931_BUILT, s.env(R931_TRACE="1"))
        time_to_window([bare, ui], BARE_BUILT, s.env())
        for _ in range(RUNS):
            t, m = time_to_window([program], R931_BUILT, s.env(R931_TRACE="1"))
            r931_start.append(t)
            r931_rss.append(m)
            t, m = time_to_window([bare, ui], BARE_BUILT, s.env())
            bare_start.append(t)
            bare_rss.append(m)

        # Without a mouse: idle, window hidden.
        proc = s.start_program()
        time.sleep(3)
        idle_without = idle_cpu(proc.pid, IDLE)
        # The mouse appears: time until the profile's button table is written.
        mouse = s.start_mouse()
        appeared = time.monotonic()
        wait_until("the profile written",
                   lambda: commands(mouse.config_log()).count((9, 8)) >= 1, step=0.01)
        to_profile = time.monotonic() - appeared
        wait_until("the stage refresh", lambda: (5, 56) in commands(mouse.config_log()))
        hide_window(s)
        time.sleep(2)
        idle_with = idle_cpu(proc.pid, IDLE)
        proc.terminate()
        proc.wait(timeout=30)
    finally:
        s.close()

    med = statistics.median
    print("start-up to window built: r931 %.0f ms, bare Qt %.0f ms (x%.2f)"
          % (med(r931_start) * 1000, med(bare_start) * 1000, med(r931_start) / med(bare_start)))
    print("resident memory: r931 %d KiB, bare Qt %d KiB (x%.2f)"
          % (med(r931_rss), med(bare_rss), med(r931_rss) / med(bare_rss)))
    print("mouse appearing to profile written: %.0f ms" % (to_profile * 1000))
    print("idle over %.0f s, window hidden: with the mouse %.3f %% CPU, %.1f wake-ups/s; "
          "without %.3f %% CPU, %.1f wake-ups/s"
          % (IDLE, idle_with[0], idle_with[1], idle_without[0], idle_without[1]))


if __name__ == "__main__":
    main()
