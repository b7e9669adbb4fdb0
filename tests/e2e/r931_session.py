"""One end-to-end session: an X server of its own, the simulated mouse on a
virtual HID bus, and copies of the real program, all in a temporary folder
that is removed afterwards.

The program is copied with its skin and factory profiles into a program
folder of the session, so that a fake updater can sit beside it. Nothing of
the user's desktop is touched: HOME, XDG_RUNTIME_DIR and the pointer backend
point into the session, and there is no session D-Bus.
"""

import os
import re
import shutil
import signal
import socket
import subprocess
import tempfile
import time

TITLE = "QTV-R931 GAMING MOUSE"
WAIT = 30.0  # generous limit for anything asynchronous; never asserted on

# Report layout: id 4, checksum (2), command, length, offset (2), status, payload.
CMD, LEN, OFF_LO, OFF_HI, PAYLOAD = 3, 4, 5, 6, 8


class Report:
    def __init__(self, path, data):
        self.path = path
        self.data = data

    @property
    def command(self):
        return self.data[CMD]

    @property
    def length(self):
        return self.data[LEN]

    @property
    def offset(self):
        return self.data[OFF_LO] | (self.data[OFF_HI] << 8)

    @property
    def payload(self):
        return self.data[PAYLOAD:PAYLOAD + self.length]

    def __repr__(self):
        return "cmd %d len %d off %d" % (self.command, self.length, self.offset)


def wait_until(what, predicate, limit=WAIT, step=0.1):
    end = time.monotonic() + limit
    while time.monotonic() < end:
        value = predicate()
        if value:
            return value
        time.sleep(step)
    raise AssertionError("timed out waiting for " + what)


class SimulatedMouse:
    def __init__(self, binary, socket_path, version=None):
        args = [binary, "--socket", socket_path]
        if version is not None:
            args += ["--version", "%04x" % version]
        self.proc = subprocess.Popen(args, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     text=True, bufsize=1)
        first = self.proc.stdout.readline()
        assert first.startswith("ok listening"), first

    def command(self, line):
        self.proc.stdin.write(line + "\n")
        self.proc.stdin.flush()
        answer = self.proc.stdout.readline().rstrip("\n")
        assert answer.startswith("ok"), "%s -> %s" % (line, answer)
        return answer

    def log(self):
        return [report for _, report in self._log("log")]

    def timed_config_log(self):
        """(arrival, report) pairs of the configuration interface, the
        arrival on the clock of time.monotonic()."""
        return [(at, r) for at, r in self._log("log-times") if r.path.endswith("-cfg")]

    def _log(self, command):
        head = self.command(command)
        count = int(head.split()[1])
        reports = []
        for _ in range(count):
            line = self.proc.stdout.readline().rstrip("\n")
            at = None
            if command == "log-times":
                stamp, _, line = line.partition(" ")
                at = float(stamp)
            path, _, hexbytes = line.partition(": ")
            reports.append((at, Report(path, bytes.fromhex(hexbytes.replace(" ", "")))))
        return reports

    def config_log(self):
        return [r for r in self.log() if r.path.endswith("-cfg")]

    def macro_memory(self):
        """The whole macro memory, as the console's macro-memory prints it."""
        head = self.command("macro-memory")
        size = int(head.split()[1])
        memory = b""
        while len(memory) < size:
            memory += bytes.fromhex(self.proc.stdout.readline().replace(" ", "").strip())
        return memory

    def stop(self):
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
            self.proc.wait(timeout=WAIT)
        self.proc.stdin.close()
        self.proc.stdout.close()


class XEvExited(Exception):
    pass


