"""Pictures of the profile library dialog over the main window, in English
and in Chinese, side by side in one PNG: a library of seven profiles, two
chosen by application rules, the fifth in use.

Usage: python3 bench/app/library_screens.py BINDIR OUTPUT.png
"""

import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from bench import click, connected_state, stop  # noqa: E402
from r931_session import Session, wait_until  # noqa: E402

LANGUAGES = {"en": "en_US.UTF-8", "zh": "zh_CN.UTF-8"}
LIBRARY_BUTTON = (122, 300)
AWAY = (1200, 1000)
SETTLE = 1.0
PROFILES = [("Arena", "factory 2"), ("Racing", "factory 3"), ("Strategy", "1"),
            ("Quake Live", "Arena")]
RULES = "[RULES]\nquake=@Arena\nxonotic=@Arena\nsteam=2\nforza=@Racing\n"


def dialog_shown(s):
    return s.visible_window("ProfileLibraryWnd")


def window_place(s, window):
    shell = dict(line.split("=", 1) for line in
                 s.xdotool("getwindowgeometry", "--shell", window).split())
    return int(shell["X"]), int(shell["Y"])


def shoot_language(s, mouse, lang, path):
    proc, window = connected_state(s, mouse, LANG=LANGUAGES[lang], LANGUAGE="")
    try:
        click(s, window, *LIBRARY_BUTTON)
        wait_until("the library", lambda: dialog_shown(s))
        s.xdotool("mousemove", "--sync", *AWAY)
        time.sleep(SETTLE)
        x, y = window_place(s, window)
        whole = path + ".whole.png"
        subprocess.run(["import", "-window", "root", whole], env=s.env(), check=True)
        subprocess.run(["convert", whole, "-crop", "800x572+%d+%d" % (x, y), "+repage", path],
                       check=True)
        os.remove(whole)
    finally:
        stop(proc)


def main():
    bindir, output = sys.argv[1:3]
    s = Session(bindir)
    pictures = []
    try:
        mouse = s.start_mouse()
        folder = os.path.join(s.home, "Documents", "R931")
        os.makedirs(folder, exist_ok=True)
        # The first start sets the library up; r931ctl then fills it.
        proc, _ = connected_state(s, mouse)
        stop(proc)
        for name, source in PROFILES:
            done = s.ctl("profile", "new", name, "--from", *source.split())
            if done.returncode != 0:
                sys.exit("r931ctl: " + done.stderr)
        with open(os.path.join(folder, "app-profiles.ini"), "w") as f:
            f.write(RULES)
        done = s.ctl("profile", "Racing")
        if done.returncode != 0:
            sys.exit("r931ctl: " + done.stderr)
        with tempfile.TemporaryDirectory() as work:
            for lang in LANGUAGES:
                picture = os.path.join(work, lang + ".png")
                shoot_language(s, mouse, lang, picture)
                pictures.append(picture)
            subprocess.run(["convert"] + pictures + ["+append", output], check=True)
    finally:
        s.close()
    print(output)


if __name__ == "__main__":
    main()
