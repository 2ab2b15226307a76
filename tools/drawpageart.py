#!/usr/bin/env python3
"""Draws the inspector pages' button faces into notation/pages/art/.

Run by hand when the art is redrawn; the build only embeds the .bmp files it
writes. The position buttons (NUDGE...) come in three states: 0 up,
1 pressed (shifted one pixel down and right), 2 disabled (in grey). The text
style toggles (BOLD, ITALIC, UNDERLINE, BOX) come in two: 0 off, 1 on (drawn
pressed, on a lighter ground). The background is pure blue, the colour the
buttons take as transparent. The bitmaps are those of tools/drawcontrolart.py
(8-bit, its colour table).

    python3 tools/drawpageart.py [output folder]
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from drawcontrolart import BLACK, FACE, LIGHT, MID, Picture  # noqa: E402

SIZE = 16


def triangle(pic, dx, dy, ink, way):
    """A solid arrow head pointing `way` (left, right, up, down)."""
    middle = SIZE // 2
    for step in range(5):
        low, high = middle - step, middle + step
        if way == "up":
            pic.hline(low + dx, high + dx, 5 + step + dy, ink)
        elif way == "down":
            pic.hline(low + dx, high + dx, 10 - step + dy, ink)
        elif way == "left":
            pic.vline(5 + step + dx, low + dy, high + dy, ink)
        else:
            pic.vline(10 - step + dx, low + dy, high + dy, ink)


def dot(pic, dx, dy, ink):
    """A round dot in the middle: back to where the element was."""
    cx, cy = SIZE // 2 - 0.5, SIZE // 2 - 0.5
    for y in range(SIZE):
        for x in range(SIZE):
            if (x - cx) ** 2 + (y - cy) ** 2 <= 9:
                pic.set(x + dx, y + dy, ink)


def bold(pic, dx, dy, ink):
    """A heavy B: two strokes wide."""
    left, top = 4 + dx, 3 + dy
    for x in (left, left + 1):
        pic.vline(x, top, top + 10, ink)
    for y in (top, top + 1, top + 4, top + 5, top + 8, top + 9):
        pic.hline(left, left + 6, y, ink)
    for x in (left + 6, left + 7):
        pic.vline(x, top + 1, top + 5, ink)
        pic.vline(x, top + 5, top + 9, ink)


def italic(pic, dx, dy, ink):
    """A slanted I with its serifs."""
    for row in range(10):
        x = 9 - row // 3 + dx
        pic.hline(x, x + 2, 3 + row + dy, ink)
    pic.hline(7 + dx, 12 + dx, 3 + dy, ink)
    pic.hline(4 + dx, 9 + dx, 12 + dy, ink)


def underline(pic, dx, dy, ink):
    """A U over a line."""
    left, top = 4 + dx, 2 + dy
    pic.vline(left, top, top + 8, ink)
    pic.vline(left + 7, top, top + 8, ink)
    pic.hline(left + 1, left + 7, top + 8, ink)
    pic.hline(left - 1, left + 9, top + 11, ink)


def box(pic, dx, dy, ink):
    """Lines of text inside a frame."""
    left, top, right, bottom = 2 + dx, 3 + dy, 13 + dx, 12 + dy
    pic.hline(left, right + 1, top, ink)
    pic.hline(left, right + 1, bottom, ink)
    pic.vline(left, top, bottom + 1, ink)
    pic.vline(right, top, bottom + 1, ink)
    for y in (top + 3, top + 6):
        pic.hline(left + 2, right - 1, y, ink)


POSITION = {
    "NUDGELEFT": lambda p, dx, dy, ink: triangle(p, dx, dy, ink, "left"),
    "NUDGERIGHT": lambda p, dx, dy, ink: triangle(p, dx, dy, ink, "right"),
    "NUDGEUP": lambda p, dx, dy, ink: triangle(p, dx, dy, ink, "up"),
    "NUDGEDOWN": lambda p, dx, dy, ink: triangle(p, dx, dy, ink, "down"),
    "NUDGENONE": dot,
}
STYLE = {"BOLD": bold, "ITALIC": italic, "UNDERLINE": underline, "BOX": box}


def write(folder, name, pic):
    with open(os.path.join(folder, name + ".bmp"), "wb") as out:
        out.write(pic.bmp())


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "notation", "pages", "art")
    os.makedirs(folder, exist_ok=True)
    for name, draw in POSITION.items():
        for state, (dx, dy, ink) in enumerate([(0, 0, BLACK), (1, 1, BLACK), (0, 0, MID)]):
            pic = Picture(SIZE, SIZE, FACE)
            draw(pic, dx, dy, ink)
            write(folder, "%s%d" % (name, state), pic)
    for name, draw in STYLE.items():
        for state, (dx, dy, ground) in enumerate([(0, 0, FACE), (1, 1, LIGHT)]):
            pic = Picture(SIZE, SIZE, ground)
            draw(pic, dx, dy, BLACK)
            write(folder, "%s%d" % (name, state), pic)


if __name__ == "__main__":
    main()
