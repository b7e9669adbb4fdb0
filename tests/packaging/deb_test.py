"""The Debian package, built from the finished build by scripts/package.sh:
its files, its control data, what lintian, desktop-file-validate and
appstreamcli say of it, and the unpacked program at work: started through
its link in usr/bin under Xvfb against the simulated mouse, it writes the
profile as on a first start; r931ctl (when the build has it) answers status.

Usage: deb_test.py SOURCE_DIR BUILD_DIR VERSION HAS_CTL(0|1)
"""

import gzip
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

SOURCE, BUILD, VERSION, HAS_CTL = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4] == "1"
BINDIR = os.path.join(BUILD, "bin")
os.environ["R931_E2E_BINDIR"] = BINDIR
sys.path.insert(0, os.path.join(SOURCE, "tests", "e2e"))
import e2e_test  # noqa: E402
from r931_session import Session  # noqa: E402

APPSTREAM_ID = "io.github.r931.r931"
GNOME_EXTENSION = "r931-active-window@r931"
EXPECTED_FILES = [
    "./usr/lib/r931/r931",
    "./usr/lib/r931/msdevicedefault0.config",
    "./usr/lib/r931/msdevicedefault1.config",
    "./usr/lib/r931/msdevicedefault2.config",
    "./usr/lib/r931/skin/lan_en.xml",
    "./usr/lib/r931/skin/lan_cn.xml",
    "./usr/lib/udev/rules.d/70-r931.rules",
    "./usr/share/applications/r931.desktop",
    "./etc/xdg/autostart/r931.desktop",
    "./usr/share/icons/hicolor/48x48/apps/r931.png",
    "./usr/share/icons/hicolor/128x128/apps/r931.png",
    "./usr/share/icons/hicolor/256x256/apps/r931.png",
    "./usr/share/icons/hicolor/scalable/apps/r931.svg",
    "./usr/share/metainfo/%s.metainfo.xml" % APPSTREAM_ID,
    "./usr/share/doc/r931/copyright",
    "./usr/share/doc/r931/changelog.gz",
    "./usr/share/man/man1/r931.1.gz",
    "./usr/share/gnome-shell/extensions/%s/metadata.json" % GNOME_EXTENSION,
    "./usr/share/gnome-shell/extensions/%s/extension.js" % GNOME_EXTENSION,
]
PROGRAMS = ["r931"] + (["r931ctl"] if HAS_CTL else [])


def run(*command, **kwargs):
    return subprocess.run(command, capture_output=True, text=True, **kwargs)


class Built:
    """The package and its unpacked tree, made once for all the tests."""
    work = None
    deb = None
    tree = None


def setUpModule():
    Built.work = tempfile.mkdtemp(prefix="r931-deb-")
    built = run("bash", os.path.join(SOURCE, "scripts", "package.sh"), BUILD,
                os.path.join(Built.work, "out"))
    if built.returncode != 0:
        raise AssertionError("scripts/package.sh failed:\n" + built.stdout + built.stderr)
    Built.deb = built.stdout.strip().splitlines()[-1]
    Built.tree = os.path.join(Built.work, "root")
    subprocess.run(["dpkg-deb", "-x", Built.deb, Built.tree], check=True)


def tearDownModule():
    if Built.work and not os.environ.get("R931_E2E_KEEP"):
        shutil.rmtree(Built.work, ignore_errors=True)


