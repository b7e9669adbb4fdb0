"""Measures the program against a bare Qt Widgets program, each under an X
server of its own (see README.md beside this file for how each figure is
taken):

- start-up: from exec to the main window's first frame painted, page and
  all (the "FirstPaint" trace line, R931_TRACE=1), and the bare program's
  from exec to its own first frame; the median of R931_BENCH_RUNS starts;
- resident memory (VmRSS) with the simulated mouse connected, SETTLE
  seconds after the profile was written with the window shown, and again
  after each tab of the window was shown once; the bare program's SETTLE
  seconds after its first frame;
- the time from the simulated mouse appearing to the profile written;
- the CPU time while idle (mouse connected, window hidden; and without a
  mouse).

Usage: python3 bench/app/bench.py BINDIR BARE_QT_BINARY UI_FILE
Environment: R931_BENCH_IDLE_SECONDS (default 60), R931_BENCH_RUNS (default 7).
"""

import os
import statistics
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                "tests", "e2e"))
from r931_session import Session, commands, wait_until  # noqa: E402

R931_PAINTED = "FirstPaint"  # traced once the main window's first frame is painted
BARE_PAINTED = "bare-qt-bench painted"
START_LIMIT = 120.0
SETTLE = 5.0  # seconds between reaching a state and reading its memory

# The sidebar's tab options in window coordinates (the skin's main layout):
# BUTTONS, DPI · LIGHT, MACROS, POINTER.
TABS = [(85, 83), (85, 133), (85, 183), (85, 233)]

TICKS = os.sysconf("SC_CLK_TCK")
IDLE = float(os.environ.get("R931_BENCH_IDLE_SECONDS", "60"))
RUNS = int(os.environ.get("R931_BENCH_RUNS", "7"))


class Announced:
    """Reads a child's standard error and notes when the line that says its
    window is painted first arrives: the program's own event, not a poll of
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


def start_announced(args, marker, env):
    """Starts a program; (process, seconds from exec to `marker`)."""
    start = time.monotonic()
    proc = subprocess.Popen(args, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    try:
        # A fresh machine builds its font caches on the first start: generous.
        return proc, Announced(proc, marker).wait(START_LIMIT) - start
    except BaseException:
        stop(proc)
        raise


def stop(proc):
    proc.terminate()
    proc.wait(timeout=30)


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


def shown_window(s):
    wait_until("the window shown", s.window_viewable)
    return [w for w in s.window_ids() if s.window_id_viewable(w)][0]


def click(s, window, x, y):
    """A click at window coordinates, as a person makes it."""
    s.xdotool("mousemove", "--sync", "--window", window, x, y, "click", "1")


def hide_window(s):
    """Hides the shown window as a person does: its Cancel button (window
    coordinates in the skin's main layout), which leaves it in the tray."""
    window = shown_window(s)
    click(s, window, 608, 538)
    wait_until("the window hidden", lambda: not s.window_viewable())


def profile_written(mouse):
    return commands(mouse.config_log()).count((9, 8)) >= 1


def show_each_tab(s, window):
    """Shows every tab once, ending on the first, as a person clicks them;
    each gets a second to build and paint its page."""
    for x, y in TABS[1:] + TABS[:1]:
        click(s, window, x, y)
        time.sleep(1)
    # The pointer off the window, so that nothing stays hot.
    s.xdotool("mousemove", "--sync", 1200, 1000)


def connected_state(s, mouse, **env):
    """Starts the program with the mouse connected; its process once the
    profile is written and the window shown."""
    mouse.command("clear-log")
    proc = s.start_program(**env)
    wait_until("the profile written", lambda: profile_written(mouse))
    wait_until("the stage refresh", lambda: (5, 56) in commands(mouse.config_log()))
    return proc, shown_window(s)


def memory_in_use(s, mouse):
    """(KiB in the first state, KiB after each tab was shown once)."""
    proc, window = connected_state(s, mouse)
    try:
        time.sleep(SETTLE)
        first = rss_kib(proc.pid)
        show_each_tab(s, window)
        time.sleep(SETTLE)
        return first, rss_kib(proc.pid)
    finally:
        stop(proc)


def bare_memory(bare, ui, env):
    proc, _ = start_announced([bare, ui], BARE_PAINTED, env)
    try:
        time.sleep(SETTLE)
        return rss_kib(proc.pid)
    finally:
        stop(proc)


def start_up(s, bare, ui):
    """Medians of the seconds from exec to the first frame painted: (r931, bare)."""
    program = os.path.join(s.program_folder, "r931")
    r931, plain = [], []

    def once(args, marker, env):
        proc, elapsed = start_announced(args, marker, env)
        stop(proc)
        return elapsed

    # One start of each first, not counted: caches warm up alike.
    once([program], R931_PAINTED, s.env(R931_TRACE="1"))
    once([bare, ui], BARE_PAINTED, s.env())
    for _ in range(RUNS):
        r931.append(once([program], R931_PAINTED, s.env(R931_TRACE="1")))
        plain.append(once([bare, ui], BARE_PAINTED, s.env()))
    return statistics.median(r931), statistics.median(plain), r931, plain


def main():
    bindir, bare, ui = sys.argv[1:4]
    s = Session(bindir)
    try:
        mouse = s.start_mouse()
        r931_start, bare_start, r931_runs, bare_runs = start_up(s, bare, ui)
        first, tabs = [], []
        for _ in range(3):
            f, t = memory_in_use(s, mouse)
            first.append(f)
            tabs.append(t)
        bare_rss = statistics.median([bare_memory(bare, ui, s.env()) for _ in range(3)])
        mouse.stop()
        s.mouse = None

        # Without a mouse: idle, window hidden.
        proc = s.start_program()
        time.sleep(3)
        idle_without = idle_cpu(proc.pid, IDLE)
        # The mouse appears: time until the profile's button table is written.
        mouse = s.start_mouse()
        appeared = time.monotonic()
        wait_until("the profile written", lambda: profile_written(mouse), step=0.01)
        to_profile = time.monotonic() - appeared
        wait_until("the stage refresh", lambda: (5, 56) in commands(mouse.config_log()))
        hide_window(s)
        time.sleep(2)
        idle_with = idle_cpu(proc.pid, IDLE)
        stop(proc)
    finally:
        s.close()

    med = statistics.median
    print("start-up to the first frame painted (median of %d): r931 %.0f ms, bare Qt %.0f ms "
          "(x%.2f)" % (RUNS, r931_start * 1000, bare_start * 1000, r931_start / bare_start))
    print("  runs r931: %s ms; bare Qt: %s ms"
          % (" ".join("%.0f" % (t * 1000) for t in r931_runs),
             " ".join("%.0f" % (t * 1000) for t in bare_runs)))
    print("resident memory, mouse connected, %.0f s after the profile was written, window "
          "shown: r931 %.1f MB (runs %s KiB); bare Qt %.1f MB (x%.2f)"
          % (SETTLE, med(first) / 1024, " ".join(map(str, first)), bare_rss / 1024,
             med(first) / bare_rss))
    print("resident memory after each tab was shown once: r931 %.1f MB (runs %s KiB)"
          % (med(tabs) / 1024, " ".join(map(str, tabs))))
    print("mouse appearing to profile written: %.0f ms" % (to_profile * 1000))
    print("idle over %.0f s, window hidden: with the mouse %.3f %% CPU, %.1f wake-ups/s; "
          "without %.3f %% CPU, %.1f wake-ups/s"
          % (IDLE, idle_with[0], idle_with[1], idle_without[0], idle_without[1]))


if __name__ == "__main__":
    main()
