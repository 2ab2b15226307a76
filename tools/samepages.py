#!/usr/bin/env python3
"""Whether two printed PDFs show the same pages.

    samepages.py <before.pdf> <after.pdf>
    samepages.py <before folder> <after folder>

Two PDFs are the same when they have as many pages and each page holds the
same words (texts and music symbols, as `pdftotext -bbox` reads them) at the
same places, to a point: every corner of each word's box within 1 pt of the
other's. A change to how pages are drawn or written (fewer operators, a scan
that starts later) must leave this unchanged. Given two folders, every PDF of
the first is compared with the one of the same name in the second.

Exit status 0 when everything is the same, 1 when something differs (the
first differences are printed), 2 on bad use.
"""
import html
import os
import re
import subprocess
import sys

TOLERANCE = 1.0   # points
SHOWN = 10        # differences printed for each file

PAGE = re.compile(r"<page [^>]*>(.*?)</page>", re.S)
WORD = re.compile(r'<word xMin="([-\d.]+)" yMin="([-\d.]+)" xMax="([-\d.]+)" yMax="([-\d.]+)">(.*?)</word>', re.S)


def pages(pdf):
    """Each page's words as (text, xMin, yMin, xMax, yMax), in reading order."""
    said = subprocess.run(["pdftotext", "-bbox", pdf, "-"], capture_output=True, check=True)
    text = said.stdout.decode("utf-8", errors="surrogateescape")
    return [[(html.unescape(w[4]),) + tuple(float(v) for v in w[:4]) for w in WORD.findall(page)]
            for page in PAGE.findall(text)]


def differences(before, after):
    """The first PDF's page count and what differs in the second, as lines
    (none: the same pages)."""
    a, b = pages(before), pages(after)
    if len(a) != len(b):
        return len(a), [f"{len(a)} pages, then {len(b)}"]
    found = []
    for number, (old, new) in enumerate(zip(a, b), start=1):
        if len(old) != len(new):
            found.append(f"page {number}: {len(old)} words, then {len(new)}")
            continue
        for old_word, new_word in zip(old, new):
            moved = any(abs(x - y) > TOLERANCE for x, y in zip(old_word[1:], new_word[1:]))
            if old_word[0] != new_word[0] or moved:
                found.append(f"page {number}: {old_word!r} became {new_word!r}")
    return len(a), found


def main():
    if len(sys.argv) != 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    first, second = sys.argv[1:]
    if os.path.isdir(first):
        names = sorted(n for n in os.listdir(first) if n.endswith(".pdf"))
        pairs = [(os.path.join(first, n), os.path.join(second, n)) for n in names]
    else:
        pairs = [(first, second)]
    same = True
    for before, after in pairs:
        if not os.path.exists(after):
            print(f"{after}: missing")
            same = False
            continue
        count, found = differences(before, after)
        if found:
            same = False
            print(f"{os.path.basename(before)}: differs")
            for line in found[:SHOWN]:
                print("  " + line)
            if len(found) > SHOWN:
                print(f"  ... and {len(found) - SHOWN} more")
        else:
            print(f"{os.path.basename(before)}: same ({count} pages)")
    return 0 if same else 1


if __name__ == "__main__":
    sys.exit(main())
