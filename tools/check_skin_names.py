#!/usr/bin/env python3
"""Check that the skin holds every control, menu entry and style the program
looks up by name, with the ranges and list lengths the program relies on, and
that skin/INVENTORY.md lists exactly the pictures and text keys the skin uses.

Usage: tools/check_skin_names.py [SKIN_DIR] [--strict]

Without --strict, pictures missing on disk and text keys missing from the
language files are reported as warnings (they are drawn and translated
separately); with --strict they are errors. Exit status 1 on any error.
"""
import os
import re
import sys
import xml.etree.ElementTree as ET


def rng(prefix, lo, hi, suffix=""):
    return [f"{prefix}{i}{suffix}" for i in range(lo, hi + 1)]


# Controls each layout must hold (names as the program spells them).
REQUIRED = {
    "main.xml": [
        "root", "closebtn", "maxbtn", "restorebtn", "minbtn", "skinbtn", "web_btn", "btn_net", "menubtn", "dpi_btn",
        "ms_key_Op_tab", "ms_rich_Op_tab", "ms_macro_Op_tab", "ms_cursor_Op_tab", "key_tab_switch",
        *rng("mode_option_", 0, 2),
        "btn_apply", "btn_cancel", "btn_reset", "ms_pro_device_import_btn", "ms_pro_device_export_btn",
        "ms_pro_device_reset_btn", "setting_progress", "str_test",
    ],
    "Mouse_key.xml": [
        *rng("ms_key_", 0, 6), *rng("ms_key_", 0, 6, "_0"), "ms_dkey_0", "ms_tab_function",
        "ms_key_fct_combo", *rng("ms_key_fct_combo_", 11, 14), *rng("ms_key_fct_combo_", 21, 26),
        "ms_key_fct_edit_11", "ms_key_fct_edit_12", *rng("ms_key_fct_edit_", 15, 21), *rng("ms_key_fct_edit_", 23, 25),
        "ms_key_butt_keysave", "ms_key_butt_keydefalut",
    ],
    "Mouse_DPI.xml": [
        *[f"ms_DPI{n}_slider" for n in range(1, 6)], *rng("dpi_label_", 1, 5), *rng("ms_DPIcolor_btn_", 1, 5),
        *rng("dpi_check_", 1, 5), "report_slider", "report_rate_value",
    ],
    "Mouse_deng.xml": [
        *rng("light_mode_", 0, 3), "light_combo", "breath_combo_light", "breath_combo_speed", "blink_combo_light",
        "blink_combo_speed", "react_combo_light", "react_combo_speed", "close_combo_light", "close_combo_speed",
        "ms_deng_Color_Pallet",
    ],
    "Mouse_macro.xml": [
        "ms_MacroName_list", "ms_Macro_list", "new_macro_btn", "delete_macro_btn", "delete_macro_btn1",
        "insert_key_btn", "key_modify_btn", "key_delete_btn", "record_check", "record_label", "delay_check",
        "ms_key_butt_prosave", "ms_tab_macro_edit", "ms_macro_tab_saveorcancel", "ms_macro_btn_name_sub",
        "ms_MacroName", "ms_MacroMouseEvent",
        "ms_macro_btn_up", "ms_macro_btn_down", "ms_macro_btn_uptop", "ms_macro_btn_downbottom",
        "ms_macro_btn_delete", "ms_macro_btn_deleteall", "ms_macro_btn_cancel", "ms_macro_btn_save",
    ],
    "Mouse_cursor.xml": [
        "move_slider", "move_speed_value", "scroll_slider", "scroll_speed_value", "scroll_check", "click_slider",
        "move_check", "ms_point_speed_slider", "ms_gunlun_speed_edit", "ms_one_profile_default",
    ],
    "msgwnd.xml": ["MessageText", "confirm_btn", "cancel_btn", "closebtn"],
    "delay.xml": ["x_edit", "confirm_btn", "cancel_btn"],
    "name.xml": ["x_edit", "confirm_btn", "cancel_btn"],
    "marcoset.xml": ["MacroName_list", "check_end_1", "check_end_2", "check_end_3", "cir_num_edit",
                     "macro_btn_confirm", "macro_btn_cancel"],
    "Kbkeyset.xml": ["kb_name_edit", "kb_set_confirm", "kb_set_cancel"],
    "skin.xml": ["skin_image_btn", "skin_color_btn", "skin_image", "skin_color", "skin_tab", "skin_reset",
                 "skin_Custom"],
    "GmPalletDialog.xml": ["Pallet", "color_show_btn", "okbtn", "closebtn", *rng("ms_dpi_color_png_", 0, 29)],
}

