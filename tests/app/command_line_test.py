"""The real program answers --version and --help before anything else: with
no display, no Qt platform chosen, and while another copy holds the
single-instance lock (which would otherwise end this one silently).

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

    def run_program(self, *arguments):
        env = {k: v for k, v in os.environ.items()
               if not k.startswith(("DISPLAY", "WAYLAND_", "QT_", "XDG_", "DBUS_", "R931_"))}
        env.update(HOME=self.root, XDG_RUNTIME_DIR=self.runtime, LANG="C.UTF-8")
        return subprocess.run([PROGRAM, *arguments], env=env, capture_output=True,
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


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