class XEv:
    """xev in a corner of the screen; its output is read from a file."""
    TITLE = "Event Tester"

    ATTEMPTS = 3

    def __init__(self, session):
        self.session = session
        # xev now and then dies at once on a freshly started server; start it
        # again then, and show what it said when its window never comes.
        for attempt in range(self.ATTEMPTS):
            self._start()
            try:
                self.wid = wait_until("xev's window", self._window_or_exit)
                return
            except XEvExited:
                continue
            except AssertionError as e:
                raise AssertionError("%s; xev said: %r" % (e, self.output()[-2000:])) from None
        raise AssertionError("xev exited %d times; last said: %r"
                             % (self.ATTEMPTS, self.output()[-2000:]))

    def _start(self):
        self.path = os.path.join(self.session.root, "xev-%d.txt" % len(self.session.programs))
        trace = open(self.path, "w+b")
        self.proc = subprocess.Popen(
            ["stdbuf", "-oL", "xev", "-geometry", "200x200+1060+10",
             "-event", "keyboard", "-event", "focus"],
            env=self.session.env(), stdout=trace, stderr=subprocess.STDOUT)
        self.proc.trace_file = trace
        self.session.programs.append(self.proc)  # ended with the session

    def _window_or_exit(self):
        wid = self.session.visible_window(self.TITLE)
        if not wid and self.proc.poll() is not None:
            raise XEvExited()
        return wid

    def output(self):
        with open(self.path, "rb") as f:
            return f.read().decode("utf-8", "replace")

    def focus(self):
        self.session.xdotool("windowfocus", "--sync", self.wid)

    def key_presses(self, since=0):
        """The keysym names of the key presses xev reported after `since`."""
        return re.findall(r"KeyPress event.*\n.*\n.*keysym 0x[0-9a-f]+, ([^)]*)\)",
                          self.output()[since:])

    def wait_for_grab(self, since):
        """Waits until another client holds the keyboard: xev, given the
        focus again and again, reports a focus change made by a grab (the
        grab taken while it had the focus, or the focus given while the
        grab was held)."""
        def grabbed():
            if re.search(r"mode Notify(Grab|WhileGrabbed)", self.output()[since:]):
                return True
            self.focus()
            return False
        wait_until("the keyboard grabbed", grabbed)


class Desktop:
    """A real window manager (openbox) in the session's X server, as on a
    desktop: it sets the root window's _NET_ACTIVE_WINDOW (type WINDOW) when
    a window is brought to the front, and gives the front to another window
    when one hides. Clients started here are ended with the session."""

    def __init__(self, session):
        self.session = session
        self._start(["openbox"], "openbox.txt")
        wait_until("the window manager", lambda: "window id" in self.root_property(
            "_NET_SUPPORTING_WM_CHECK"))

    def _start(self, args, log_name):
        trace = open(os.path.join(self.session.root, log_name), "w+b")
        proc = subprocess.Popen(args, env=self.session.env(), stdout=subprocess.DEVNULL,
                                stderr=trace)
        proc.trace_file = trace
        self.session.programs.append(proc)
        return proc

    def root_property(self, name):
        return subprocess.run(["xprop", "-root", name], env=self.session.env(),
                              capture_output=True, text=True).stdout

    def start_window(self, args, wm_class):
        """Starts a client and waits for its window; the window's id. Its
        WM_CLASS class must be `wm_class`, as xprop reads it."""
        self._start(args, "client-%d.txt" % len(self.session.programs))

        def shown():
            out = subprocess.run(["xdotool", "search", "--onlyvisible", "--class",
                                  "^%s$" % re.escape(wm_class)], env=self.session.env(),
                                 capture_output=True, text=True).stdout.split()
            return out[0] if out else None
        wid = wait_until("a window of class " + wm_class, shown)
        names = subprocess.run(["xprop", "-id", wid, "WM_CLASS"], env=self.session.env(),
                               capture_output=True, text=True).stdout
        assert re.search(r'WM_CLASS\(STRING\) = "[^"]*", "%s"$' % re.escape(wm_class),
                         names.strip()), names
        return wid

    def active_window(self):
        """The id in _NET_ACTIVE_WINDOW, as an int (0 for none)."""
        found = re.search(r"window id # (0x[0-9a-f]+)", self.root_property("_NET_ACTIVE_WINDOW"))
        return int(found.group(1), 16) if found else 0

    def activate(self, *wids, pause=0.1):
        """Brings the windows to the front one after another as a person
        would, through the window manager, `pause` seconds apart (one
        xdotool run, so that the pauses are not stretched by starting it)."""
        args = []
        for i, wid in enumerate(wids):
            if i:
                args += ["sleep", str(pause)]
            args += ["windowactivate", "--sync", str(wid)]
        self.session.xdotool(*args)


