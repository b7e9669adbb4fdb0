"""End-to-end tests: the real program under its own X server against the
simulated mouse. Each test checks what the mouse received, what landed on
disk and what the window did.

Run one: R931_E2E_BINDIR=build/bin python3 tests/e2e/e2e_test.py E2E.test_first_start
"""

import fcntl
import json
import os
import re
import signal
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from r931_session import (CONNECTION_TAIL, WAIT, GnomeDesktop, KwinDesktop,  # noqa: E402
                          Session, WaylandDesktop, commands, wait_until)

INFO = (3, 35)  # the device-info read
BINDIR = os.environ.get("R931_E2E_BINDIR", "")
GNOME_EXTENSION = "r931-active-window@r931"
ACTIVE_STAGE_IN_FILE = 16 + 512 + 19  # header, button image, then the mode record
PROFILE_FILE_SIZE = 16 + 512 + 64
PRECISION_IN_FILE = 16 + 512 + 40  # the enhance-precision byte of the record
# Window coordinates in the skin's main layout (the window is a fixed
# 800x572): the pointer tab, its precision check box and the apply button.
POINTER_TAB = (80, 232)
POINTER_TAB_NAME = "ms_cursor_Op_tab"
PRECISION_CHECK = (207, 204)
APPLY_BUTTON = (730, 538)
CANCEL_BUTTON = (608, 538)
PROFILE_OPTIONS = [(85, 334), (85, 374), (85, 414)]  # "mode_option_0" .. 2
PROFILE_SWITCH = [(6, 36)] + [(9, 56)] * 9 + [(9, 8)]
QUIET = 1.5  # how long nothing more may arrive after a sequence
# The macro page and the buttons page, in window coordinates; the dialogs'
# controls in their own windows' coordinates (their layouts' fixed sizes).
MACRO_TAB = (80, 182)
FIRST_MACRO_ROW = (280, 111)
RECORD_CHECK = (422, 406)
DOWNLOAD_MACROS_BUTTON = (679, 460)
KEY_BUTTON_3 = (300, 302)
REPEAT_OPTION = (80, 350)  # "check_end_3" of "MarcoSetWnd"
REPEAT_COUNT_EDIT = (179, 350)
MACRO_DIALOG_CONFIRM = (173, 401)
KEY_DIALOG_CONFIRM = (153, 181)  # "kb_set_confirm" of "KbSetWnd"
# The key menu's entries, counted from the top by the Down key (separators
# are skipped): "ms_keyboard_btn" is the third, "ms_macro_btn" the seventh.
KEYBOARD_ENTRY_DOWNS = 3
MACRO_ENTRY_DOWNS = 7
# Two macros of 2 and 3 steps and the image the mouse gets for them.
TWO_MACROS = {
    "m0": ["150,0,138,4,1,keyboard_key_A", "232,3,10,4,0,keyboard_key_A"],
    "m1": ["0,0,129,1,1,mouse_key_left", "1,2,3,4,5"],
}
TWO_MACROS_COUNTS = {"m0": 2, "m1": 3}
TWO_MACROS_IMAGE = bytes([
    0xAA, 0x55, 48, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    20, 0, 32, 0,
    2, 0, 0, 0, 150, 0, 138, 4, 232, 3, 10, 4,
    3, 0, 0, 0, 0, 0, 0x81, 1, 0, 0, 2, 3, 0, 0, 0, 0,
])
MACRO_DOWNLOAD = [(1, 0), (21, 48), (2, 0)]
BUTTON_3_IN_TABLE = 9  # three bytes a button
# The buttons page's function tab: its kind list and, on the list's item 6
# page, the key edit. The key menu's DPI entry opens its submenu on Return;
# the tab then shows the stored DPI function (item 4), two above the key.
FUNCTION_KIND_LIST = (702, 113)
FUNCTION_KEY_EDIT = (702, 154)
KEY_ITEM_DOWNS = 2
DPI_ENTRY_DOWNS = 2
PROFILE_HEADER = 16
# The profile file's buttons in the sidebar, and the bottom bar's reset.
IMPORT_BUTTON = (85, 479)
EXPORT_BUTTON = (85, 513)
RESET_BUTTON = (487, 539)
STATE_IN_FILE = (16 + 512, 16 + 512 + 36)  # the mode state, first in the record
IMAGE_IN_FILE = (16, 16 + 512)
BREATHING_IN_FILE = 16 + 512 + 9  # the state byte the lighting animator moves
FRESH_HEADER = bytes([0xAA, 0x55, 0, 0, 2, 0]) + bytes(10)
PROFILE_SWITCH = [(6, 36)] + [(9, 56)] * 9 + [(9, 8)]
MISSING_TEXT = "The profile file is missing or cannot be opened."
DAMAGED_TEXT = "The profile file is damaged or has the wrong format."
RESET_QUESTION = "Restore the factory settings of the current profile?"
# The skin button's rectangle in the main window (x, y, width, height); in
# the chooser's own window, the fourth picture ("theme/bg_3.png"); an empty
# spot of the main window's caption.
SKIN_BUTTON = (694, 9, 28, 28)
APP_RULES_BUTTON = (47, 300)
LIBRARY_BUTTON = (122, 300)
RULES_CLASS_EDIT = (100, 298)  # "rules_class_edit" of "AppProfilesWnd"
RULES_PROFILE_LIST = (408, 298)
RULES_ADD_BUTTON = (90, 338)
RULES_PICK_BUTTON = (306, 298)
RULES_OK = (286, 469)
RULES_CANCEL = (402, 469)
# "ProfileLibraryWnd": the name edit, the source list, New, Delete, Use, Close.
LIBRARY_NAME_EDIT = (158, 364)
LIBRARY_SOURCE_LIST = (438, 364)
LIBRARY_LIST = (300, 200)
LIBRARY_NEW = (90, 406)
LIBRARY_DELETE = (510, 406)
LIBRARY_USE = (407, 525)
LIBRARY_CLOSE = (523, 525)
FOURTH_PICTURE = (56, 188)
CAPTION_SPOT = (450, 23)