# Slider ranges the program's tables rely on: (file, name) -> (minimum, maximum).
SLIDERS = {
    **{("Mouse_DPI.xml", f"ms_DPI{n}_slider"): (0, 8) for n in range(1, 6)},
    ("Mouse_DPI.xml", "report_slider"): (0, 3),
    ("Mouse_cursor.xml", "click_slider"): (1, 9),
    ("Mouse_cursor.xml", "move_slider"): (0, 10),
}

# Lists whose item count the program relies on: (file, name) -> (at least, at most or None).
ITEMS = {
    ("Mouse_key.xml", "ms_key_fct_combo"): (12, None),
    ("Mouse_key.xml", "ms_key_fct_combo_11"): (5, 5),
    ("Mouse_key.xml", "ms_key_fct_combo_12"): (2, 2),
    ("Mouse_key.xml", "ms_key_fct_combo_13"): (2, 2),
    ("Mouse_key.xml", "ms_key_fct_combo_14"): (3, 3),
    ("Mouse_key.xml", "ms_key_fct_combo_21"): (18, 18),
    ("Mouse_key.xml", "ms_key_fct_combo_22"): (3, 3),
    ("Mouse_key.xml", "ms_key_fct_combo_24"): (5, None),
    ("Mouse_key.xml", "ms_key_fct_combo_26"): (11, 11),
    **{("Mouse_deng.xml", n): (5, 5) for n in
       ("breath_combo_speed", "blink_combo_speed", "react_combo_speed", "close_combo_speed")},
    **{("Mouse_deng.xml", n): (1, None) for n in
       ("light_combo", "breath_combo_light", "blink_combo_light", "react_combo_light", "close_combo_light")},
}

# Options that must be radio buttons sharing one parent (one group), per file.
GROUPS = {
    "main.xml": [["ms_key_Op_tab", "ms_rich_Op_tab", "ms_macro_Op_tab", "ms_cursor_Op_tab"], rng("mode_option_", 0, 2)],
    "Mouse_DPI.xml": [rng("dpi_check_", 1, 5)],
    "Mouse_deng.xml": [rng("light_mode_", 0, 3)],
}

# Page tags the main window builds from files, and the files.
TAGS = {"kb_Key_UI": "keyboard_key.xml", "kb_Deng_UI": "keyboard_deng.xml", "kb_Macro_UI": "keyboard_macro.xml",
        "MS_Deng_UI": "Mouse_deng.xml", "MS_Macro_UI": "Mouse_macro.xml", "MS_Key_UI": "Mouse_key.xml",
        "MP_deng_UI": "MousePad_deng.xml", "MS_DPI_UI": "Mouse_DPI.xml", "MS_CURSOR_UI": "Mouse_cursor.xml",
        "kb_CURSOR_UI": "Mouse_cursor.xml"}
MAIN_TAGS = ["MS_Key_UI", "MS_DPI_UI", "MS_Deng_UI", "MS_Macro_UI", "MS_CURSOR_UI"]

MENUS = {
    "keymenu.xml": [*rng("ms_normal_", 0, 8), *rng("ms_dpi_", 0, 2), *rng("ms_combo_", 0, 13), *rng("ms_media_", 0, 17),
                    "ms_three_btn", "ms_enable_btn", "ms_keyboard_btn", "ms_macro_btn"],
    "menu.xml": [],
    "menu1.xml": [],
    "insertKey.xml": rng("insert_key_", 0, 4),
    "macroname.xml": rng("macro_name_", 0, 4),
    "macroaction.xml": rng("macro_action_", 0, 1),
}

STYLES = ["macro_up_style", "macro_down_style", "macro_mouse_style", "macro_key_style", "macro_delay_icon_style",
          "macro_delay_time_style", "macro_label_mouse_style", "macro_label_keyboard_style", "macro_label_text_style",
          "macro_label_down_style", "macro_label_up_style"]

RES_IDS = ["XML_MAIN", "XML_MSG"]

PICTURE_PROPS = {"bkimage", "normalimage", "hotimage", "pushedimage", "selectedimage", "disabledimage"}
KEY_PROPS = {"textKey", "toolTipKey"}


class Report:
    def __init__(self, strict):
        self.strict, self.errors, self.warnings = strict, [], []

    def error(self, msg):
        self.errors.append(msg)

    def soft(self, msg):
        (self.errors if self.strict else self.warnings).append(msg)


def picture_path(value):
    m = re.search(r"file='([^']*)'", value)
    return (m.group(1) if m else value).strip()


def widget_props(w):
    """Direct properties of a .ui widget: name -> (type, text)."""
    out = {}
    for p in w.findall("property"):
        child = next(iter(p), None)
        if child is None:
            continue
        out[p.get("name")] = (child.tag, (child.text or "").strip())
    return out