class WaylandDesktop:
    """A headless wlroots compositor (sway) of the session's own, with
    Weston's demo clients on it. sway refuses to run as root: as root it runs
    as the unprivileged user "r931-wayland" (made on first use), with its own
    runtime folder, and so do its clients. The program stays on the
    session's X server and watches the compositor through `socket`."""

    USER = "r931-wayland"

    def __init__(self, session):
        self.session = session
        self.runtime = tempfile.mkdtemp(prefix="r931-sway-")
        self.ids = self._user()
        if self.ids:
            os.chown(self.runtime, *self.ids)
        os.chmod(self.runtime, 0o700)
        config = os.path.join(self.runtime, "config")
        with open(config, "w") as f:
            f.write("# headless, for the tests\n")
        self._start(["WLR_BACKENDS=headless", "WLR_LIBINPUT_NO_DEVICES=1", "WLR_RENDERER=pixman",
                     "sway", "-c", config], "sway.txt")

        def listening():
            for name in os.listdir(self.runtime):
                if name.startswith("wayland-") and not name.endswith(".lock"):
                    return os.path.join(self.runtime, name)
            return None
        self.socket = wait_until("sway's socket", listening)

    def _user(self):
        """(uid, gid) to run as, or None to run as ourselves."""
        if os.getuid() != 0:
            return None
        import pwd
        try:
            entry = pwd.getpwnam(self.USER)
        except KeyError:
            subprocess.run(["useradd", "--system", "--no-create-home", "--shell",
                            "/usr/sbin/nologin", self.USER], check=True)
            entry = pwd.getpwnam(self.USER)
        return entry.pw_uid, entry.pw_gid

    def _command(self, args):
        prefix = []
        if self.ids:
            prefix = ["setpriv", "--reuid=%d" % self.ids[0], "--regid=%d" % self.ids[1],
                      "--clear-groups"]
        return prefix + ["env", "-i", "PATH=/usr/bin:/bin", "HOME=" + self.runtime,
                         "XDG_RUNTIME_DIR=" + self.runtime] + args

    def _start(self, args, log_name):
        trace = open(os.path.join(self.session.root, log_name), "w+b")
        proc = subprocess.Popen(self._command(args), stdout=subprocess.DEVNULL, stderr=trace)
        proc.trace_file = trace
        self.session.programs.append(proc)
        return proc

    def start_client(self, program):
        """A Weston demo client; a new window takes the focus."""
        return self._start(["WAYLAND_DISPLAY=" + os.path.basename(self.socket), program],
                           "client-%d.txt" % len(self.session.programs))

    def swaymsg(self, command):
        ipc = [n for n in os.listdir(self.runtime) if n.startswith("sway-ipc.")]
        subprocess.run(self._command(["SWAYSOCK=" + os.path.join(self.runtime, ipc[0]),
                                      "swaymsg", command]),
                       check=True, stdout=subprocess.DEVNULL)

    def close(self):
        shutil.rmtree(self.runtime, ignore_errors=True)

    def _own(self, top):
        if not self.ids:
            return
        for folder, dirs, files in os.walk(top):
            for name in [folder] + [os.path.join(folder, n) for n in dirs + files]:
                os.chown(name, *self.ids)
        os.chmod(top, 0o700)

    def _bus(self, kind):
        socket_path = os.path.join(self.runtime, kind + "-bus")
        config = os.path.join(self.runtime, kind + "-bus.conf")
        with open(config, "w") as f:
            f.write(_BUS_CONFIG % (kind, socket_path))
        self._own(self.runtime)
        self._start(["dbus-daemon", "--config-file=" + config, "--nofork"], kind + "-bus.txt")
        wait_until("the %s bus" % kind, lambda: os.path.exists(socket_path))
        return "unix:path=" + socket_path

    def run_as(self):
        """The command prefix that runs a program as the compositor's user
        with the environment it is given."""
        if not self.ids:
            return []
        return ["setpriv", "--reuid=%d" % self.ids[0], "--regid=%d" % self.ids[1],
                "--clear-groups"]