class E2E(unittest.TestCase):
    def setUp(self):
        self.assertTrue(BINDIR, "set R931_E2E_BINDIR to the build's bin folder")
        self.s = Session(BINDIR)
        self.addCleanup(self.s.close)

    # Helpers.
    def in_own_sessions(self, name, cases, check):
        """check(*case) for each case, in a session of its own (its own X
        server, mouse and home), as a subtest named `name` = the case's
        first value."""
        for case in cases:
            args = case if isinstance(case, tuple) else (case,)
            with self.subTest(**{name: args[0]}):
                self.s = Session(BINDIR)
                try:
                    check(*args)
                finally:
                    self.s.close()

    def connected_program(self, version=None, **env):
        """Starts the mouse and the program and waits for the connection sequence."""
        mouse = self.s.start_mouse(version)
        proc = self.s.start_program(**env)
        wait_until("the first stage refresh",
                   lambda: (5, 56) in commands(mouse.config_log()))
        return mouse, proc

    def settled_log(self, mouse, last):
        """Waits until the last report is `last` ((command, length), or a
        command alone), then for a quiet spell, and returns the log."""
        def ends():
            tail = commands(mouse.config_log())[-1:]
            if isinstance(last, int):
                return [c for c, _ in tail] == [last]
            return tail == [last]
        wait_until("the sequence to end with %r" % (last,), ends)
        time.sleep(QUIET)
        return mouse.config_log()

    def click(self, point):
        """Clicks the shown main window at window coordinates, as a person would."""
        shown = [w for w in self.s.window_ids() if self.s.window_id_viewable(w)]
        self.assertTrue(shown, "no main window shown")
        subprocess.run(["xdotool", "mousemove", "--sync", "--window", shown[0],
                        str(point[0]), str(point[1]), "click", "1"],
                       env=self.s.env(), check=True, capture_output=True)
        time.sleep(0.3)  # let the program take the click before the next one

    def open_pointer_tab(self):
        """Clicks the pointer tab and waits until the program has taken the
        click, so that the next click lands on the pointer page even when
        the machine is busy."""
        proc = [p for p in self.s.programs if p.args[-1].endswith("/r931")][-1]
        seen = len(self.s.trace(proc))
        self.click(POINTER_TAB)
        wait_until("the pointer tab chosen",
                   lambda: POINTER_TAB_NAME in self.s.trace(proc)[seen:])

    def click_in(self, wid, point):
        """Clicks a window (a dialog) at its own coordinates."""
        self.s.xdotool("mousemove", "--sync", "--window", wid, point[0], point[1], "click", 1)
        time.sleep(0.3)

    def write_macros(self, macros, counts=None):
        """Writes "msMacro.ini" and one .mac file per macro into the profile
        folder, before the program starts."""
        folder = self.s.profile_folder
        os.makedirs(folder, exist_ok=True)
        names = list(macros)
        with open(os.path.join(folder, "msMacro.ini"), "w") as f:
            f.write("[MACROCOUNT]\ncount=%d\n[MACRONAME]\n" % len(names))
            f.writelines("%d=%s\n" % (i, n) for i, n in enumerate(names))
        for name, records in macros.items():
            count = (counts or {}).get(name, len(records))
            with open(os.path.join(folder, name + ".mac"), "w") as f:
                f.write("[MACROACTIONCOUNT]\ncount=%d\n[MACROACTION]\n" % count)
                f.writelines("%d=%s\n" % (k, r) for k, r in enumerate(records))

    def macro_records(self, name):
        """The step records of a macro file, in order (None without the file)."""
        text = _read(os.path.join(self.s.profile_folder, name + ".mac"))
        if text is None:
            return None
        count = int(re.search(r"\[MACROACTIONCOUNT\]\s*count=(\d+)", text).group(1))
        section = text.split("[MACROACTION]", 1)[1] if "[MACROACTION]" in text else ""
        records = dict(re.findall(r"^(\d+)=(.*)$", section, re.M))
        return [records.get(str(k), "0") for k in range(count)]

    def shown_program(self, **env):
        env.setdefault("R931_TEST_MESSAGE_BOX_ANSWER", "confirm")
        mouse, proc = self.connected_program(**env)
        self.settled_log(mouse, (5, 56))
        wait_until("the window shown", self.s.window_viewable)
        return mouse, proc

    def choose_key_menu_entry(self, downs):
        """Opens button 3's key menu and chooses an entry with the keyboard."""
        self.click(KEY_BUTTON_3)
        wait_until("the key menu", lambda: len(self.s.xdotool(
            "search", "--onlyvisible", "--class", "r931").split()) >= 2)
        for _ in range(downs):
            self.s.xdotool("key", "Down")
        self.s.xdotool("key", "Return")

    def applied_button_3(self, mouse):
        """Applies the edit; button 3's three bytes in the button table sent."""
        mouse.command("clear-log")
        self.click(APPLY_BUTTON)
        log = self.settled_log(mouse, (6, 56))
        self.assertEqual(commands(log)[:10], [(9, 56)] * 9 + [(9, 8)])
        table = b"".join(r.payload for r in log[:10])
        return table[BUTTON_3_IN_TABLE:BUTTON_3_IN_TABLE + 3]

    def stop(self, proc):
        proc.send_signal(signal.SIGTERM)
        self.assertEqual(proc.wait(timeout=WAIT), 0)

    def dialog_answers(self, *paths):
        """The file dialogs' answers, one path a line, for
        R931_TEST_FILE_DIALOG_ANSWERS."""
        answers = os.path.join(self.s.root, "answers.txt")
        with open(answers, "w") as f:
            f.writelines(p + "\n" for p in paths)
        return answers

    def write_file(self, name, data):
        path = os.path.join(self.s.root, name)
        with open(path, "wb") as f:
            f.write(data)
        return path

    def profile_folder_bytes(self):
        folder = self.s.profile_folder
        return {n: _read_bytes(os.path.join(folder, n)) for n in sorted(os.listdir(folder))}

    def wait_for_box(self, proc, text, count=1):
        wait_until("the box \"%s\"" % text,
                   lambda: Session.trace(proc).count("test: box: " + text) >= count)

    def sent_profile(self, mouse):
        """Waits for a profile switch; the mode state and button table it sent."""
        log = self.settled_log(mouse, (9, 8))
        self.assertEqual(commands(log), PROFILE_SWITCH)
        return log[0].payload, b"".join(r.payload for r in log[1:])

    def assert_nothing_sent(self, mouse):
        time.sleep(QUIET)
        self.assertEqual(commands(mouse.config_log()), [])

    # Tests.
    def test_first_start(self):
        mouse, proc = self.connected_program()
        log = self.settled_log(mouse, (5, 56))
        # The registered message of the first cycle and timer 8 both read the
        # device info; then the selected profile goes out and the stage is read.
        self.assertEqual(commands(log), [INFO, INFO] + CONNECTION_TAIL)
        ini = os.path.join(self.s.profile_folder, "msProfile.ini")
        self.assertTrue(os.path.isfile(ini))
        for index in range(3):
            data = self.s.profile_bytes(index)
            self.assertEqual(len(data), PROFILE_FILE_SIZE)
            self.assertEqual(data[:2], b"\xaa\x55")
        # The mode state and the button table sent are profile 0's file.
        profile = self.s.profile_bytes(0)
        self.assertEqual(log[2].payload, profile[16 + 512:16 + 512 + 36])
        image = b"".join(r.payload for r in log[3:13])
        self.assertEqual(image, profile[16:16 + 512])
        self.assertTrue(wait_until("the window shown", self.s.window_viewable))
        self.stop(proc)

    def test_dpi_button_refreshes_once_and_saves(self):
        mouse, proc = self.connected_program()
        self.settled_log(mouse, (5, 56))
        before = self.s.profile_bytes(0)
        mouse.command("clear-log")
        for _ in range(3):  # three quick presses: timer 11 restarts, one refresh
            answer = mouse.command("dpi")
        stage = int(answer.split()[-1])
        log = self.settled_log(mouse, (5, 56))
        self.assertEqual(commands(log), [(5, 1), (5, 56)])
        after = wait_until("the profile saved",
                           lambda: (lambda b: b if b != before else None)(
                               self.s.profile_bytes(0)))
        self.assertEqual(after[ACTIVE_STAGE_IN_FILE], stage)
        self.assertEqual(after[:ACTIVE_STAGE_IN_FILE], before[:ACTIVE_STAGE_IN_FILE])
        self.stop(proc)

    def test_unplug_hides_and_replug_writes_the_profile_again(self):
        mouse, proc = self.connected_program()
        self.settled_log(mouse, (5, 56))
        wait_until("the window shown", self.s.window_viewable)
        mouse.command("unplug")
        wait_until("the window hidden", lambda: not self.s.window_viewable())
        mouse.command("clear-log")
        mouse.command("plug")
        log = self.settled_log(mouse, (5, 56))
        # A replug is not the first cycle: only timer 8 reads the device info.
        self.assertEqual(commands(log), [INFO] + CONNECTION_TAIL)
        wait_until("the window shown again", self.s.window_viewable)
        self.stop(proc)

    def test_replug_within_a_cycle_hides_then_writes_the_profile_again(self):
        mouse, proc = self.connected_program()
        self.settled_log(mouse, (5, 56))
        wait_until("the window shown", self.s.window_viewable)
        mouse.command("clear-log")
        # Back at the same path before the next look: only the dead handle
        # tells that the mouse was gone.
        mouse.command("unplug")
        time.sleep(0.1)
        mouse.command("plug")
        wait_until("the window hidden", lambda: not self.s.window_viewable())
        log = self.settled_log(mouse, (5, 56))
        self.assertEqual(commands(log), [INFO] + CONNECTION_TAIL)
        wait_until("the window shown again", self.s.window_viewable)
        self.stop(proc)

    def test_second_copy_ends_and_brings_the_first_to_front(self):
        mouse, proc = self.connected_program()
        self.settled_log(mouse, (5, 56))
        wait_until("the window shown", self.s.window_viewable)
        self.click(CANCEL_BUTTON)  # hides the window, as to the tray
        wait_until("the window hidden", lambda: not self.s.window_viewable())
        mouse.command("clear-log")
        second = self.s.start_program()
        self.assertEqual(second.wait(timeout=WAIT), 0)
        wait_until("the first copy's window at the front", self.s.window_viewable)
        self.assertEqual(len(self.s.window_ids()), 1, "the second copy made no window")
        log = self.settled_log(mouse, INFO)
        self.assertEqual(commands(log), [INFO])
        self.assertIn("软件标示 49152，0d0d", Session.trace(proc))
        self.assertEqual(Session.trace(second), "软件标示：49152\n")
        self.stop(proc)

    def test_without_mouse_one_box_and_sigterm_closes_it(self):
        proc = self.s.start_program(R931_TEST_MESSAGE_BOX_ANSWER="none")
        wait_until("the program listening",
                   lambda: os.path.exists(os.path.join(self.s.runtime, "QUELMODRVER1")))
        for _ in range(3):
            self.assertEqual(self.s.start_program().wait(timeout=WAIT), 0)
        wait_until("the box", lambda: "test: box:" in Session.trace(proc))
        time.sleep(QUIET)
        self.assertEqual(Session.trace(proc).count("test: box:"), 1)
        self.assertFalse(self.s.window_viewable())
        self.stop(proc)
        self.assertIn("退出测试", Session.trace(proc))

    def test_update_offer_only_for_versions_1_to_0118(self):
        for version, offered in ((0x0001, True), (0x0118, True), (0x0000, False),
                                 (0x0119, False)):
            with self.subTest(version=hex(version)):
                session = Session(BINDIR)
                try:
                    self.check_update_offer(session, version, offered)
                finally:
                    session.close()

    def check_update_offer(self, session, version, offered):
        mouse = session.start_mouse(version)
        proc = session.start_program(R931_TEST_MESSAGE_BOX_ANSWER="confirm")
        if not offered:
            wait_until("the first stage refresh",
                       lambda: (5, 56) in commands(mouse.config_log()))
            time.sleep(QUIET)
            self.assertNotIn("test: box:", Session.trace(proc))
            self.assertIsNone(proc.poll())
            proc.send_signal(signal.SIGTERM)
            self.assertEqual(proc.wait(timeout=WAIT), 0)
            self.assertFalse(os.path.exists(os.path.join(session.root, "updater-started")))
            return
        # Confirmed: the window closes before any profile switch, so no
        # profile was loaded and no closing write of blank state follows;
        # then the updater starts.
        self.assertEqual(proc.wait(timeout=WAIT), 0)
        self.assertEqual(Session.trace(proc).count("test: box:"), 1)
        log = commands(mouse.config_log())
        self.assertEqual(log, [INFO])
        started = wait_until("the updater", lambda: _read(
            os.path.join(session.root, "updater-started")))
        self.assertEqual(started.strip(), session.program_folder + "|NULL")

    def test_outside_lines(self):
        mouse, proc = self.connected_program()
        self.settled_log(mouse, (5, 56))
        mouse.command("clear-log")
        self.s.send_line("0x0901")
        log = self.settled_log(mouse, 2)
        expected = [(1, 0), INFO] + [(7, 56)] * 9 + [(7, 8)]
        for _ in range(5):
            expected += [(5, 56)] + [(8, 56)] * 9 + [(8, 8)]
        expected += [(2, 0)]
        self.assertEqual(len(log), 68)
        self.assertEqual([c for c, _ in commands(log)], [c for c, _ in expected])
        mouse.command("clear-log")
        self.s.send_line("0x0902")
        log = self.settled_log(mouse, (5, 56))
        self.assertEqual(commands(log), [(5, 1), (5, 56)])
        self.s.send_line("garbage")  # an unknown line is ignored
        self.s.send_line("0x0902")
        self.settled_log(mouse, (5, 56))
        self.assertIsNone(proc.poll())
        self.stop(proc)

    def test_apply_after_an_edit(self):
        mouse, proc = self.connected_program()
        self.settled_log(mouse, (5, 56))
        wait_until("the window shown", self.s.window_viewable)
        before = self.s.profile_bytes(0)
        mouse.command("clear-log")
        self.open_pointer_tab()
        self.click(PRECISION_CHECK)
        self.assertEqual(commands(mouse.config_log()), [], "an edit alone sends nothing")
        self.click(APPLY_BUTTON)
        # The button table now, the mode state with the 100 ms write-back.
        log = self.settled_log(mouse, (6, 56))
        self.assertEqual(commands(log), [(9, 56)] * 9 + [(9, 8), (6, 56)])
        image = b"".join(r.payload for r in log[:10])
        self.assertEqual(image, before[16:16 + 512])
        after = wait_until("the profile saved",
                           lambda: (lambda b: b if b != before else None)(
                               self.s.profile_bytes(0)))
        self.assertEqual(after[PRECISION_IN_FILE], 1 - before[PRECISION_IN_FILE])
        self.assertEqual(after[:PRECISION_IN_FILE], before[:PRECISION_IN_FILE])
        # Apply put the new switch on the desktop too.
        pointer = _read(self.s.pointer_log) or ""
        self.assertIn("setMouse 6 10 %d" % after[PRECISION_IN_FILE], pointer)
        self.stop(proc)

    def test_damaged_selected_profile_sends_nothing_and_is_kept(self):
        folder = self.s.profile_folder
        os.makedirs(folder)
        with open(os.path.join(folder, "msProfile.ini"), "w") as f:
            f.write("[PROFILEDEVICECOUNT]\ncount=3\n[PROFILEDEVICESELECT]\nselect=0\n"
                    "[PROFILENAME]\n0=profile0\n1=profile1\n2=profile2\n")
        damaged = b"\x00\x01damaged"
        with open(os.path.join(folder, "profile0.config"), "wb") as f:
            f.write(damaged)
        mouse, proc = self.connected_program()
        log = self.settled_log(mouse, (5, 56))
        # Nothing was ever loaded: the mouse keeps its own buttons and state.
        self.assertEqual(commands(log), [INFO, INFO, (5, 1), (5, 56)])
        # A stage change read back is not saved over the damaged file either.
        mouse.command("clear-log")
        mouse.command("dpi")
        self.assertEqual(commands(self.settled_log(mouse, (5, 56))), [(5, 1), (5, 56)])
        self.assertEqual(self.s.profile_bytes(0), damaged)
        # An edit and Apply on the blank settings send and save nothing,
        # and neither does the closing write.
        wait_until("the window shown", self.s.window_viewable)
        mouse.command("clear-log")
        self.open_pointer_tab()
        self.click(PRECISION_CHECK)
        self.click(APPLY_BUTTON)
        time.sleep(QUIET)
        self.assertIsNone(proc.poll())
        self.stop(proc)
        self.assertEqual(commands(mouse.config_log()), [])
        self.assertEqual(self.s.profile_bytes(0), damaged)

    def test_closing_write_on_sigterm(self):
        mouse, proc = self.connected_program()
        log = self.settled_log(mouse, (5, 56))
        state = log[2].payload  # the 36 bytes the profile switch sent
        mouse.command("clear-log")
        self.stop(proc)
        log = mouse.config_log()
        self.assertEqual(commands(log)[-1], (6, 56))
        sent = log[-1].payload
        mode = state[1]
        self.assertEqual(sent[1], {0: 1, 1: 0}.get(mode, mode))
        self.assertEqual(sent[2], 9)
        self.assertEqual(sent[36:], bytes(20))
        # Byte 9 is the breathing colour index the animator moves.
        for i in [0] + list(range(3, 9)) + list(range(10, 36)):
            self.assertEqual(sent[i], state[i], "byte %d" % i)
        self.assertIn("所有对象处于激发状态", Session.trace(proc))

    def test_missing_skin_file_is_named_and_fails(self):
        skin = os.path.join(os.path.realpath(self.s.program_folder), "skin")
        # What goes missing, and the file the one line on standard error names.
        cases = [("res.xml", "res.xml"), ("main.xml", "main.xml"), ("", "res.xml")]
        for gone, named in cases:
            with self.subTest(gone=gone or "the skin folder"):
                path = os.path.join(skin, gone) if gone else skin
                os.rename(path, path + ".away")
                try:
                    proc = self.s.start_program()
                    code = proc.wait(timeout=WAIT)
                finally:
                    os.rename(path + ".away", path)
                lines = [l for l in Session.trace(proc).splitlines()
                         if l.startswith("r931: cannot start: ")]
                self.assertEqual(len(lines), 1, Session.trace(proc))
                self.assertTrue(lines[0].endswith(os.path.join(skin, named)), lines[0])
                self.assertEqual(code, 1)
                self.assertFalse(self.s.window_ids())

    def test_macro_download_sends_the_image_or_says_it_does_not_fit(self):
        self.in_own_sessions("macro_units", ((32, True), (0, False)), self.check_macro_download)

    def check_macro_download(self, units, sent):
        self.write_macros(TWO_MACROS, TWO_MACROS_COUNTS)
        mouse = self.s.start_mouse()
        mouse.command("macro-units %d" % units)
        proc = self.s.start_program(R931_TEST_MESSAGE_BOX_ANSWER="confirm")
        self.settled_log(mouse, (5, 56))
        wait_until("the window shown", self.s.window_viewable)
        mouse.command("clear-log")
        self.click(MACRO_TAB)
        self.click(DOWNLOAD_MACROS_BUTTON)
        memory = mouse.macro_memory()
        self.assertEqual(len(memory), units * 128)
        if sent:
            log = self.settled_log(mouse, 2)
            self.assertEqual(commands(log), MACRO_DOWNLOAD)
            self.assertEqual(log[1].offset, 0)
            self.assertEqual(log[1].payload, TWO_MACROS_IMAGE)
            memory = mouse.macro_memory()
            self.assertEqual(memory[:48], TWO_MACROS_IMAGE)
            self.assertEqual(memory[48:], bytes(len(memory) - 48))
            self.assertNotIn("test: box:", Session.trace(proc))
        else:
            # 48 bytes into none: 48 / 4 + 1 steps to remove.
            line = wait_until("the box", lambda: re.search(
                r"^test: box: (.*)$", Session.trace(proc), re.M))
            self.assertEqual(re.findall(r"\d+", line.group(1)), ["13"], line.group(0))
            time.sleep(QUIET)
            self.assertEqual(commands(mouse.config_log()), [])
            self.assertEqual(Session.trace(proc).count("test: box:"), 1)
        self.stop(proc)

    def test_key_menu_binds_a_macro_and_a_keypad_key_to_button_3(self):
        self.write_macros(TWO_MACROS, TWO_MACROS_COUNTS)
        mouse, proc = self.shown_program()
        mouse.command("clear-log")
        # The macro entry: the dialog preselects the last macro (index 1).
        self.choose_key_menu_entry(MACRO_ENTRY_DOWNS)
        dialog = wait_until("MarcoSetWnd", lambda: self.s.visible_window("MarcoSetWnd"))
        self.click_in(dialog, REPEAT_OPTION)
        self.click_in(dialog, REPEAT_COUNT_EDIT)
        self.s.xdotool("windowfocus", "--sync", dialog)
        self.s.xdotool("key", "ctrl+a")
        self.s.xdotool("type", "10")
        self.click_in(dialog, MACRO_DIALOG_CONFIRM)
        wait_until("the dialog closed", lambda: not self.s.visible_window("MarcoSetWnd"))
        # The download goes first; the binding itself waits for Apply.
        log = self.settled_log(mouse, 2)
        self.assertEqual(commands(log), MACRO_DOWNLOAD)
        self.assertEqual(log[1].payload, TWO_MACROS_IMAGE)
        self.assertEqual(self.applied_button_3(mouse), bytes([0x71, 1, 10]))
        # The keyboard entry, with the keypad Enter.
        self.choose_key_menu_entry(KEYBOARD_ENTRY_DOWNS)
        dialog = wait_until("KbSetWnd", lambda: self.s.visible_window("KbSetWnd"))
        self.assertNotIn("grab was refused", Session.trace(proc))
        self.s.xdotool("key", "KP_Enter")
        self.click_in(dialog, KEY_DIALOG_CONFIRM)
        wait_until("the dialog closed", lambda: not self.s.visible_window("KbSetWnd"))
        self.assertEqual(self.applied_button_3(mouse), bytes([0x20, 0, 0x58]))
        self.stop(proc)

    def test_function_tab_takes_a_typed_key_for_the_last_assigned_button(self):
        mouse, proc = self.shown_program()
        # The key menu gives button 3 "DPI +": the edited button is 3.
        self.choose_key_menu_entry(DPI_ENTRY_DOWNS)
        self.s.xdotool("key", "Return")
        wait_until("the key menu closed", lambda: len(self.s.xdotool(
            "search", "--onlyvisible", "--class", "r931").split()) < 2)
        self.click(FUNCTION_KIND_LIST)
        wait_until("the kind list open", lambda: len(self.s.xdotool(
            "search", "--onlyvisible", "--class", "r931").split()) >= 2)
        for _ in range(KEY_ITEM_DOWNS):
            self.s.xdotool("key", "Down")
        self.s.xdotool("key", "Return")
        self.click(FUNCTION_KEY_EDIT)
        window = [w for w in self.s.window_ids() if self.s.window_id_viewable(w)][0]
        self.s.xdotool("windowfocus", "--sync", window)
        self.s.xdotool("key", "b")
        wait_until("the key captured", lambda: "WM_HOOK_MOU_SINGLEKEY" in Session.trace(proc))
        self.assertEqual(self.applied_button_3(mouse), bytes([0x20, 0, 0x05]))
        at = PROFILE_HEADER + BUTTON_3_IN_TABLE
        wait_until("the profile saved",
                   lambda: self.s.profile_bytes(0)[at:at + 3] == bytes([0x20, 0, 0x05]))
        self.stop(proc)

    def test_skin_chooser_under_its_button_stores_a_picture_and_closes_elsewhere(self):
        _, proc = self.shown_program()
        main = [w for w in self.s.window_ids() if self.s.window_id_viewable(w)][0]
        x, y, width, height = SKIN_BUTTON
        self.click((x + width // 2, y + height // 2))
        frame = wait_until("the chooser", lambda: self.s.visible_window("skinframe"))
        main_x, main_y, _, _ = _geometry(self.s, main)
        frame_x, frame_y, frame_width, _ = _geometry(self.s, frame)
        self.assertEqual(frame_x + frame_width, main_x + x + width, "right edges differ")
        self.assertEqual(frame_y, main_y + y + height, "not just below the button")

        self.click_in(frame, FOURTH_PICTURE)
        main_ini = os.path.join(self.s.home, "Documents", "R931", "main.ini")
        wait_until("the choice stored",
                   lambda: "IMAGE=theme/bg_3.png" in (_read(main_ini) or ""))
        self.assertRegex(_read(main_ini), r"\[SKINIMAGE\][^\[]*FLAGS=1\n")
        self.assertTrue(self.s.visible_window("skinframe"), "closed after a choice")

        self.click(CAPTION_SPOT)
        wait_until("the chooser closed", lambda: not self.s.visible_window("skinframe"))
        self.assertTrue(self.s.window_viewable())
        self.stop(proc)

    def test_recording_takes_the_keys_from_the_focused_window(self):
        # How the recording ends: the record control again, the mouse
        # unplugged (the window hides), SIGTERM to the program.
        self.in_own_sessions("end", ("stop", "unplug", "sigterm"), self.check_recording)

    def check_recording(self, end):
        self.write_macros({"rec": []})
        xev = self.s.start_xev()
        mouse, proc = self.shown_program()
        self.click(MACRO_TAB)
        self.click(FIRST_MACRO_ROW)
        mark = len(xev.output())
        self.click(RECORD_CHECK)
        xev.wait_for_grab(mark)
        typed = len(xev.output())
        self.assertEqual(_xset_caps_lock(self.s), "off")
        for key in ("a", "b", "Caps_Lock"):
            self.s.xdotool("key", key)
        # Six key events recorded, none of them shown to the focused window.
        wait_until("the keys recorded",
                   lambda: Session.trace(proc).count("WM_HOOK_MOU_MACRO") >= 6)
        self.assertEqual(xev.key_presses(typed), [])
        self.assertEqual(_xset_caps_lock(self.s), "on")
        self.assertEqual(self.macro_records("rec"), [], "nothing saved before the end")
        if end == "stop":
            self.click(RECORD_CHECK)
        elif end == "unplug":
            mouse.command("unplug")
        else:
            proc.send_signal(signal.SIGTERM)
        expected = [("138", "4", "1", "keyboard_key_A"), ("10", "4", "0", "keyboard_key_A"),
                    ("138", "5", "1", "keyboard_key_B"), ("10", "5", "0", "keyboard_key_B"),
                    ("138", "57", "1", "keyboard_key_Caplk"),
                    ("10", "57", "0", "keyboard_key_Caplk")]
        records = wait_until("the rows saved", lambda: self.macro_records("rec") or None)
        self.assertEqual([tuple(r.split(",")[2:]) for r in records], expected, records)
        # The keys reach the other window again.
        xev.focus()
        after = len(xev.output())
        self.s.xdotool("key", "c")
        wait_until("a key for the other window", lambda: xev.key_presses(after))
        self.assertIn(xev.key_presses(after)[0], ("c", "C"))
        if end == "sigterm":
            self.assertEqual(proc.wait(timeout=WAIT), 0)
        else:
            self.assertIsNone(proc.poll())
            self.stop(proc)

    def test_import_sends_the_file_and_keeps_it_as_the_selected_profile(self):
        factory = _read_bytes(os.path.join(self.s.program_folder, "msdevicedefault2.config"))
        foreign = bytearray(factory)
        foreign[4:16] = bytes([7, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10])  # a header of its own
        foreign[IMAGE_IN_FILE[0] + 3] = 0x21
        foreign[STATE_IN_FILE[0] + 19] = 3  # the active stage
        good = self.write_file("good.config", bytes(foreign))
        wrong = self.write_file("wrong.config", b"\x55\xaa" + bytes(foreign[2:]))
        mouse, proc = self.shown_program(
            R931_TEST_FILE_DIALOG_ANSWERS=self.dialog_answers(good, wrong), LANG="C.UTF-8")
        mouse.command("clear-log")
        self.click(IMPORT_BUTTON)
        state, table = self.sent_profile(mouse)
        self.assertEqual(state, bytes(foreign[STATE_IN_FILE[0]:STATE_IN_FILE[1]]))
        self.assertEqual(table, bytes(foreign[IMAGE_IN_FILE[0]:IMAGE_IN_FILE[1]]))
        self.assertEqual(self.s.profile_bytes(0), FRESH_HEADER + bytes(foreign[16:]))
        self.assertIn("test: file dialog: open *.config config", Session.trace(proc))
        # A file with the wrong magic: the message, nothing sent or written.
        before = self.s.profile_bytes(0)
        mouse.command("clear-log")
        self.click(IMPORT_BUTTON)
        self.wait_for_box(proc, DAMAGED_TEXT)
        self.assert_nothing_sent(mouse)
        self.assertEqual(self.s.profile_bytes(0), before)
        self.stop(proc)

    def test_reset_puts_the_factory_profile_back_or_is_declined(self):
        self.in_own_sessions("answer", ("confirm", "cancel"), self.check_reset)

    def check_reset(self, answer):
        factory = _read_bytes(os.path.join(self.s.program_folder, "msdevicedefault0.config"))
        mouse, proc = self.shown_program(R931_TEST_MESSAGE_BOX_ANSWER=answer, LANG="C.UTF-8")
        # An edit applied first, so that the selected profile is not the factory's.
        self.open_pointer_tab()
        self.click(PRECISION_CHECK)
        self.click(APPLY_BUTTON)
        self.settled_log(mouse, (6, 56))
        before = wait_until("the edit saved", lambda: (lambda b: b if b != factory else None)(
            self.s.profile_bytes(0)))
        mouse.command("clear-log")
        self.click(RESET_BUTTON)
        self.wait_for_box(proc, RESET_QUESTION)
        if answer == "cancel":
            self.assert_nothing_sent(mouse)
            self.assertEqual(self.s.profile_bytes(0), before)
            self.stop(proc)
            return
        state, table = self.sent_profile(mouse)
        after = self.s.profile_bytes(0)
        self.assertEqual(after[:BREATHING_IN_FILE], FRESH_HEADER + factory[16:BREATHING_IN_FILE])
        self.assertEqual(after[BREATHING_IN_FILE + 1:], factory[BREATHING_IN_FILE + 1:])
        self.assertEqual(state, after[STATE_IN_FILE[0]:STATE_IN_FILE[1]])
        self.assertEqual(table, factory[IMAGE_IN_FILE[0]:IMAGE_IN_FILE[1]])
        self.stop(proc)

    def test_export_writes_the_selected_payload_and_sends_nothing(self):
        first = os.path.join(self.s.root, "exported.config")
        second = os.path.join(self.s.root, "after-delete.config")
        mouse, proc = self.shown_program(
            R931_TEST_FILE_DIALOG_ANSWERS=self.dialog_answers(first, second), LANG="C.UTF-8")
        folder = self.profile_folder_bytes()
        around = set(os.listdir(self.s.root))
        mouse.command("clear-log")
        self.click(EXPORT_BUTTON)
        exported = wait_until("the exported file", lambda: _read_bytes(first))
        self.assertEqual(set(os.listdir(self.s.root)) - around, {"exported.config"})
        self.assertEqual(exported, FRESH_HEADER + self.s.profile_bytes(0)[16:])
        self.assertEqual(len(exported), PROFILE_FILE_SIZE)
        self.assert_nothing_sent(mouse)
        self.assertEqual(self.profile_folder_bytes(), folder)
        self.assertIn("test: file dialog: save *.config config", Session.trace(proc))
        # The selected profile's file gone: the message, and no file.
        os.remove(os.path.join(self.s.profile_folder, "profile0.config"))
        self.click(EXPORT_BUTTON)
        self.wait_for_box(proc, MISSING_TEXT)
        self.assertFalse(os.path.exists(second))
        self.assert_nothing_sent(mouse)
        self.stop(proc)


    def sent(self, reports):
        return [(r.command, r.length, bytes(r.payload)) for r in reports]

    def test_ctl_profile_with_the_window_sends_what_the_option_sends(self):
        mouse, proc = self.connected_program()
        self.settled_log(mouse, (5, 56))
        wait_until("the window shown", self.s.window_viewable)
        mouse.command("clear-log")
        done = self.s.ctl("profile", "2")
        self.assertEqual((done.returncode, done.stderr), (0, ""))
        by_ctl = self.settled_log(mouse, (9, 8))
        self.assertEqual(commands(by_ctl), PROFILE_SWITCH)
        self.click(PROFILE_OPTIONS[0])
        self.settled_log(mouse, (9, 8))
        mouse.command("clear-log")
        self.click(PROFILE_OPTIONS[1])
        by_click = self.settled_log(mouse, (9, 8))
        self.assertEqual(self.sent(by_ctl), self.sent(by_click))
        profile = self.s.profile_bytes(1)
        self.assertEqual(by_ctl[0].payload, profile[16 + 512:16 + 512 + 36])

        status = self.s.ctl("status", "--json")
        self.assertEqual(status.returncode, 0, status.stderr)
        answer = json.loads(status.stdout)
        self.assertEqual((answer["source"], answer["present"], answer["profile"]),
                         ("window", True, 2))
        self.assertEqual(answer["activeStage"], profile[ACTIVE_STAGE_IN_FILE])

        # An edit not applied yet: the window refuses and nothing is sent.
        mouse.command("clear-log")
        self.open_pointer_tab()
        self.click(PRECISION_CHECK)
        refused = self.s.ctl("profile", "3")
        self.assertEqual(refused.returncode, 1)
        self.assertEqual(refused.stderr, "r931ctl: the window refused: unsaved changes\n")
        time.sleep(QUIET)
        self.assertEqual(commands(mouse.config_log()), [])
        self.assertIn("select=1", _read(os.path.join(self.s.profile_folder, "msProfile.ini")))
        self.stop(proc)

    def test_ctl_lines_that_change_wait_while_the_reset_question_is_open(self):
        mouse, proc = self.shown_program(R931_TEST_MESSAGE_BOX_ANSWER="none", LANG="C.UTF-8")
        mouse.command("clear-log")
        self.click(RESET_BUTTON)
        self.wait_for_box(proc, RESET_QUESTION)
        refused = self.s.ctl("profile", "3")
        self.assertEqual((refused.returncode, refused.stderr),
                         (1, "r931ctl: the window refused: busy: a dialog is open\n"))
        status = self.s.ctl("status", "--json")
        self.assertEqual(status.returncode, 0, status.stderr)
        self.assertEqual(json.loads(status.stdout)["profile"], 1)
        self.assert_nothing_sent(mouse)
        self.assertIn("select=0", _read(os.path.join(self.s.profile_folder, "msProfile.ini")))
        self.stop(proc)

    def test_ctl_export_and_import_through_the_window(self):
        mouse, proc = self.connected_program()
        self.settled_log(mouse, (5, 56))
        exported = os.path.join(self.s.root, "exported.config")
        done = self.s.ctl("export", exported)
        self.assertEqual((done.returncode, done.stderr), (0, ""))
        with open(exported, "rb") as f:
            self.assertEqual(f.read(), self.s.profile_bytes(0))
        blocked = os.path.join(self.s.root, "exported.config", "x.config")  # under a file
        refused = self.s.ctl("export", blocked)
        self.assertEqual(refused.returncode, 1)
        self.assertTrue(refused.stderr.startswith("r931ctl: the window refused: "),
                        refused.stderr)

        mouse.command("clear-log")
        short = os.path.join(self.s.root, "short.config")
        with open(short, "wb") as f:
            f.write(b"\xaa\x55" + bytes(98))
        refused = self.s.ctl("import", short)
        self.assertEqual(refused.returncode, 1)
        self.assertEqual(refused.stderr,
                         "r931ctl: the window refused: %s: not a profile file\n" % short)
        time.sleep(QUIET)
        self.assertEqual(commands(mouse.config_log()), [])

        profile = bytearray(self.s.profile_bytes(2))
        profile[16:19] = b"\x10\x04\x00"  # button 1: the middle button
        taken = os.path.join(self.s.root, "taken.config")
        with open(taken, "wb") as f:
            f.write(profile)
        done = self.s.ctl("import", taken)
        self.assertEqual((done.returncode, done.stderr), (0, ""))
        log = self.settled_log(mouse, (9, 8))
        self.assertEqual(commands(log), PROFILE_SWITCH)
        self.assertEqual(b"".join(r.payload for r in log[1:]), bytes(profile[16:16 + 512]))
        self.assertEqual(self.s.profile_bytes(0), bytes(profile))
        self.stop(proc)

    def test_ctl_without_the_window_then_the_window(self):
        mouse = self.s.start_mouse()
        status = self.s.ctl("status", "--json")
        self.assertEqual(status.returncode, 0, status.stderr)
        self.assertEqual(json.loads(status.stdout)["source"], "mouse")
        mouse.command("clear-log")
        done = self.s.ctl("profile", "3")
        self.assertEqual((done.returncode, done.stderr), (0, ""))
        log = mouse.config_log()
        self.assertEqual(commands(log), PROFILE_SWITCH)
        profile = self.s.profile_bytes(2)
        self.assertEqual(b"".join(r.payload for r in log[1:]), profile[16:16 + 512])
        mouse.command("clear-log")
        stage = self.s.ctl("stage", "2")
        self.assertEqual((stage.returncode, stage.stderr), (0, ""))
        self.assertEqual(commands(mouse.config_log()), [(6, 56)])
        self.assertEqual(mouse.config_log()[0].payload[19], 2)
        self.assertEqual(self.s.profile_bytes(2)[ACTIVE_STAGE_IN_FILE], 2)

        # A window started afterwards sends the profile r931ctl chose.
        mouse.command("clear-log")
        proc = self.s.start_program()
        log = self.settled_log(mouse, (5, 56))
        self.assertEqual(commands(log)[-len(CONNECTION_TAIL):], CONNECTION_TAIL)
        self.assertEqual(log[-len(CONNECTION_TAIL)].payload,
                         self.s.profile_bytes(2)[16 + 512:16 + 512 + 36])
        self.stop(proc)

    def test_window_started_while_ctl_holds_the_mouse_waits_for_it(self):
        mouse = self.s.start_mouse()
        # Makes the profiles, as the window's first start would.
        self.assertEqual(self.s.ctl("profile", "1").returncode, 0)
        mouse.command("clear-log")
        with open(self.s.device_lock, "w") as lock:
            fcntl.flock(lock, fcntl.LOCK_EX)  # as r931ctl holds it for its run
            proc = self.s.start_program()
            # The window runs (its socket answers) but leaves the mouse alone.
            def window_status():
                done = self.s.ctl("status", "--json")
                answer = json.loads(done.stdout) if done.returncode == 0 else {}
                return answer if answer.get("source") == "window" else None
            self.assertFalse(wait_until("the window's status", window_status)["present"])
            time.sleep(3 * QUIET)  # several of the monitor's cycles
            self.assertEqual(commands(mouse.config_log()), [])
            self.assertEqual(self.s.ctl("stage", "3").returncode, 3, "the window has no mouse yet")
        log = self.settled_log(mouse, (5, 56))
        self.assertEqual(commands(log), [INFO, INFO] + CONNECTION_TAIL)
        self.stop(proc)

    # The application rules dialog, typed into as a user does.
    def test_rules_dialog_stores_a_typed_application_on_ok(self):
        mouse, proc = self.shown_program(LANG="C.UTF-8")
        mouse.command("clear-log")
        rules = os.path.join(os.path.dirname(self.s.profile_folder), "app-profiles.ini")
        for confirm, expected in ((RULES_CANCEL, None), (RULES_OK, "[RULES]\nXmessage=2\n")):
            self.click(APP_RULES_BUTTON)
            dialog = wait_until("AppProfilesWnd", lambda: self.s.visible_window("AppProfilesWnd"))
            self.click_in(dialog, RULES_CLASS_EDIT)
            self.s.xdotool("windowfocus", "--sync", dialog)
            self.s.xdotool("type", "Xmessage")
            self.click_in(dialog, RULES_PROFILE_LIST)
            self.s.xdotool("key", "Down", "Return")
            time.sleep(0.3)
            self.click_in(dialog, RULES_ADD_BUTTON)
            self.click_in(dialog, confirm)
            wait_until("the dialog closed", lambda: not self.s.visible_window("AppProfilesWnd"))
            self.assertEqual(_read(rules), expected)
        self.assert_nothing_sent(mouse)
        self.stop(proc)

    def test_pick_takes_the_next_application_brought_to_the_front(self):
        self.desk = self.s.start_desktop()
        mouse, proc = self.shown_program(LANG="C.UTF-8")
        mouse.command("clear-log")
        xmessage = self.desk.start_window(["xmessage", "-geometry", "+0-0", "a game"], "Xmessage")
        self.click(APP_RULES_BUTTON)
        dialog = wait_until("AppProfilesWnd", lambda: self.s.visible_window("AppProfilesWnd"))
        self.click_in(dialog, RULES_PICK_BUTTON)
        time.sleep(0.3)
        # A person brings the game forward, then goes back to the dialog,
        # which has the game's class by then.
        self.desk.activate(xmessage)
        time.sleep(0.3)
        self.desk.activate(dialog)
        self.click_in(dialog, RULES_ADD_BUTTON)
        self.click_in(dialog, RULES_OK)
        wait_until("the dialog closed", lambda: not self.s.visible_window("AppProfilesWnd"))
        self.assertEqual(_read(self.rules_file()), "[RULES]\nXmessage=1\n")
        # The rule applies from now on: profile 1 is selected already.
        self.desk.activate(xmessage)
        time.sleep(QUIET)
        self.assert_nothing_sent(mouse)
        self.stop(proc)

    def rules_file(self):
        return os.path.join(self.s.home, "Documents", "R931", "app-profiles.ini")

    def test_ctl_rules_through_the_window(self):
        mouse, proc = self.connected_program()
        self.settled_log(mouse, (5, 56))
        wait_until("the window shown", self.s.window_viewable)
        # An edit of the mouse's settings not applied yet holds no rule back.
        self.open_pointer_tab()
        self.click(PRECISION_CHECK)
        mouse.command("clear-log")
        for args in (["rule", "add", "Xmessage", "2"], ["rule", "add", "my game", "1"],
                     ["rule", "fallback", "3"]):
            done = self.s.ctl(*args)
            self.assertEqual((done.returncode, done.stderr), (0, ""), args)
        self.assertEqual(_read(self.rules_file()),
                         "[RULES]\nXmessage=2\nmy game=1\n[SETTINGS]\nFALLBACK=3\n")
        listed = self.s.ctl("rules")
        self.assertEqual((listed.returncode, listed.stdout, listed.stderr),
                         (0, "rule\tXmessage\t2\nrule\tmy game\t1\nfallback\t3\n", ""))
        answer = json.loads(self.s.ctl("rules", "--json").stdout)
        self.assertEqual((answer["source"], answer["rules"][0], answer["fallback"]),
                         ("window", {"class": "Xmessage", "profile": 2}, 3))
        refused = self.s.ctl("rule", "remove", "Steam")
        self.assertEqual((refused.returncode, refused.stderr),
                         (1, "r931ctl: the window refused: no rule for \"Steam\"\n"))
        done = self.s.ctl("rule", "remove", "MY GAME")
        self.assertEqual((done.returncode, done.stderr), (0, ""))
        self.assertEqual(_read(self.rules_file()),
                         "[RULES]\nXmessage=2\n[SETTINGS]\nFALLBACK=3\n")
        self.assert_nothing_sent(mouse)
        # The edit is still there: the profile switch is refused for it.
        self.assertEqual(self.s.ctl("profile", "2").stderr,
                         "r931ctl: the window refused: unsaved changes\n")
        self.stop(proc)

    def test_ctl_rules_without_the_window(self):
        rules = self.rules_file()
        os.makedirs(os.path.dirname(rules))
        with open(rules, "w") as f:
            f.write("[RULES]\nSteam=2\nGame=7\n")
        left_out = "r931ctl: %s: rule \"Game=7\" left out: the profile must be 1, 2 or 3\n" % rules
        # No mouse, and the device lock held as another r931ctl's mouse
        # command holds it: the rules are only a file.
        with open(self.s.device_lock, "w") as lock:
            fcntl.flock(lock, fcntl.LOCK_EX)
            listed = self.s.ctl("rules")
            self.assertEqual((listed.returncode, listed.stdout, listed.stderr),
                             (0, "rule\tSteam\t2\nfallback\thand\n", left_out))
            done = self.s.ctl("rule", "add", "Xmessage", "2")
            self.assertEqual((done.returncode, done.stderr),
                             (0, left_out + "r931ctl: %s was written without the lines left out\n"
                              % rules))
            self.assertEqual(self.s.ctl("rule", "fallback", "1").returncode, 0)
            refused = self.s.ctl("rule", "add", "a=b", "1")
            self.assertEqual(refused.returncode, 2)
            self.assertEqual(_read(rules),
                             "[RULES]\nSteam=2\nXmessage=2\n[SETTINGS]\nFALLBACK=1\n")
            listed = self.s.ctl("rules", "--json")
            self.assertEqual((listed.returncode, listed.stderr), (0, ""))
            self.assertEqual(json.loads(listed.stdout),
                             {"source": "files", "rules": [{"class": "Steam", "profile": 2},
                                                           {"class": "Xmessage", "profile": 2}],
                              "fallback": 1, "leftOut": []})

    # Profiles that follow the application in front, under a real window
    # manager (openbox): xmessage's windows (class "Xmessage") ask for
    # profile 2, xfontsel's ("XFontSel") for profile 3; the program's own
    # window has no rule.
    FOLLOW_RULES = "[RULES]\nXmessage=2\nXFontSel=3\n"

    def following_desktop(self, settings="", rest=0, rules=None):
        """Writes the rules (and `settings`), starts openbox, the mouse and
        the program, then an xmessage and an xfontsel window away from the
        program's; brings the program's window to the front again and waits
        until profile index `rest` is selected and all is quiet. Sets
        self.desk, self.main, self.xmessage, self.xfontsel, self.mouse."""
        folder = os.path.join(self.s.home, "Documents", "R931")
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "app-profiles.ini"), "w") as f:
            f.write((self.FOLLOW_RULES if rules is None else rules) + settings)
        self.desk = self.s.start_desktop()
        self.mouse, proc = self.shown_program(LANG="C.UTF-8")
        self.main = [w for w in self.s.window_ids() if self.s.window_id_viewable(w)][0]
        # Below the program's window (800x572, placed in the middle).
        self.xmessage = self.desk.start_window(
            ["xmessage", "-geometry", "+0-0", "a game"], "Xmessage")
        self.xfontsel = self.desk.start_window(["xfontsel", "-geometry", "-0-0"], "XFontSel")
        self.desk.activate(self.main)
        wait_until("profile index %d selected" % rest, lambda: self.selected_profile() == rest)
        time.sleep(QUIET)
        # The profiles must be told apart by what the mouse receives.
        states = {self.s.profile_bytes(i)[STATE_IN_FILE[0]:STATE_IN_FILE[1]] for i in range(3)}
        self.assertEqual(len(states), 3)
        self.mouse.command("clear-log")
        return proc

    def selected_profile(self):
        found = re.search(r"^select=(\d+)$",
                          _read(os.path.join(self.s.profile_folder, "msProfile.ini")) or "", re.M)
        return int(found.group(1)) if found else None

    def assert_switched_to(self, index):
        """The mouse received profile `index` as its option sends it, and
        "select" names it."""
        state, table = self.sent_profile(self.mouse)
        profile = self.s.profile_bytes(index)
        self.assertEqual(state, profile[STATE_IN_FILE[0]:STATE_IN_FILE[1]])
        self.assertEqual(table, profile[IMAGE_IN_FILE[0]:IMAGE_IN_FILE[1]])
        self.assertEqual(self.selected_profile(), index)
        self.mouse.command("clear-log")

    def assert_not_switched(self, index):
        self.assert_nothing_sent(self.mouse)
        self.assertEqual(self.selected_profile(), index)

    def test_the_application_in_front_chooses_its_profile_and_the_others_return(self):
        # (settings, profile index chosen by hand first, windows brought to
        # the front with the profile index each brings, a window whose
        # profile is then already selected). Without a fallback the profile
        # chosen by hand comes back; with one, that profile.
        cases = (("", 1, [("xfontsel", 2), ("main", 1)], "xmessage"),
                 ("[SETTINGS]\nFALLBACK=3\n", None, [("xmessage", 1), ("main", 2)], "xfontsel"))
        self.in_own_sessions("settings", cases, self.check_following)

    def check_following(self, settings, by_hand, steps, already):
        proc = self.following_desktop(settings, rest=steps[-1][1] if by_hand is None else 0)
        if by_hand is not None:
            self.click(PROFILE_OPTIONS[by_hand])
            self.assert_switched_to(by_hand)
        # Each switch puts its profile's pointer settings on the desktop too,
        # as the option does (the speed is one of them).
        applied = lambda: (_read(self.s.pointer_log) or "").count("setMouseSpeed ")  # noqa: E731
        before = applied()
        for window, index in steps:
            self.desk.activate(getattr(self, window))
            self.assert_switched_to(index)
            before += 1
            wait_until("the pointer settings applied", lambda: applied() == before)
        # Its profile is selected already: nothing is sent or applied again.
        self.desk.activate(getattr(self, already))
        self.assert_not_switched(steps[-1][1])
        self.assertEqual(applied(), before)
        self.stop(proc)

    def test_a_wayland_application_in_front_chooses_its_profile_under_sway(self):
        # sway's own windows, seen through the compositor's toplevel list:
        # each new window takes the focus; one without a rule brings the
        # fallback back.
        flower, clickdot = "org.freedesktop.weston.flower", "org.freedesktop.weston.wayland-clickdot"
        folder = os.path.join(self.s.home, "Documents", "R931")
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "app-profiles.ini"), "w") as f:
            f.write("[RULES]\n%s=2\n%s=3\n[SETTINGS]\nFALLBACK=1\n" % (flower, clickdot))
        sway = WaylandDesktop(self.s)
        try:
            self.mouse, proc = self.shown_program(LANG="C.UTF-8", WAYLAND_DISPLAY=sway.socket)
            self.assertIn("watching the application in front through wlroots", self.s.trace(proc))
            wait_until("profile 1 selected", lambda: self.selected_profile() == 0)
            time.sleep(QUIET)
            self.mouse.command("clear-log")
            for client, index in (("weston-flower", 1), ("weston-clickdot", 2),
                                  ("weston-eventdemo", 0)):
                sway.start_client(client)
                self.assert_switched_to(index)
            sway.swaymsg("[app_id=%s] focus" % flower)
            self.assert_switched_to(1)
            self.stop(proc)
        finally:
            sway.close()

    def test_a_wayland_application_in_front_chooses_its_profile_under_gnome_shell(self):
        # The shell's focused window, reported by r931's extension: each new
        # window takes the focus; one without a rule brings the fallback
        # back, and so does closing every window.
        flower, clickdot = "org.freedesktop.weston.flower", "org.freedesktop.weston.wayland-clickdot"
        folder = os.path.join(self.s.home, "Documents", "R931")
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "app-profiles.ini"), "w") as f:
            f.write("[RULES]\n%s=2\n%s=3\n[SETTINGS]\nFALLBACK=1\n" % (flower, clickdot))
        gnome = GnomeDesktop(self.s, os.path.join(os.environ["R931_E2E_GNOME_EXTENSIONS"], "43",
                                                  GNOME_EXTENSION))
        try:
            self.mouse, proc = self.shown_program(LANG="C.UTF-8", XDG_CURRENT_DESKTOP="GNOME",
                                                  DBUS_SESSION_BUS_ADDRESS=gnome.bus)
            self.assertIn("watching the application in front through GNOME Shell",
                          self.s.trace(proc))
            wait_until("profile 1 selected", lambda: self.selected_profile() == 0)
            time.sleep(QUIET)
            self.mouse.command("clear-log")
            clients = []
            for client, index in (("weston-flower", 1), ("weston-clickdot", 2),
                                  ("weston-eventdemo", 0)):
                clients.append(gnome.start_client(client))
                self.assert_switched_to(index)
            clients[0].terminate()  # not in front: nothing changes
            clients[1].terminate()
            self.assert_not_switched(0)
            self.stop(proc)
        finally:
            gnome.close()

    def test_a_wayland_application_in_front_chooses_its_profile_under_kwin(self):
        # KWin's windows, reported by the program's KWin script: each new
        # window takes the focus; one without a rule brings the fallback
        # back. The program runs as KWin's user, who must read the script.
        flower, clickdot = "org.freedesktop.weston.flower", "org.freedesktop.weston.wayland-clickdot"
        folder = os.path.join(self.s.home, "Documents", "R931")
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "app-profiles.ini"), "w") as f:
            f.write("[RULES]\n%s=2\n%s=3\n[SETTINGS]\nFALLBACK=1\n" % (flower, clickdot))
        kwin = KwinDesktop(self.s)
        try:
            self.s.give_to(kwin)
            self.mouse, proc = self.shown_program(LANG="C.UTF-8", XDG_CURRENT_DESKTOP="KDE",
                                                  DBUS_SESSION_BUS_ADDRESS=kwin.bus)
            self.assertIn("watching the application in front through KWin", self.s.trace(proc))
            wait_until("profile 1 selected", lambda: self.selected_profile() == 0)
            time.sleep(QUIET)
            self.mouse.command("clear-log")
            for client, index in (("weston-flower", 1), ("weston-clickdot", 2),
                                  ("weston-eventdemo", 0)):
                kwin.start_client(client)
                self.assert_switched_to(index)
            self.stop(proc)
        finally:
            kwin.close()

    def test_a_short_flip_through_an_application_switches_nothing(self):
        proc = self.following_desktop()
        # Through xmessage's window and back, 100 ms apart: nothing.
        self.desk.activate(self.xmessage, self.main, pause=0.1)
        self.assert_not_switched(0)
        # Through it to xfontsel's, which stays: only xfontsel's profile.
        self.desk.activate(self.xmessage, self.xfontsel, pause=0.1)
        self.assert_switched_to(2)
        self.stop(proc)

    def test_unsaved_changes_hold_the_switch_back_until_applied_or_cancelled(self):
        self.in_own_sessions("end", ("apply", "cancel"), self.check_held_back)

    def check_held_back(self, end):
        proc = self.following_desktop()
        before = self.s.profile_bytes(0)
        self.open_pointer_tab()
        self.click(PRECISION_CHECK)
        self.desk.activate(self.xmessage)
        self.assert_not_switched(0)
        if end == "cancel":
            # The window hides, the window manager gives the front back to
            # xmessage, and its profile goes; the edit is dropped.
            self.click(CANCEL_BUTTON)
            wait_until("the window hidden", lambda: not self.s.window_viewable())
            self.assertEqual(self.desk.active_window(), int(self.xmessage))
            self.assert_switched_to(1)
            self.assertEqual(self.s.profile_bytes(0), before)
        else:
            # A person clicks Apply: the click also brings the window to the
            # front, so xmessage's held-back profile does not go. The edit
            # goes out and is saved; xmessage's profile follows when xmessage
            # comes to the front again.
            self.click(APPLY_BUTTON)
            self.settled_log(self.mouse, (6, 56))
            time.sleep(QUIET)  # longer than the settle time: nothing more goes
            self.assertEqual(commands(self.mouse.config_log()), [(9, 56)] * 9 + [(9, 8), (6, 56)])
            self.assertEqual(self.desk.active_window(), int(self.main, 0))
            self.assertEqual(self.selected_profile(), 0)
            saved = wait_until("the edit saved", lambda: (lambda b: b if b != before else None)(
                self.s.profile_bytes(0)))
            self.assertEqual(saved[PRECISION_IN_FILE], 1 - before[PRECISION_IN_FILE])
            self.mouse.command("clear-log")
            self.desk.activate(self.xmessage)
            self.assert_switched_to(1)
        self.stop(proc)

    # The library: five profiles made in its dialog, the fifth chosen from the
    # dialog, by the rule that names it and by r931ctl, each time sent as an
    # option sends a profile and stored as the selection; then deleted, with
    # the rule that chose it.
    def test_library_profiles_are_made_and_chosen_from_the_dialog_a_rule_and_ctl(self):
        proc = self.following_desktop(rules="[RULES]\nXmessage=@Game 5\n")
        fifth = os.path.join(self.s.profile_folder, "Game 5.config")
        dialog = self.open_library()
        for n in range(1, 6):
            self.click_in(dialog, LIBRARY_NAME_EDIT)
            self.s.xdotool("key", "ctrl+a")
            self.s.xdotool("type", "Game %d" % n)
            if n == 5:  # factory profile 2: it differs from profile 1, the one in use
                self.click_in(dialog, LIBRARY_SOURCE_LIST)
                self.s.xdotool("key", "Down", "Down", "Down", "Return")
                time.sleep(0.3)
            self.click_in(dialog, LIBRARY_NEW)
            wait_until("Game %d made" % n, lambda: os.path.exists(
                os.path.join(self.s.profile_folder, "Game %d.config" % n)))
        self.assertIn("count=8", _read(os.path.join(self.s.profile_folder, "msProfile.ini")))
        self.assert_nothing_sent(self.mouse)
        self.click_in(dialog, LIBRARY_USE)  # the new profile is the chosen row
        self.assert_switched_to_file(fifth, 7)
        self.close_library(dialog)

        # The rule for xmessage names the fifth; the window in front again
        # brings back the profile chosen by hand.
        self.click(PROFILE_OPTIONS[0])
        self.assert_switched_to(0)
        self.desk.activate(self.xmessage)
        self.assert_switched_to_file(fifth, 7)
        self.desk.activate(self.main)
        self.assert_switched_to(0)

        done = self.s.ctl("profile", "Game 5")
        self.assertEqual((done.returncode, done.stderr), (0, ""))
        self.assert_switched_to_file(fifth, 7)
        self.click(PROFILE_OPTIONS[0])
        self.assert_switched_to(0)

        # The rule goes with the profile, after the question that names it.
        dialog = self.open_library()
        self.click_in(dialog, LIBRARY_LIST)
        self.s.xdotool("key", "End")
        time.sleep(0.3)
        self.click_in(dialog, LIBRARY_DELETE)
        self.wait_for_box(proc, "Rules choose this profile for: Xmessage. "
                                "Delete the profile and those rules?")
        wait_until("Game 5 deleted", lambda: not os.path.exists(fifth))
        self.close_library(dialog)
        self.assertIn("count=7", _read(os.path.join(self.s.profile_folder, "msProfile.ini")))
        rules = _read(os.path.join(self.s.home, "Documents", "R931", "app-profiles.ini"))
        self.assertNotIn("Xmessage", rules)
        self.assertEqual(self.selected_profile(), 0)
        self.assert_nothing_sent(self.mouse)
        self.stop(proc)

    def open_library(self):
        self.click(LIBRARY_BUTTON)
        return wait_until("ProfileLibraryWnd",
                          lambda: self.s.visible_window("ProfileLibraryWnd"))

    def close_library(self, dialog):
        self.click_in(dialog, LIBRARY_CLOSE)
        wait_until("the library closed", lambda: not self.s.visible_window("ProfileLibraryWnd"))

    def assert_switched_to_file(self, path, index):
        """The mouse received the profile in `path` as an option sends one,
        and "select" is `index`."""
        state, table = self.sent_profile(self.mouse)
        profile = _read_bytes(path)
        self.assertEqual(state, profile[STATE_IN_FILE[0]:STATE_IN_FILE[1]])
        self.assertEqual(table, profile[IMAGE_IN_FILE[0]:IMAGE_IN_FILE[1]])
        self.assertEqual(self.selected_profile(), index)
        self.mouse.command("clear-log")


def _geometry(session, wid):
    """(x, y, width, height) of a window on the screen."""
    out = session.xdotool("getwindowgeometry", "--shell", wid)
    values = dict(line.split("=", 1) for line in out.split())
    return tuple(int(values[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))


def _xset_caps_lock(session):
    """"on" or "off", as `xset q` shows the server's Caps Lock."""
    out = subprocess.run(["xset", "q"], env=session.env(), capture_output=True,
                         text=True, check=True).stdout
    return re.search(r"Caps Lock:\s+(on|off)", out).group(1)


def _read_bytes(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except OSError:
        return None


def _read(path):
    try:
        with open(path) as f:
            return f.read()
    except OSError:
        return None


if __name__ == "__main__":
    unittest.main()