def scan_ui(path, rep, used_pics, used_keys):
    """Returns {name: [widget elements]} and a parent map."""
    tree = ET.parse(path)
    widgets = {}
    parent_of = {}
    for parent in tree.iter():
        for child in parent:
            parent_of[child] = parent
    for w in tree.iter("widget"):
        widgets.setdefault(w.get("name"), []).append(w)
        props = widget_props(w)
        for name, (_, text) in props.items():
            if name in PICTURE_PROPS and text:
                used_pics.setdefault(picture_path(text), set()).add(os.path.basename(path))
            if name in KEY_PROPS and text:
                used_keys.setdefault(text, set()).add(os.path.basename(path))
        if props.get("itemTextKeys", ("", ""))[1] == "true":
            for item in w.findall("item/property[@name='text']/string"):
                used_keys.setdefault((item.text or "").strip(), set()).add(os.path.basename(path))
        if props.get("userdata") and w.get("name") == "skin_image_btn":
            used_pics.setdefault(picture_path(props["userdata"][1]), set()).add(os.path.basename(path))
    return widgets, parent_of


def read_inventory(path):
    """Pictures and keys listed; those marked as used by "program" are set by
    the program at run time, not by a file of the skin."""
    pics, keys = set(), set()
    program_pics, program_keys = set(), set()
    section = None
    with open(path, encoding="utf-8") as f:
        for line in f:
            if line.startswith("## "):
                section = line[3:].strip().lower()
                continue
            cells = [c.strip() for c in line.strip().strip("|").split("|")]
            if not line.startswith("|") or len(cells) < 2 or cells[0] in ("path", "key") or set(cells[0]) <= {"-"}:
                continue
            by_program = len(cells) >= 3 and "program" in [c.strip() for c in cells[2].split(",") + cells[-1].split(",")]
            (pics if section == "pictures" else keys).add(cells[0])
            if by_program:
                (program_pics if section == "pictures" else program_keys).add(cells[0])
    return pics, keys, program_pics, program_keys


def language_keys(path):
    try:
        return {t.get("key") for t in ET.parse(path).getroot().iter("Text")}
    except (OSError, ET.ParseError):
        return None