_BUS_CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig><type>%s</type><listen>unix:path=%s</listen><auth>EXTERNAL</auth>
<policy context="default"><allow user="*"/><allow send_destination="*" eavesdrop="true"/>
<allow eavesdrop="true"/><allow own="*"/></policy>
</busconfig>
"""


class GnomeDesktop(WaylandDesktop):
    """A headless GNOME Shell of the session's own, with r931's shell
    extension (the built one in `extension`) installed and enabled for its
    user before it starts. Its session bus (`bus`) admits the tests' user
    too; a private system bus carries python3-dbusmock's logind, which the
    shell asks for. Returns once the extension is on the bus."""

    def __init__(self, session, extension):
        self.session = session
        self.runtime = tempfile.mkdtemp(prefix="r931-gnome-")
        self.ids = self._user()
        self.bus = self._bus("session")
        system = self._bus("system")
        self._start(["DBUS_SYSTEM_BUS_ADDRESS=" + system, "python3", "-m", "dbusmock", "--system",
                     "--template", "logind"], "logind.txt")
        wait_until("logind on the system bus", lambda: subprocess.run(
            self._command(["DBUS_SYSTEM_BUS_ADDRESS=" + system, "gdbus", "call", "--system",
                           "--dest", "org.freedesktop.login1", "--object-path",
                           "/org/freedesktop/login1", "--method",
                           "org.freedesktop.DBus.Peer.Ping"]),
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0)
        uuid = os.path.basename(extension)
        shutil.copytree(extension, os.path.join(self.runtime, ".local", "share", "gnome-shell",
                                                "extensions", uuid))
        keyfile = os.path.join(self.runtime, ".config", "glib-2.0", "settings", "keyfile")
        os.makedirs(os.path.dirname(keyfile))
        with open(keyfile, "w") as f:
            f.write("[org/gnome/shell]\nenabled-extensions=['%s']\n" % uuid)
        self._own(self.runtime)
        self._start(["DBUS_SESSION_BUS_ADDRESS=" + self.bus,
                     "DBUS_SYSTEM_BUS_ADDRESS=" + system, "GSETTINGS_BACKEND=keyfile",
                     "gnome-shell", "--headless", "--wayland", "--no-x11", "--virtual-monitor",
                     "1024x768", "--wayland-display", "wayland-r931"], "gnome-shell.txt")
        self.socket = os.path.join(self.runtime, "wayland-r931")
        wait_until("r931's extension on the shell's bus", lambda: "interface org.r931.ActiveWindowWatch" in (
            subprocess.run(["gdbus", "introspect", "--address", self.bus, "--dest",
                            "org.gnome.Shell", "--object-path", "/org/r931/ActiveWindowWatch"],
                           capture_output=True, text=True).stdout), limit=60)
        # The shell starts in the overview, where a new window does not take
        # the focus: leave it, as a user would, once it is shown.
        wait_until("the overview at start", lambda: self._overview() == "true")
        self._overview("false")
        wait_until("the overview left", lambda: self._overview() == "false")

    def _overview(self, value=None):
        """org.gnome.Shell's OverviewActive: sets it to `value`, or reads it."""
        call = ["gdbus", "call", "--address", self.bus, "--dest", "org.gnome.Shell",
                "--object-path", "/org/gnome/Shell", "--method"]
        if value is not None:
            call += ["org.freedesktop.DBus.Properties.Set", "org.gnome.Shell", "OverviewActive",
                     "<%s>" % value]
        else:
            call += ["org.freedesktop.DBus.Properties.Get", "org.gnome.Shell", "OverviewActive"]
        out = subprocess.run(call, capture_output=True, text=True).stdout
        return "true" if "true" in out else "false" if "false" in out else None

    def start_client(self, program):
        """A Weston demo client; a new window takes the focus."""
        return self._start(["WAYLAND_DISPLAY=wayland-r931", "DBUS_SESSION_BUS_ADDRESS=" + self.bus,
                            program], "client-%d.txt" % len(self.session.programs))


