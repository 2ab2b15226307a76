#!/usr/bin/env python3
"""Draws the mixer's pictures into mixer/art/.

Run by hand when the art is redrawn; the build only embeds the .bmp files it
writes. The bitmaps are those of tools/drawcontrolart.py (8-bit, its colour
table and its three key colours).

Button faces (mixer/art/faces, named by their files): the state buttons of
a track strip (MUTE, SOLO, PLAY, RECORD; 0 off, 1 on), the master strip's
speed buttons (QUARTER, HALF, ONE, DOUBLE, QUAD; 0 up, 1 pressed), its MIDI
In lamp (LIGHT; 0 out, 1 lit) and its MIDI Thru switch (THRU; 0 off, 1 on).
Their ground is pure blue, the colour the buttons take as transparent.

Fader pictures (mixer/art/faders, numbered): 5140 and 5141 the track strip's
volume track and thumb, 5142 and 5143 the master volume's, 5144 and 5145 the
horizontal speed fader's. Pure blue, green and red stand for the button
face, highlight and shadow, which the image manager puts in their place.

    python3 tools/drawmixerart.py [output folder]
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from drawcontrolart import (BLACK, DARK, FACE, HIGHLIGHT, INK_GREEN, INK_RED, LIGHT, MID,  # noqa: E402
                            SHADOW, WHITE, Picture, fader_thumb, fader_track, horizontal)

# A pixel alphabet, 5 rows high, of the characters the faces show.
FONT_CHARACTERS = "MSTHRU124/"
FONT_ROWS = [
    "10001 011 111 101 110 101 010 110 101 001",
    "11011 100 010 101 101 101 110 001 101 001",
    "10101 010 010 111 110 101 010 010 111 010",
    "10001 001 010 101 101 101 010 100 001 100",
    "10001 110 010 101 101 111 111 111 001 100",
]
GLYPHS = {ch: [row.split()[i] for row in FONT_ROWS] for i, ch in enumerate(FONT_CHARACTERS)}


def text(pic, words, dx, dy, colour):
    """`words` centred in `pic`, moved by (dx, dy)."""
    width = sum(len(GLYPHS[ch][0]) + 1 for ch in words) - 1
    left = (pic.width - width) // 2 + dx
    top = (pic.height - 5) // 2 + dy
    for ch in words:
        for row, bits in enumerate(GLYPHS[ch]):
            for col, bit in enumerate(bits):
                if bit == "1":
                    pic.set(left + col, top + row, colour)
        left += len(GLYPHS[ch][0]) + 1


def disc(pic, cx, cy, radius, colour):
    for y in range(pic.height):
        for x in range(pic.width):
            if (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= radius * radius:
                pic.set(x, y, colour)


def key(width, height, on, draw):
    """A small square key: raised when off, sunken and lit when on."""
    pic = Picture(width, height, FACE)
    if on:
        pic.bevel(0, 0, width, height, LIGHT, BLACK, WHITE)
    else:
        pic.bevel(0, 0, width, height, MID, WHITE, BLACK)
    draw(pic, 1 if on else 0)
    return pic


def track_faces():
    faces = {}
    for state in (0, 1):
        faces["MUTE%d" % state] = key(11, 10, state, lambda p, d: text(p, "M", d, d, INK_RED if d else BLACK))
        faces["SOLO%d" % state] = key(7, 10, state, lambda p, d: text(p, "S", d, d, INK_GREEN if d else BLACK))

        def play(p, d, lit=state):
            for step in range(4):   # a triangle pointing right
                p.vline(3 + step + d, 2 + step + d, 8 - step + d, INK_GREEN if lit else DARK)
        faces["PLAY%d" % state] = key(11, 10, 0, play)

        def record(p, d, lit=state):
            disc(p, 5.5, 5, 3, INK_RED if lit else DARK)
        faces["RECORD%d" % state] = key(11, 10, 0, record)
    return faces


def master_faces():
    faces = {}
    speeds = {"QUARTER": "1/4", "HALF": "1/2", "ONE": "1", "DOUBLE": "2", "QUAD": "4"}
    for name, label in speeds.items():
        for state in (0, 1):
            pic = Picture(20, 16, FACE)
            if state:
                pic.bevel(0, 0, 20, 16, MID, BLACK, WHITE)
            else:
                pic.bevel(0, 0, 20, 16, MID, WHITE, BLACK)
            text(pic, label, state, state, BLACK)
            faces["%s%d" % (name, state)] = pic
    for state in (0, 1):
        pic = Picture(16, 16, FACE)
        disc(pic, 8, 8, 6, BLACK)
        disc(pic, 8, 8, 5, INK_RED if state else DARK)
        if state:
            disc(pic, 6.5, 6.5, 1.5, WHITE)   # the glint of a lit lamp
        faces["LIGHT%d" % state] = pic
        pic = Picture(24, 16, FACE)
        if state:
            pic.bevel(0, 0, 24, 16, LIGHT, BLACK, WHITE)
        else:
            pic.bevel(0, 0, 24, 16, MID, WHITE, BLACK)
        text(pic, "THRU", state, state, INK_GREEN if state else BLACK)
        faces["THRU%d" % state] = pic
    return faces


def master_track():
    """36 x 99, vertical: the slot down the thumb's path (8, 0, 28, 99)."""
    pic = Picture(36, 99, FACE)
    pic.sunken(16, 6, 20, 93, BLACK)
    for y in range(8, 92, 10):
        pic.hline(5, 11, y, DARK)
        pic.hline(25, 31, y, DARK)
    return pic


def master_thumb():
    """20 x 26: a raised cap with a grip line through its middle (offset (9, 13))."""
    pic = Picture(20, 26, FACE)
    pic.raised(0, 0, 20, 26)
    pic.hline(2, 18, 13, BLACK)
    pic.hline(2, 18, 12, SHADOW)
    pic.hline(2, 18, 14, HIGHLIGHT)
    return pic


def speed_track():
    """107 x 24, horizontal: the slot along the thumb's path (0, 4, 107, 20)."""
    pic = Picture(24, 107, FACE)
    pic.sunken(10, 5, 14, 102, BLACK)
    for y in (5, 30, 53, 76, 101):   # the five speeds' marks
        pic.hline(4, 8, y, DARK)
        pic.hline(16, 20, y, DARK)
    return horizontal(pic)


def speed_thumb():
    """11 x 16: a raised cap with a grip line (offset (5, 7))."""
    pic = Picture(16, 11, FACE)
    pic.raised(0, 0, 16, 11)
    pic.hline(2, 14, 5, BLACK)
    return horizontal(pic)


FADERS = {
    5140: fader_track, 5141: fader_thumb,
    5142: master_track, 5143: master_thumb,
    5144: speed_track, 5145: speed_thumb,
}


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "mixer", "art")
    faces_folder = os.path.join(folder, "faces")
    faders_folder = os.path.join(folder, "faders")
    os.makedirs(faces_folder, exist_ok=True)
    os.makedirs(faders_folder, exist_ok=True)
    faces = dict(track_faces())
    faces.update(master_faces())
    for name, pic in faces.items():
        with open(os.path.join(faces_folder, name + ".bmp"), "wb") as out:
            out.write(pic.bmp())
    for number, draw in FADERS.items():
        with open(os.path.join(faders_folder, "fader%d.bmp" % number), "wb") as out:
            out.write(draw().bmp())


if __name__ == "__main__":
    main()
