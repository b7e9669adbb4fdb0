"""Each program's manual page names every command and option its --help
lists: the help is run, its commands (the lines that start a command under
two spaces) and its options (each word that starts with a dash) are taken
out, and each must appear in the page's text as the roff source reads.

Usage: man_pages_test.py PROGRAM PAGE [PROGRAM PAGE ...]
"""

import os
import re
import shlex
import subprocess
import sys
import unittest

PAIRS = list(zip(sys.argv[1::2], sys.argv[2::2]))

# Macros whose arguments alternate between two fonts and are joined without
# a space; the others' arguments are words of the text.
JOINED = {"BR", "BI", "RB", "RI", "IB", "IR"}
OPTION = r"(?<![\w-])%s(?![\w-])"


def page_text(roff):
    """The words a reader sees, in one line: macros' arguments unquoted and
    joined, font changes dropped, the escapes used here read."""
    words = []
    for line in roff.splitlines():
        if line.startswith(".\\\""):
            continue
        if line.startswith("."):
            name, _, rest = line[1:].partition(" ")
            if name in ("TH", "SH", "SS", "TP", "PP", "br"):
                line = rest if name in ("SH", "SS") else ""
            else:
                arguments = shlex.split(rest.replace("\\", "\\\\"), posix=True)
                line = ("" if name in JOINED else " ").join(arguments)
        line = re.sub(r"\\f[BIRP]", "", line)
        line = line.replace("\\-", "-").replace("\\(dq", '"').replace("\\\\", "\\")
        words.append(line)
    return " ".join(" ".join(words).split())


def help_items(help_text):
    """The commands and the options --help lists."""
    commands, options = [], []
    for line in help_text.splitlines():
        command = re.match(r"^  ([a-z][^ ]*(?: [^ ]+)*?)(?:  |$)", line)
        if command:
            commands.append(command.group(1))
        if re.match(r"^  --(  |$)", line):
            options.append("--")
        options += re.findall(OPTION % r"--?[A-Za-z][A-Za-z-]*", line)
    return commands, list(dict.fromkeys(options))


def missing_from(page, help_text):
    commands, options = help_items(help_text)
    gone = [c for c in commands if " ".join(c.split()) not in page]
    gone += [o for o in options if not re.search(OPTION % re.escape(o), page)]
    return gone


class ManualPages(unittest.TestCase):
    def test_every_command_and_option_of_the_help_is_in_the_page(self):
        self.assertTrue(PAIRS, "no program and page given")
        for program, page_path in PAIRS:
            with self.subTest(program=os.path.basename(program)):
                shown = subprocess.run([program, "--help"], capture_output=True, text=True,
                                       env={"PATH": os.environ.get("PATH", "")}, timeout=30)
                self.assertEqual(shown.returncode, 0, shown.stderr)
                commands, options = help_items(shown.stdout)
                self.assertIn("--help", options, shown.stdout)
                with open(page_path, encoding="utf-8") as f:
                    page = page_text(f.read())
                name = os.path.basename(program)
                self.assertTrue(page.startswith("NAME %s - " % name), page[:80])
                self.assertEqual(missing_from(page, shown.stdout), [],
                                 "%s: named by --help, missing from the page" % page_path)

    def test_a_page_that_leaves_one_out_is_caught(self):
        help_text = ("Usage: tool [--verbose] COMMAND\n"
                     "  rule add CLASS N   add a rule\n"
                     "                     for CLASS\n"
                     "  status [--json]    the state\n"
                     "  -h, --help         this help\n"
                     "  --                 the end of the options\n")
        page = page_text('.SH NAME\ntool \\- a tool\n.TP\n.BI "rule add " "CLASS N"\n'
                         '.TP\n.B status \\fR[\\fB\\-\\-json\\fR]\n.TP\n'
                         '.BR \\-h ", " \\-\\-help\n.TP\n.B \\-\\-\n')
        self.assertEqual(help_items(help_text),
                         (["rule add CLASS N", "status [--json]"],
                          ["--verbose", "--json", "-h", "--help", "--"]))
        self.assertEqual(missing_from(page, help_text), ["--verbose"])
        self.assertEqual(missing_from(page.replace("rule add", "rule drop"), help_text),
                         ["rule add CLASS N", "--verbose"])
        self.assertEqual(missing_from(page.replace("--json", "-json") + " --verbose", help_text),
                         ["status [--json]", "--json"])


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