class KwinDesktop(WaylandDesktop):
    """KWin, headless (`kwin_wayland --virtual`), on a session bus of its
    own (`bus`) that admits the tests' user too. Its binary carries file
    capabilities, which a container may refuse to execute: a copy has none.
    KWin reads the program's script from the program's runtime folder, so
    the program runs as the compositor's user (Session.give_to)."""

    def __init__(self, session):
        self.session = session
        self.runtime = tempfile.mkdtemp(prefix="r931-kwin-")
        self.ids = self._user()
        self.bus = self._bus("session")
        kwin = os.path.join(self.runtime, "kwin_wayland")
        shutil.copyfile("/usr/bin/kwin_wayland", kwin)
        os.chmod(kwin, 0o755)
        self._own(self.runtime)
        self._start(["DBUS_SESSION_BUS_ADDRESS=" + self.bus, kwin, "--virtual", "--socket",
                     "wayland-r931", "--width", "1024", "--height", "768"], "kwin.txt")
        self.socket = os.path.join(self.runtime, "wayland-r931")
        wait_until("KWin's scripting on its bus", lambda: subprocess.run(
            ["gdbus", "introspect", "--address", self.bus, "--dest", "org.kde.KWin",
             "--object-path", "/Scripting"], capture_output=True, text=True).returncode == 0,
            limit=60)

    def start_client(self, program):
        """A Weston demo client; a new window takes the focus."""
        return self._start(["WAYLAND_DISPLAY=wayland-r931", "DBUS_SESSION_BUS_ADDRESS=" + self.bus,
                            program], "client-%d.txt" % len(self.session.programs))