class Package(unittest.TestCase):
    def setUp(self):
        self.deb, self.tree, self.work = Built.deb, Built.tree, Built.work

    def path(self, name):
        return os.path.join(self.tree, name.lstrip("./"))

    def field(self, name):
        return run("dpkg-deb", "-f", self.deb, name).stdout.strip()

    def test_file_name_and_control(self):
        self.assertEqual(os.path.basename(self.deb), "r931_%s_amd64.deb" % VERSION)
        self.assertEqual(self.field("Package"), "r931")
        self.assertEqual(self.field("Version"), VERSION)
        # dpkg-shlibdeps found the Qt libraries the program links.
        self.assertIn("libqt6widgets6", self.field("Depends"))
        self.assertEqual(self.field("Recommends"), "fonts-wqy-microhei")

    def test_files(self):
        listing = run("dpkg-deb", "-c", self.deb).stdout
        names = [line.split()[5] for line in listing.splitlines()]
        for name in EXPECTED_FILES:
            self.assertIn(name, names)
        # Developer's tools and the skin's notes stay out.
        self.assertFalse([n for n in names if "skin-preview" in n or n.endswith(".md")])
        with open(self.path("usr/lib/udev/rules.d/70-r931.rules")) as f, \
                open(os.path.join(SOURCE, "packaging", "70-r931.rules")) as g:
            self.assertEqual(f.read(), g.read())
        with open(self.path("etc/xdg/autostart/r931.desktop")) as f:
            self.assertIn("\nExec=r931\n", f.read())
        # The shell extension in the form Debian 12's GNOME Shell (43) loads.
        extension = self.path("usr/share/gnome-shell/extensions/" + GNOME_EXTENSION)
        with open(os.path.join(extension, "metadata.json")) as f:
            metadata = json.load(f)
        self.assertEqual(metadata["uuid"], GNOME_EXTENSION)
        self.assertIn("43", metadata["shell-version"])
        with open(os.path.join(extension, "extension.js")) as f:
            self.assertIn("function init()", f.read())

    def test_manual_pages_are_the_trees_compressed(self):
        for program in PROGRAMS:
            with gzip.open(self.path("usr/share/man/man1/%s.1.gz" % program), "rb") as f, \
                    open(os.path.join(SOURCE, "packaging", "man", program + ".1"), "rb") as g:
                self.assertEqual(f.read(), g.read(), program)

    def test_links_in_usr_bin_are_relative(self):
        for program in PROGRAMS:
            link = self.path("usr/bin/" + program)
            self.assertEqual(os.readlink(link), "../lib/r931/" + program)
            self.assertTrue(os.access(self.path("usr/lib/r931/" + program), os.X_OK))

    def test_control_files(self):
        control = os.path.join(self.work, "control")
        subprocess.run(["dpkg-deb", "-e", self.deb, control], check=True)
        with open(os.path.join(control, "conffiles")) as f:
            self.assertEqual(f.read().split(), ["/etc/xdg/autostart/r931.desktop"])
        with open(os.path.join(control, "postinst")) as f:
            self.assertIn("udevadm control --reload-rules", f.read())
        self.assertTrue(os.access(os.path.join(control, "postinst"), os.X_OK))

    def test_lintian_reports_no_error(self):
        result = run("lintian", "--fail-on", "error", "--display-info", self.deb)
        print("\nlintian:\n" + (result.stdout or "(nothing)\n"), file=sys.stderr)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertNotIn("\nE: ", "\n" + result.stdout)
        # Each program in usr/bin has its page.
        self.assertNotIn("no-manual-page", result.stdout)

    def test_desktop_files_validate(self):
        for name in ("usr/share/applications/r931.desktop", "etc/xdg/autostart/r931.desktop"):
            result = run("desktop-file-validate", self.path(name))
            self.assertEqual((result.returncode, result.stdout), (0, ""), name)

    def test_metainfo_validates_and_names_the_mouse(self):
        metainfo = self.path("usr/share/metainfo/%s.metainfo.xml" % APPSTREAM_ID)
        result = run("appstreamcli", "validate", "--no-net", metainfo)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        with open(metainfo) as f:
            text = f.read()
        self.assertIn("<modalias>usb:v0C45p6654*</modalias>", text)
        self.assertIn('<release version="%s"' % VERSION, text)

    def test_unpacked_program_answers_version_through_its_link(self):
        result = run(self.path("usr/bin/r931"), "--version",
                     env={"PATH": os.environ["PATH"], "HOME": self.work})
        self.assertEqual((result.returncode, result.stdout), (0, "r931 %s\n" % VERSION),
                         result.stderr)


class UnpackedSession(Session):
    """The end-to-end session with the unpacked package's usr/bin as the
    program's folder: the program is started through its link and must
    find its skin and factory profiles in usr/lib/r931 by itself."""

    def _copy_program(self):
        self.program_folder = os.path.join(Built.tree, "usr", "bin")


class UnpackedFirstStart(e2e_test.E2E):
    def setUp(self):
        self.s = UnpackedSession(BINDIR)
        self.addCleanup(self.s.close)

    def test_r931ctl_answers_status(self):
        self.s.start_mouse()
        result = run(os.path.join(Built.tree, "usr", "bin", "r931ctl"), "status", "--json",
                     env=self.s.env(), timeout=60)
        self.assertEqual(result.returncode, 0, result.stderr)
        status = json.loads(result.stdout)
        self.assertIn("mouse", status.values(), result.stdout)


def suite():
    tests = unittest.TestSuite()
    tests.addTests(unittest.defaultTestLoader.loadTestsFromTestCase(Package))
    tests.addTest(UnpackedFirstStart("test_first_start"))
    if HAS_CTL:  # a build without r931ctl has no such check, rather than a skipped one
        tests.addTest(UnpackedFirstStart("test_r931ctl_answers_status"))
    return tests


if __name__ == "__main__":
    outcome = unittest.TextTestRunner(verbosity=2).run(suite())
    sys.exit(0 if outcome.wasSuccessful() else 1)
