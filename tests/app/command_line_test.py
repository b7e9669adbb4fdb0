"""The real program answers --version and --help before anything else: with
no display, no Qt platform chosen, and while another copy holds the
single-instance lock (which would otherwise end this one silently). Its
diagnostic lines reach standard error only when asked for, while a failed
start is always said there.

Usage: command_line_test.py PROGRAM VERSION
"""

import fcntl
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import unittest

PROGRAM, VERSION = sys.argv[1], sys.argv[2]


class CommandLine(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="r931-cmdline-")
        self.addCleanup(shutil.rmtree, self.root, ignore_errors=True)
        self.runtime = os.path.join(self.root, "run")
        os.makedirs(self.runtime, mode=0o700)
        self.hold_single_instance()

    def hold_single_instance(self):
        """Stands in for a running copy: the lock taken, the socket listening."""
        path = os.path.join(self.runtime, "QUELMODRVER1")
        self.lock = open(path + ".lock", "w")
        self.addCleanup(self.lock.close)
        fcntl.flock(self.lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
        self.listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.addCleanup(self.listener.close)
        self.listener.bind(path)
        self.listener.listen(4)
        self.listener.setblocking(False)

    def run_program(self, *arguments, program=PROGRAM, **extra):
        env = {k: v for k, v in os.environ.items()
               if not k.startswith(("DISPLAY", "WAYLAND_", "QT_", "XDG_", "DBUS_", "R931_"))}
        env.update(HOME=self.root, XDG_RUNTIME_DIR=self.runtime, LANG="C.UTF-8")
        env.update(extra)
        return subprocess.run([program, *arguments], env=env, capture_output=True,
                              text=True, timeout=30)

    def assert_nothing_sent_to_the_running_copy(self):
        with self.assertRaises(BlockingIOError):
            self.listener.accept()

    def test_version(self):
        result = self.run_program("--version")
        self.assertEqual((result.returncode, result.stdout), (0, "r931 %s\n" % VERSION),
                         result.stderr)
        self.assertEqual(result.stderr, "")
        self.assert_nothing_sent_to_the_running_copy()

    def test_help(self):
        for option in ("--help", "-h"):
            with self.subTest(option=option):
                result = self.run_program(option)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertTrue(result.stdout.startswith("Usage: r931 "), result.stdout)
                self.assertIn("--version", result.stdout)
                self.assertEqual(result.stderr, "")
        self.assert_nothing_sent_to_the_running_copy()

    def test_without_an_option_it_hands_on_to_the_running_copy(self):
        # The same setting without --version: the program is the second copy,
        # tells the first and ends, printing nothing on standard output.
        result = self.run_program()
        self.assertEqual((result.returncode, result.stdout), (0, ""), result.stderr)
        connection, _ = self.listener.accept()
        with connection:
            self.assertEqual(connection.recv(64), b"KESTRANO_004\n")

    def test_diagnostic_lines_only_when_asked_for(self):
        # The second copy's one diagnostic line names the message it hands on.
        cases = [("nothing", (), {}, ""),
                 ("--verbose", ("--verbose",), {}, "软件标示：49152\n"),
                 ("R931_TRACE=1", (), {"R931_TRACE": "1"}, "软件标示：49152\n"),
                 ("R931_TRACE=0", (), {"R931_TRACE": "0"}, ""),
                 ("--verbose after --", ("--", "--verbose"), {}, "")]
        for name, arguments, extra, expected in cases:
            with self.subTest(name):
                result = self.run_program(*arguments, **extra)
                self.assertEqual((result.returncode, result.stdout, result.stderr),
                                 (0, "", expected))
                connection, _ = self.listener.accept()
                with connection:
                    self.assertEqual(connection.recv(64), b"KESTRANO_004\n")

    def test_a_failed_start_is_said_without_being_asked(self):
        # A copy of the program without its skin, as the only copy.
        folder = os.path.join(self.root, "program")
        os.makedirs(folder)
        program = shutil.copy(PROGRAM, folder)
        runtime = os.path.join(self.root, "alone")
        os.makedirs(runtime, mode=0o700)
        res = os.path.join(folder, "skin", "res.xml")
        for name, extra, traced in [("quiet", {}, False), ("traced", {"R931_TRACE": "1"}, True)]:
            with self.subTest(name):
                result = self.run_program(program=program, XDG_RUNTIME_DIR=runtime,
                                          QT_QPA_PLATFORM="offscreen", **extra)
                self.assertEqual(result.returncode, 1, result.stderr)
                lines = result.stderr.splitlines()
                failed = [line for line in lines if line.startswith("r931: cannot start: ")]
                self.assertEqual(len(failed), 1, result.stderr)
                self.assertTrue(failed[0].endswith(res), failed[0])
                self.assertEqual("软件标示：49152" in lines, traced, result.stderr)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