class Session:
    def __init__(self, bindir):
        self.bindir = bindir
        self.root = tempfile.mkdtemp(prefix="r931-e2e-")
        self.home = os.path.join(self.root, "home")
        self.runtime = os.path.join(self.root, "run")
        self.program_folder = os.path.join(self.root, "program")
        os.makedirs(self.home)
        os.makedirs(self.runtime, mode=0o700)
        self._copy_program()
        self.bus = os.path.join(self.runtime, "hid.sock")
        self.pointer_log = os.path.join(self.root, "pointer.log")
        self.xvfb = None
        self.display = None
        self.mouse = None
        self.programs = []
        self.owner = None  # the desktop whose user runs the program
        self._start_x()

    def _copy_program(self):
        os.makedirs(self.program_folder)
        shutil.copy2(os.path.join(self.bindir, "r931"), self.program_folder)
        shutil.copy2(os.path.join(self.bindir, "r931ctl"), self.program_folder)
        shutil.copytree(os.path.join(self.bindir, "skin"),
                        os.path.join(self.program_folder, "skin"))
        for name in os.listdir(self.bindir):
            if name.startswith("msdevicedefault") and name.endswith(".config"):
                shutil.copy2(os.path.join(self.bindir, name), self.program_folder)
        # A stand-in updater that notes how it was started.
        updater = os.path.join(self.program_folder, "Update_ms")
        with open(updater, "w") as f:
            f.write('#!/bin/sh\necho "$PWD|$*" > "%s"\n'
                    % os.path.join(self.root, "updater-started"))
        os.chmod(updater, 0o755)

    def _start_x(self):
        read_end, write_end = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24",
             "-nolisten", "tcp"], pass_fds=[write_end], stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL)
        os.close(write_end)
        number = b""
        while not number.endswith(b"\n"):
            chunk = os.read(read_end, 16)
            if not chunk:
                break
            number += chunk
        os.close(read_end)
        assert number.strip(), "Xvfb did not report its display"
        self.display = ":" + number.decode().strip()

    def env(self, **extra):
        env = {k: v for k, v in os.environ.items()
               if not k.startswith(("XDG_", "DBUS_", "WAYLAND_", "QT_", "R931_"))}
        env.update(HOME=self.home, XDG_RUNTIME_DIR=self.runtime, DISPLAY=self.display,
                   QT_QPA_PLATFORM="xcb", R931_VIRTUAL_HID=self.bus,
                   R931_POINTER_BACKEND="record:" + self.pointer_log,
                   DBUS_SESSION_BUS_ADDRESS="disabled:")
        env.update(extra)
        return env

    def start_mouse(self, version=None):
        self.mouse = SimulatedMouse(os.path.join(self.bindir, "r931-virtual-mouse"), self.bus,
                                    version)
        return self.mouse

    def start_program(self, **extra):
        # The tests read the program's diagnostic lines, which it writes
        # only when asked.
        extra = {"R931_TRACE": "1", **extra}
        trace = open(os.path.join(self.root, "trace-%d.txt" % len(self.programs)), "w+b")
        prefix = []
        if self.owner is not None and self.owner.ids:
            # Everything of the session (the mouse's socket included) is
            # the compositor's user's, as its own desktop's files would be.
            self.owner._own(self.root)
            prefix = self.owner.run_as()
        proc = subprocess.Popen(prefix + [os.path.join(self.program_folder, "r931")],
                                env=self.env(**extra), stdout=subprocess.DEVNULL,
                                stderr=trace)
        proc.trace_file = trace
        self.programs.append(proc)
        return proc

    def give_to(self, desktop):
        """The program runs as `desktop`'s user from now on."""
        self.owner = desktop

    @staticmethod
    def trace(proc):
        proc.trace_file.flush()
        with open(proc.trace_file.name, "rb") as f:
            return f.read().decode("utf-8", "replace")

    # What the X server shows.
    def window_ids(self):
        out = subprocess.run(["xwininfo", "-root", "-tree"], env=self.env(),
                             capture_output=True, text=True).stdout
        return [line.split()[0] for line in out.splitlines() if '"%s"' % TITLE in line]

    def window_id_viewable(self, wid):
        out = subprocess.run(["xwininfo", "-id", wid], env=self.env(),
                             capture_output=True, text=True).stdout
        return "IsViewable" in out

    def window_viewable(self):
        return any(self.window_id_viewable(wid) for wid in self.window_ids())

    def xdotool(self, *args):
        """Runs xdotool against the session's X server; its standard output."""
        return subprocess.run(["xdotool"] + [str(a) for a in args], env=self.env(),
                              check=True, capture_output=True, text=True).stdout

    def visible_window(self, title):
        """The id of the viewable window titled exactly `title`, or None."""
        out = subprocess.run(["xdotool", "search", "--onlyvisible", "--name",
                              "^%s$" % re.escape(title)],
                             env=self.env(), capture_output=True, text=True).stdout.split()
        return out[0] if out else None

    def start_desktop(self):
        """openbox in the session's X server (see Desktop)."""
        return Desktop(self)

    def start_xev(self):
        """Another client's window, away from the program's, reporting its
        keys and focus changes."""
        return XEv(self)

    def ctl(self, *args):
        """Runs the session's r931ctl to its end; its CompletedProcess."""
        return subprocess.run([os.path.join(self.program_folder, "r931ctl")] + list(args),
                              env=self.env(), capture_output=True, text=True, timeout=WAIT)

    @property
    def device_lock(self):
        return os.path.join(self.runtime, "QUELMODRVER1.device.lock")

    def send_line(self, line):
        with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as s:
            s.connect(os.path.join(self.runtime, "QUELMODRVER1"))
            s.sendall((line + "\n").encode())

    # Files.
    @property
    def profile_folder(self):
        return os.path.join(self.home, "Documents", "R931", "ms")

    def profile_bytes(self, index):
        with open(os.path.join(self.profile_folder, "profile%d.config" % index), "rb") as f:
            return f.read()

    def close(self):
        for proc in self.programs:
            if proc.poll() is None:
                proc.kill()
                proc.wait()
            proc.trace_file.close()
        if self.mouse:
            self.mouse.stop()
        if self.xvfb and self.xvfb.poll() is None:
            self.xvfb.terminate()
            self.xvfb.wait()
        if not os.environ.get("R931_E2E_KEEP"):
            shutil.rmtree(self.root, ignore_errors=True)


def commands(reports):
    """(command, length) pairs, with the ten-piece image writes and reads kept."""
    return [(r.command, r.length) for r in reports]


CONNECTION_TAIL = [(6, 36)] + [(9, 56)] * 9 + [(9, 8), (5, 1), (5, 56)]
