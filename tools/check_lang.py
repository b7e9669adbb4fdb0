#!/usr/bin/env python3
"""Checks the skin's language files.

Both files must be well-formed UTF-8 XML of the form
<Language name=".."><Text key=".." value=".."/>...</Language>, hold the same
keys once each with non-empty values, and cover every text key that the
program itself asks for (the list below) and every textKey / toolTipKey used
by the skin's layouts and menus. A value that contains "%" must be a format
with exactly one "%d" and no other "%", because the program formats such
texts with one integer and must never hand a "%s" to a formatter; or hold
only numbered places ("%1", "%2"), which Qt fills in without a formatter.

Usage: tools/check_lang.py [SKIN_DIR]     (default: skin/ of this repository)
Exit status 0 when everything holds, 1 otherwise (problems on stderr).
"""
import os
import re
import sys
import xml.etree.ElementTree as ET

LANGUAGE_FILES = ("lan_en.xml", "lan_cn.xml")

# Keys of the keyboard catalogue, exactly as the program spells them.
KEYBOARD_SUFFIXES = (
    ["LCtrl", "LShift", "LAlt", "LWin", "RCtrl", "RShift", "RAlt", "RWin"]
    + [chr(c) for c in range(ord("A"), ord("Z") + 1)]
    + [str(d) for d in range(1, 10)] + ["0"]
    + ["Enter", "Esc", "BackSpace", "Tab", "Space",
       "-", "=", "[", "]", "xiegang", ";", "'", "`", "<", ".", "/", "Caplk"]
    + ["F%d" % n for n in range(1, 13)]
    + ["Print Scr", "Scroll Lock", "Pause", "Insert", "Home", "Page Up",
       "Delete", "End", "Page Down", "Right", "Left", "Down", "Up",
       "Num Lock", "Num /", "Num *", "Num -", "Num +", "Num Enter"]
    + ["Num %d" % n for n in range(1, 10)]
    + ["Num 0", "Decimal", "App",
       "Launch App2", "Browaer Home", "Media Play Pause", "Browser Search",
       "Launch Mail", "Volume Up", "Volume Mute", "Media Stop", "Volume Down",
       "Browser Favorites", "Browser ForWard", "Browser Back",
       "Media Prev Track", "Media Next Track", "Computer", "Browser Refresh",
       "Launch Media Select", "Launch Media Select",
       "Power", "Sleep", "Wakeup"]
)

REQUIRED_KEYS = (
    ["keyboard_key_" + s for s in KEYBOARD_SUFFIXES]
    + ["mouse_key_left", "mouse_key_middle", "mouse_key_right",
       "mouse_key_forward", "mouse_key_back",
       "mouse_key_DPI_add", "mouse_key_DPI_sub", "mouse_key_DPI_loop"]
    + ["combo_open", "combo_new", "combo_revocation", "combo_save",
       "combo_copy", "combo_cut", "combo_paste", "combo_finde", "combo_all",
       "combo_narrow", "combo_magnify"]
    + ["media_text", "media_play", "media_stop", "media_prev", "media_next",
       "media_vol_sub", "media_vol_add", "media_mute", "web_text",
       "web_refresh", "wed_stop", "wed_back", "wed_forward", "wed_favorite",
       "web_search", "media_mypc", "media_calc", "media_mail"]
    + ["close_text", "key_double_text", "key_enable_text",
       "Record_text", "Stop_text"]
    + ["mouse_move_to_left_text", "mouse_move_to_right_text",
       "mouse_move_to_up_text", "mouse_move_to_down_text"]
    + ["message_text_%d" % n for n in (1, 2, 4, 6, 7, 8, 9, 16, 17, 20, 21, 22)]
    + ["message_update_text", "message_delete_text", "message_action_text",
       "message_delay_text"]
    # What a refused or failed file or mouse operation tells the user.
    + ["message_write_text", "message_macro_unchanged_text",
       "message_export_write_text", "message_import_write_text",
       "message_reset_write_text", "message_rename_taken_text",
       "message_rename_unsafe_text", "message_macro_unreadable_text",
       "message_import_large_text", "message_import_unreadable_text",
       "message_grab_refused_text", "message_grab_refused_key_text",
       "message_download_unread_text",
       "message_download_failed_text"]
)

