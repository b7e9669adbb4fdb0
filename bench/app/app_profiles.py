"""What profiles that follow the application in front cost, under a real
window manager (openbox) in an X server of its own, with the simulated mouse:

- the program's CPU time and wake-ups while idle (mouse connected, window
  hidden, no change of the window in front), without rules and with rules;
- the same idle figure with rules under a headless sway (wlroots), the
  program watching the compositor's toplevel list on its Wayland socket;
- the time from the root window's _NET_ACTIVE_WINDOW changing to the first
  button-table write (command 9) of the profile on the virtual bus, over
  switches alternating between two applications whose rules name different
  profiles. It includes the settle time a window must stay in front.

The change of _NET_ACTIVE_WINDOW is stamped by `xprop -root -spy` as the
program's watcher sees it; the bus stamps each report on arrival (the
simulated mouse's log-times). Both are CLOCK_MONOTONIC.

Usage: python3 bench/app/app_profiles.py BINDIR
Environment: R931_BENCH_IDLE_SECONDS (default 60), R931_BENCH_SWITCHES (default 20).
"""

import os
import re
import statistics
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                "tests", "e2e"))
from r931_session import Session, WaylandDesktop, commands, wait_until  # noqa: E402
from bench import IDLE, hide_window, idle_cpu  # noqa: E402

SWITCHES = int(os.environ.get("R931_BENCH_SWITCHES", "20"))
RULES = "[RULES]\nXmessage=2\nXFontSel=3\n"
SETTLE_MS = 300  # how long a window stays in front before its profile goes


class ActiveWindowSpy:
    """`xprop -root -spy _NET_ACTIVE_WINDOW`, each change stamped when its
    line arrives."""

    def __init__(self, session):
        self.changes = []  # (time.monotonic(), window id)
        self.lock = threading.Lock()
        self.proc = subprocess.Popen(
            ["stdbuf", "-oL", "xprop", "-root", "-spy", "_NET_ACTIVE_WINDOW"],
            env=session.env(), stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        trace = open(os.devnull, "wb")
        self.proc.trace_file = trace
        session.programs.append(self.proc)  # ended with the session
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.proc.stdout:
            at = time.monotonic()
            found = re.search(r"window id # (0x[0-9a-f]+)", line)
            if found:
                with self.lock:
                    self.changes.append((at, int(found.group(1), 16)))

    def became_active(self, wid, after):
        """When `wid` became the active window after `after`, or None."""
        with self.lock:
            return next((at for at, w in self.changes if w == wid and at >= after), None)


def start_connected(s, desktop_env):
    mouse = s.mouse or s.start_mouse()
    mouse.command("clear-log")
    proc = s.start_program(**desktop_env)
    wait_until("the stage refresh", lambda: (5, 56) in commands(mouse.config_log()))
    hide_window(s)
    time.sleep(2)
    return mouse, proc


def switch_times(s, mouse, desk, windows):
    """Brings the windows to the front in turn; the milliseconds from each
    change of the active window to the first command 9 of its profile."""
    spy = ActiveWindowSpy(s)
    wait_until("the spy listening", lambda: spy.changes)
    times = []
    for n in range(SWITCHES):
        wid = windows[(n + 1) % 2]  # windows[0] is in front to begin with
        mouse.command("clear-log")
        issued = time.monotonic()
        desk.activate(wid)
        timed = wait_until("the profile's first command 9", lambda: next(
            (at for at, r in mouse.timed_config_log() if r.command == 9), None))
        changed = wait_until("the change seen", lambda: spy.became_active(int(wid), issued))
        times.append((timed - changed) * 1000)
        # The rest of the profile, then a quiet spell before the next one.
        wait_until("the profile written",
                   lambda: commands(mouse.config_log())[-1:] == [(9, 8)])
        time.sleep(0.5)
    return times


def wayland_idle(bindir):
    """CPU and wake-ups while idle with rules, the wlroots source watching
    a headless sway with one of its windows in front."""
    s = Session(bindir)
    sway = None
    try:
        folder = os.path.join(s.home, "Documents", "R931")
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "app-profiles.ini"), "w") as f:
            f.write("[RULES]\norg.freedesktop.weston.flower=2\n")
        sway = WaylandDesktop(s)
        sway.start_client("weston-flower")
        mouse, proc = start_connected(s, dict(R931_TEST_MESSAGE_BOX_ANSWER="confirm",
                                              WAYLAND_DISPLAY=sway.socket))
        assert "through wlroots" in s.trace(proc), "the wlroots source is not watching"
        time.sleep(2)
        idle = idle_cpu(proc.pid, IDLE)
        proc.terminate()
        proc.wait(timeout=30)
        return idle
    finally:
        if sway:
            sway.close()
        s.close()


def main():
    bindir = sys.argv[1]
    wayland = wayland_idle(bindir)
    s = Session(bindir)
    try:
        desk = s.start_desktop()
        windows = [desk.start_window(["xmessage", "-geometry", "+0-0", "a game"], "Xmessage"),
                   desk.start_window(["xfontsel", "-geometry", "-0-0"], "XFontSel")]
        env = dict(R931_TEST_MESSAGE_BOX_ANSWER="confirm")

        # Without rules: nothing is watched.
        mouse, proc = start_connected(s, env)
        without = idle_cpu(proc.pid, IDLE)
        proc.terminate()
        proc.wait(timeout=30)

        folder = os.path.join(s.home, "Documents", "R931")
        with open(os.path.join(folder, "app-profiles.ini"), "w") as f:
            f.write(RULES)
        mouse, proc = start_connected(s, env)
        # The window in front stays: the watcher only waits on X events.
        desk.activate(windows[0])
        time.sleep(2)
        with_rules = idle_cpu(proc.pid, IDLE)
        times = switch_times(s, mouse, desk, windows)
        proc.terminate()
        proc.wait(timeout=30)
    finally:
        s.close()

    print("idle over %.0f s under openbox, mouse connected, window hidden: with rules "
          "%.3f %% CPU, %.1f wake-ups/s; without rules %.3f %% CPU, %.1f wake-ups/s"
          % (IDLE, with_rules[0], with_rules[1], without[0], without[1]))
    print("idle over %.0f s under headless sway (wlroots source), rules present, mouse "
          "connected, window hidden: %.3f %% CPU, %.1f wake-ups/s" % (IDLE, wayland[0], wayland[1]))
    print("_NET_ACTIVE_WINDOW set to the profile's first command 9: median %.0f ms over %d "
          "switches (min %.0f, max %.0f; %d ms of it the settle time)"
          % (statistics.median(times), len(times), min(times), max(times), SETTLE_MS))


if __name__ == "__main__":
    main()