def main(argv):
    strict = "--strict" in argv
    args = [a for a in argv if not a.startswith("--")]
    skin = args[0] if args else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "skin")
    rep = Report(strict)
    used_pics, used_keys = {}, {}

    # Every XML file of the skin must be well-formed.
    xml_files = sorted(f for f in os.listdir(skin) if f.endswith(".xml"))
    for f in xml_files:
        try:
            ET.parse(os.path.join(skin, f))
        except ET.ParseError as e:
            rep.error(f"{f}: not well-formed: {e}")

    layouts = {}
    ui_files = set(REQUIRED) | set(TAGS.values())
    for f in sorted(ui_files):
        path = os.path.join(skin, f)
        if not os.path.exists(path):
            rep.error(f"{f}: missing layout")
            continue
        try:
            layouts[f] = scan_ui(path, rep, used_pics, used_keys)
        except ET.ParseError:
            continue

    for f, names in REQUIRED.items():
        if f not in layouts:
            continue
        widgets = layouts[f][0]
        for n in names:
            if n not in widgets:
                rep.error(f"{f}: no control named {n!r}")

    for (f, n), (lo, hi) in SLIDERS.items():
        for w in layouts.get(f, ({}, {}))[0].get(n, []):
            props = widget_props(w)
            got = (int(props.get("minimum", ("", "0"))[1]), int(props.get("maximum", ("", "99"))[1]))
            if w.get("class") != "QSlider" or got != (lo, hi):
                rep.error(f"{f}: {n} must be a QSlider from {lo} to {hi}, is {w.get('class')} {got}")

    for (f, n), (lo, hi) in ITEMS.items():
        for w in layouts.get(f, ({}, {}))[0].get(n, []):
            count = len(w.findall("item"))
            if count < lo or (hi is not None and count > hi):
                rep.error(f"{f}: {n} has {count} entries, needs {lo}" + ("" if hi is None else f" to {hi}"))

    for f, groups in GROUPS.items():
        if f not in layouts:
            continue
        widgets, parent_of = layouts[f]
        for group in groups:
            parents = {id(parent_of.get(widgets[n][0])) for n in group if n in widgets}
            classes = {widgets[n][0].get("class") for n in group if n in widgets}
            if len(parents) != 1 or classes != {"QRadioButton"}:
                rep.error(f"{f}: options {group[0]}.. must be radio buttons under one parent")
            others = [c.get("name") for c in parent_of.get(widgets[group[0]][0], []) if c.tag == "widget"
                      and c.get("class") == "QRadioButton" and c.get("name") not in group] if group[0] in widgets else []
            if others:
                rep.error(f"{f}: options {others} share the group of {group[0]}")

    if "main.xml" in layouts:
        tags = [widget_props(w).get("tag", ("", ""))[1] for ws in layouts["main.xml"][0].values() for w in ws]
        for t in MAIN_TAGS:
            if t not in tags:
                rep.error(f"main.xml: no page placeholder with tag {t!r}")
        for t in tags:
            if t and t not in TAGS:
                rep.error(f"main.xml: unknown page tag {t!r}")

    for f, names in MENUS.items():
        path = os.path.join(skin, f)
        if not os.path.exists(path):
            rep.error(f"{f}: missing menu")
            continue
        try:
            root = ET.parse(path).getroot()
        except ET.ParseError:
            continue
        if root.tag != "Menu":
            rep.error(f"{f}: root element must be <Menu>")
        entries = list(root.iter("MenuElement"))
        have = [e.get("name") for e in entries]
        for n in names:
            if n not in have:
                rep.error(f"{f}: no menu entry {n!r}")
        for e in entries:
            if not e.get("textKey"):
                rep.error(f"{f}: entry {e.get('name')!r} has no textKey")
            else:
                used_keys.setdefault(e.get("textKey"), set()).add(f)
            if e.get("image"):
                used_pics.setdefault(picture_path(e.get("image")), set()).add(f)
        dup = {n for n in have if have.count(n) > 1}
        if dup:
            rep.error(f"{f}: duplicate entries {sorted(dup)}")

    try:
        styles = ET.parse(os.path.join(skin, "styles.xml")).getroot()
        have = {s.get("name"): s for s in styles.iter("Style")}
        for n in STYLES:
            if n not in have:
                rep.error(f"styles.xml: no style {n!r}")
        for s in have.values():
            if s.get("image"):
                used_pics.setdefault(picture_path(s.get("image")), set()).add("styles.xml")
    except (OSError, ET.ParseError) as e:
        rep.error(f"styles.xml: {e}")

    try:
        with open(os.path.join(skin, "style.qss"), encoding="utf-8") as f:
            for m in re.finditer(r"url\(\s*[\"']?([^\"')]+)[\"']?\s*\)", f.read()):
                used_pics.setdefault(m.group(1).strip(), set()).add("style.qss")
    except OSError as e:
        rep.error(f"style.qss: {e}")

    try:
        res = {l.get("id"): l.get("file") for l in ET.parse(os.path.join(skin, "res.xml")).getroot().iter("Layout")}
        for i in RES_IDS:
            if i not in res:
                rep.error(f"res.xml: no layout id {i!r}")
        for i, f in res.items():
            if not f or not os.path.exists(os.path.join(skin, f)):
                rep.error(f"res.xml: {i} names a missing file {f!r}")
    except (OSError, ET.ParseError) as e:
        rep.error(f"res.xml: {e}")

    inv_path = next((os.path.join(skin, n) for n in ("INVENTORY.md", "INVENTORY.txt")
                     if os.path.exists(os.path.join(skin, n))), None)
    if inv_path is None:
        rep.error("INVENTORY.md: missing")
    else:
        inv_pics, inv_keys, program_pics, program_keys = read_inventory(inv_path)
        for p in sorted(set(used_pics) - inv_pics):
            rep.error(f"INVENTORY.md: picture {p} (used in {', '.join(sorted(used_pics[p]))}) is not listed")
        for p in sorted(inv_pics - set(used_pics) - program_pics):
            rep.error(f"INVENTORY.md: picture {p} is listed but no file uses it")
        for k in sorted(set(used_keys) - inv_keys):
            rep.error(f"INVENTORY.md: text key {k} (used in {', '.join(sorted(used_keys[k]))}) is not listed")
        for k in sorted(inv_keys - set(used_keys) - program_keys):
            rep.error(f"INVENTORY.md: text key {k} is listed but no file uses it")

        used_pics.update({p: {"program"} for p in program_pics if p not in used_pics})
        used_keys.update({k: {"program"} for k in program_keys if k not in used_keys})

    for p in sorted(used_pics):
        if not os.path.exists(os.path.join(skin, p)):
            rep.soft(f"picture {p} does not exist")
    for lang in ("lan_en.xml", "lan_cn.xml"):
        keys = language_keys(os.path.join(skin, lang))
        if keys is None:
            rep.soft(f"{lang}: missing or unreadable")
            continue
        missing = sorted(set(used_keys) - keys)
        if missing:
            rep.soft(f"{lang}: {len(missing)} keys without text: {', '.join(missing)}")

    for w in rep.warnings:
        print("warning:", w)
    for e in rep.errors:
        print("error:", e)
    print(f"skin check: {len(rep.errors)} errors, {len(rep.warnings)} warnings")
    return 1 if rep.errors else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
