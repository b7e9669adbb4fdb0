#!/usr/bin/env python3
"""Check that every file of the skin is well-formed, that res.xml names files
that exist, and that skin/INVENTORY.md lists exactly the pictures and text
keys the skin uses. The controls, menu entries, styles, ranges and groups the
program looks up by name are checked by the skin_names_tests (the names live
in src/app/ControlNames.h).

Usage: tools/check_skin_names.py [SKIN_DIR] [--strict]

Without --strict, pictures missing on disk and text keys missing from the
language files are reported as warnings (they are drawn and translated
separately); with --strict they are errors. Exit status 1 on any error.
"""
import os
import re
import sys
import xml.etree.ElementTree as ET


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
    """Adds the pictures and text keys a layout's widgets use."""
    for w in ET.parse(path).iter("widget"):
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

    # Every XML file of the skin must be well-formed; the layouts (<ui>) and
    # menus (<Menu>) among them are scanned for the pictures and keys they use.
    xml_files = sorted(f for f in os.listdir(skin) if f.endswith(".xml"))
    roots = {}
    for f in xml_files:
        try:
            roots[f] = ET.parse(os.path.join(skin, f)).getroot().tag
        except ET.ParseError as e:
            rep.error(f"{f}: not well-formed: {e}")

    for f in sorted(f for f, tag in roots.items() if tag == "ui"):
        scan_ui(os.path.join(skin, f), rep, used_pics, used_keys)

    for f in sorted(f for f, tag in roots.items() if tag == "Menu"):
        for e in ET.parse(os.path.join(skin, f)).getroot().iter("MenuElement"):
            if e.get("textKey"):
                used_keys.setdefault(e.get("textKey"), set()).add(f)
            if e.get("image"):
                used_pics.setdefault(picture_path(e.get("image")), set()).add(f)

    try:
        styles = ET.parse(os.path.join(skin, "styles.xml")).getroot()
        for s in styles.iter("Style"):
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
