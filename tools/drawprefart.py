#!/usr/bin/env python3
"""Draws the preference pages' button faces into preferences/art/.

Run by hand when the art is redrawn; the build only embeds the .bmp files it
writes. The test-note button (TEST) comes in three states: 0 up, 1 pressed
(shifted one pixel down and right), 2 disabled (in grey): a note head with
its stem beside the word. The background is pure blue, the colour the
button takes as transparent. The bitmaps are those of
tools/drawcontrolart.py (8-bit, its colour table).

    python3 tools/drawprefart.py [output folder]
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from drawcontrolart import BLACK, FACE, MID, Picture  # noqa: E402

WIDTH, HEIGHT = 28, 16

# A 3 x 5 pixel alphabet of the letters drawn here.
LETTERS = {
    "T": ["111", "010", "010", "010", "010"],
    "E": ["111", "100", "110", "100", "111"],
    "S": ["011", "100", "010", "001", "110"],
}


def word(pic, text, left, top, ink):
    for i, ch in enumerate(text):
        for dy, row in enumerate(LETTERS[ch]):
            for dx, bit in enumerate(row):
                if bit == "1":
                    pic.set(left + 4 * i + dx, top + dy, ink)


def note(pic, left, top, ink):
    """A filled note head with a stem going up."""
    for dy, row in enumerate(["0110", "1111", "1111", "0110"]):
        for dx, bit in enumerate(row):
            if bit == "1":
                pic.set(left + dx, top + 7 + dy, ink)
    pic.vline(left + 3, top, top + 8, ink)
    pic.set(left + 4, top + 1, ink)
    pic.set(left + 5, top + 2, ink)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "preferences", "art")
    os.makedirs(folder, exist_ok=True)
    for state, (dx, dy, ink) in enumerate([(0, 0, BLACK), (1, 1, BLACK), (0, 0, MID)]):
        pic = Picture(WIDTH, HEIGHT, FACE)
        note(pic, 3 + dx, 2 + dy, ink)
        word(pic, "TEST", 11 + dx, 6 + dy, ink)
        with open(os.path.join(folder, "TEST%d.bmp" % state), "wb") as out:
            out.write(pic.bmp())


if __name__ == "__main__":
    main()
