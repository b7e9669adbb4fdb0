"""Screenshots of the program's window for comparing its looks between two
builds: each tab, and the state pictures (hot, pushed, selected), in
English and in Chinese, with the simulated mouse connected. Each picture is
`import -window ID` (ImageMagick) of the window alone.

Usage: python3 bench/app/screens.py BINDIR OUTPUT_FOLDER
Compare two folders with bench/app/compare_screens.sh BEFORE AFTER.
"""

import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from bench import TABS, click, connected_state, stop  # noqa: E402
from r931_session import Session, wait_until  # noqa: E402

LANGUAGES = {"en": "en_US.UTF-8", "zh": "zh_CN.UTF-8"}
AWAY = (1200, 1000)  # a point of the screen off the window
SETTLE = 1.0  # seconds for a page to build and paint before its picture

# Window coordinates of controls in the skin's layouts.
CLOSE_BUTTON = (772, 23)
MIN_BUTTON = (740, 23)
SECOND_PROFILE = (85, 374)
FIRST_KEY_BUTTON = (288, 122)  # its mouse picture turns hot
SECOND_LIGHT_TILE = (422, 382)
SKIN_BUTTON = (708, 23)  # opens the skin chooser
FIRST_STAGE_COLOUR = (744, 101)  # on the DPI tab: opens the colour palette
PALETTE_TITLE = "Kelvro调色板"


def palette_shown(s):
    tree = subprocess.run(["xwininfo", "-root", "-tree"], env=s.env(), capture_output=True,
                          text=True).stdout
    return '"%s"' % PALETTE_TITLE in tree


def shoot(s, window, path):
    time.sleep(SETTLE)
    subprocess.run(["import", "-window", window, path], env=s.env(), check=True)


def move(s, window, point):
    s.xdotool("mousemove", "--sync", "--window", window, *point)


def away(s):
    s.xdotool("mousemove", "--sync", *AWAY)


def shoot_language(s, mouse, lang, output):
    proc, window = connected_state(s, mouse, LANG=LANGUAGES[lang], LANGUAGE="")
    try:
        def name(what):
            return os.path.join(output, "%s-%s.png" % (lang, what))

        away(s)
        shoot(s, window, name("tab0"))
        for i, tab in enumerate(TABS[1:], start=1):
            click(s, window, *tab)
            away(s)
            shoot(s, window, name("tab%d" % i))
        click(s, window, *TABS[0])
        for what, point in [("hot-close", CLOSE_BUTTON), ("hot-profile", SECOND_PROFILE),
                            ("hot-key", FIRST_KEY_BUTTON)]:
            move(s, window, point)
            shoot(s, window, name(what))
        # Pushed: held down, then let go off the button, which clicks nothing.
        move(s, window, MIN_BUTTON)
        s.xdotool("mousedown", 1)
        shoot(s, window, name("pushed-min"))
        away(s)
        s.xdotool("mouseup", 1)
        click(s, window, *TABS[1])
        move(s, window, SECOND_LIGHT_TILE)
        shoot(s, window, name("hot-tile"))
        away(s)
        # The dialogs are windows of their own: the whole screen.
        click(s, window, *SKIN_BUTTON)
        away(s)
        shoot(s, "root", name("skin-chooser"))
    finally:
        stop(proc)
    proc, window = connected_state(s, mouse, LANG=LANGUAGES[lang], LANGUAGE="")
    try:
        click(s, window, *TABS[1])
        # The palette opens where the pointer is: it moves away only once
        # the palette is up.
        s.xdotool("mousemove", "--sync", "--window", window, *FIRST_STAGE_COLOUR)
        s.xdotool("click", 1)
        wait_until("the palette", lambda: palette_shown(s))
        away(s)
        shoot(s, "root", os.path.join(output, "%s-palette.png" % lang))
    finally:
        stop(proc)


def main():
    bindir, output = sys.argv[1:3]
    os.makedirs(output, exist_ok=True)
    s = Session(bindir)
    try:
        mouse = s.start_mouse()
        for lang in LANGUAGES:
            shoot_language(s, mouse, lang, output)
    finally:
        s.close()
    print("\n".join(sorted(os.listdir(output))))


if __name__ == "__main__":
    main()