# Texts the program formats with one integer.
FORMATTED_KEYS = ("message_text_16", "message_text_17")

FORMAT_RE = re.compile(r"%")
NUMBERED_RE = re.compile(r"%[1-9]")


def load_language(path, problems):
    """Returns {key: value} of one language file, or None when unreadable."""
    try:
        with open(path, "rb") as f:
            raw = f.read()
        raw.decode("utf-8")
        root = ET.fromstring(raw)
    except (OSError, UnicodeDecodeError, ET.ParseError) as err:
        problems.append("%s: %s" % (path, err))
        return None
    if root.tag != "Language" or not root.get("name"):
        problems.append("%s: root must be <Language name=...>" % path)
    texts = {}
    for node in root:
        if node.tag != "Text":
            problems.append("%s: unexpected element <%s>" % (path, node.tag))
            continue
        key, value = node.get("key"), node.get("value")
        if key is None or value is None:
            problems.append("%s: <Text> without key or value" % path)
            continue
        if key in texts:
            problems.append("%s: key %r appears twice" % (path, key))
        if not value.strip():
            problems.append("%s: key %r has an empty text" % (path, key))
        percents = len(FORMAT_RE.findall(value))
        numbered = percents and len(NUMBERED_RE.findall(value)) == percents
        if percents and not numbered and (percents != 1 or value.count("%d") != 1):
            problems.append("%s: key %r: a format must hold exactly one %%d "
                            "and no other %%, or only numbered places: %r" % (path, key, value))
        texts[key] = value
    for key in FORMATTED_KEYS:
        if key in texts and texts[key].count("%d") != 1:
            problems.append("%s: key %r must hold exactly one %%d" % (path, key))
    return texts


def used_keys(skin_dir, problems):
    """Returns {key: [files]} of the text keys the layouts and menus use."""
    used = {}
    for name in sorted(os.listdir(skin_dir)):
        if not name.endswith(".xml") or name in LANGUAGE_FILES:
            continue
        path = os.path.join(skin_dir, name)
        try:
            root = ET.parse(path).getroot()
        except ET.ParseError as err:
            problems.append("%s: %s" % (path, err))
            continue
        keys = []
        if root.tag == "ui":  # a Designer layout
            for prop in root.iter("property"):
                if prop.get("name") in ("textKey", "toolTipKey"):
                    text = prop.findtext("string")
                    if text:
                        keys.append(text)
        else:  # menus and anything else with textKey attributes
            for node in root.iter():
                for attr in ("textKey", "toolTipKey"):
                    if node.get(attr):
                        keys.append(node.get(attr))
        for key in keys:
            used.setdefault(key, []).append(name)
    return used


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    skin_dir = argv[1] if len(argv) > 1 else os.path.join(here, "..", "skin")
    problems = []
    languages = {}
    for name in LANGUAGE_FILES:
        texts = load_language(os.path.join(skin_dir, name), problems)
        if texts is not None:
            languages[name] = texts
    if len(languages) == len(LANGUAGE_FILES):
        en, cn = (set(languages[n]) for n in LANGUAGE_FILES)
        for key in sorted(en - cn):
            problems.append("%s lacks %r (present in %s)"
                            % (LANGUAGE_FILES[1], key, LANGUAGE_FILES[0]))
        for key in sorted(cn - en):
            problems.append("%s lacks %r (present in %s)"
                            % (LANGUAGE_FILES[0], key, LANGUAGE_FILES[1]))
    used = used_keys(skin_dir, problems)
    for name, texts in languages.items():
        for key in REQUIRED_KEYS:
            if key not in texts:
                problems.append("%s lacks required key %r" % (name, key))
        for key, files in sorted(used.items()):
            if key not in texts:
                problems.append("%s lacks %r used by %s"
                                % (name, key, ", ".join(sorted(set(files)))))
    for line in problems:
        print(line, file=sys.stderr)
    if problems:
        print("%d problem(s)" % len(problems), file=sys.stderr)
        return 1
    print("language files OK: %d keys, %d used by layouts and menus"
          % (len(next(iter(languages.values()))), len(used)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
