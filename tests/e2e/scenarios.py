"""What a person does with the program, each scenario a test: the built program
on a display of its own with an empty profile, driven by keys (menus by their
mnemonics, dialogs filled by typing), judged by window names, files
on disk and features of screenshots.

A scenario that waits for a fix elsewhere in the program is marked
@waits_for(reason); it is skipped, and CTest reports it as not run, until the
mark is taken away (E2E_RUN_WAITING=1 runs it meanwhile, to try a fix).
"""

import os
import re
import shutil
import signal
import struct
import subprocess
import tempfile
import time
import unittest

import desktop

SCENARIO_SECONDS = 150   # within the CTest timeout (180 s), so a scenario cleans up after itself
MAIN_WINDOW = r"(?i)^staffwright"


def waits_for(reason):
    """Skips a scenario until a fix it needs is in; E2E_RUN_WAITING=1 runs it anyway."""
    if os.environ.get("E2E_RUN_WAITING") == "1":
        return lambda scenario: scenario
    return unittest.skip(f"waits for {reason}")


def midi_file(path, bars=2, scale=(60, 62, 64, 65, 67, 69, 71, 72)):
    """A type 1 MIDI file: a conductor track (4/4, 120 a quarter) and a track
    of quarter notes, the keys of `scale` (C4 up to C5) and again, `bars`
    measures of them, 480 ticks a quarter."""
    melody_file(path, [(scale[index % len(scale)], 480) for index in range(bars * 4)])


def midi_delta(ticks):
    """A MIDI file's variable-length number of ticks."""
    groups = [ticks & 0x7F]
    while ticks > 0x7F:
        ticks >>= 7
        groups.insert(0, 0x80 | (ticks & 0x7F))
    return bytes(groups)


def melody_file(path, notes, beats=4, staves=1):
    """A type 1 MIDI file: a conductor track (`beats` quarters a measure, 120
    a quarter) and `staves` tracks, each on a channel of its own, of `notes`,
    (key, length in ticks) one after the other, 480 ticks a quarter; a tuple
    of keys in place of a key is a chord."""
    staves_file(path, [notes] * staves, beats)


def staves_file(path, staves, beats=4):
    """As melody_file, a track of its own for each list of notes in `staves`."""
    def track(events):
        body = b"".join(events) + b"\x00\xff\x2f\x00"
        return b"MTrk" + struct.pack(">I", len(body)) + body

    conductor = track([b"\x00\xff\x58\x04" + bytes([beats]) + b"\x02\x18\x08", b"\x00\xff\x51\x03\x07\xa1\x20"])
    tracks = []
    for channel, notes in enumerate(staves):
        events = []
        for key, length in notes:
            keys = key if isinstance(key, tuple) else (key,)
            events.extend(bytes([0, 0x90 | channel, k, 90]) for k in keys)
            events.append(midi_delta(length) + bytes([0x80 | channel, keys[0], 0]))
            events.extend(bytes([0, 0x80 | channel, k, 0]) for k in keys[1:])
        tracks.append(track(events))
    with open(path, "wb") as out:
        out.write(b"MThd" + struct.pack(">IHHH", 6, 1, 1 + len(staves), 480) + conductor + b"".join(tracks))


def played_file(path, notes, beats=4):
    """A type 1 MIDI file: a conductor track (`beats` quarters a measure, 120
    a quarter) and one track of `notes`, each (key, start, length) in ticks,
    480 a quarter, as a player strikes and holds them: a start may fall a
    few ticks off its beat, notes may overlap."""
    def track(timed):
        body, now = b"", 0
        for tick, data in sorted(timed, key=lambda event: (event[0], event[1][0] & 0xF0 == 0x90)):
            body += midi_delta(tick - now) + data
            now = tick
        body += b"\x00\xff\x2f\x00"
        return b"MTrk" + struct.pack(">I", len(body)) + body

    conductor = track([(0, b"\xff\x58\x04" + bytes([beats]) + b"\x02\x18\x08"), (0, b"\xff\x51\x03\x07\xa1\x20")])
    events = []
    for key, start, length in notes:
        events.append((start, bytes([0x90, key, 90])))
        events.append((start + length, bytes([0x80, key, 0])))
    with open(path, "wb") as out:
        out.write(b"MThd" + struct.pack(">IHHH", 6, 1, 2, 480) + conductor + track(events))


def early_chord_bars(path, bars, early):
    """`bars` bars of 4/4 played (played_file): a chord C4-E4-G4, A4, a chord
    E4-G4-C5 and A4 again, quarters held a little short, every stem up;
    every bar's first chord after the first is struck `early` ticks (480 a
    quarter) before its bar line, so the page shows it at its bar's start."""
    notes = []
    for bar in range(bars):
        at = bar * 1920
        struck = at - early if bar else at
        notes += [(key, struck, at + 460 - struck) for key in (60, 64, 67)]
        notes += [(69, at + 480, 460)]
        notes += [(key, at + 960, 460) for key in (64, 67, 72)]
        notes += [(69, at + 1440, 460)]
    played_file(path, notes)


def pdf_facts(path):
    """A PDF file's page count and page size, as pdfinfo tells them; None while it cannot be read."""
    done = subprocess.run(["pdfinfo", path], capture_output=True, text=True, timeout=desktop.TOOL_SECONDS * desktop.slowdown())
    if done.returncode != 0:
        return None
    facts = dict(line.split(":", 1) for line in done.stdout.splitlines() if ":" in line)
    return {"pages": int(facts["Pages"]), "size": facts["Page size"].strip()}


def pdf_numbers(path):
    """The numbers a PDF file prints (its words of digits alone: measure
    numbers, a tempo, page numbers), in reading order, each as (page, text,
    x, y) of its box's top left corner in points (pdftotext -bbox)."""
    done = subprocess.run(["pdftotext", "-bbox", path, "-"], capture_output=True, text=True,
                          timeout=desktop.TOOL_SECONDS * desktop.slowdown(), check=True)
    page, numbers = 0, []
    for line in done.stdout.splitlines():
        if "<page " in line:
            page += 1
        word = re.search(r'<word xMin="([-\d.]+)" yMin="([-\d.]+)"[^>]*>(\d+)</word>', line)
        if word:
            numbers.append((page, word.group(3), float(word.group(1)), float(word.group(2))))
    return numbers


def dark_runs(column):
    """The runs of rows of `column` holding dark pixels, top down, each
    [first, last]."""
    found, inside = [], False
    for row, count in enumerate(column.dark_counts(128)):
        if count and not inside:
            found.append([row, row])
        elif count:
            found[-1][1] = row
        inside = count > 0
    return found


def first_page(path, dpi=36):
    """A PDF file's first page rendered in grey at `dpi` (pdftoppm)."""
    done = subprocess.run(["pdftoppm", "-gray", "-r", str(dpi), "-f", "1", "-l", "1", path],
                          capture_output=True, timeout=desktop.TOOL_SECONDS * desktop.slowdown(), check=True)
    header = re.match(rb"P5\s+(\d+)\s+(\d+)\s+255\s", done.stdout)
    width, height = int(header.group(1)), int(header.group(2))
    grey = done.stdout[header.end():]
    rgb = bytes(value for value in grey for _ in range(3))
    return desktop.Image(width, height, rgb)


def solid_blocks(image, matches, least):
    """The 4-connected regions of pixels that `matches` (r, g, b) of at least
    `least` pixels filling nine tenths of their bounding box or more, each as
    (count, (left, top, right, bottom))."""
    width, height, rgb = image.width, image.height, image.rgb
    inside = bytearray(width * height)
    for i in range(width * height):
        if matches(rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]):
            inside[i] = 1
    blocks = []
    for start in range(width * height):
        if inside[start] != 1:
            continue
        inside[start] = 2
        stack, count = [start], 0
        left, top, right, bottom = width, height, -1, -1
        while stack:
            i = stack.pop()
            count += 1
            x, y = i % width, i // width
            left, top, right, bottom = min(left, x), min(top, y), max(right, x), max(bottom, y)
            for j in ((i - 1) if x > 0 else -1, (i + 1) if x + 1 < width else -1,
                      i - width, i + width):
                if 0 <= j < width * height and inside[j] == 1:
                    inside[j] = 2
                    stack.append(j)
        area = (right - left + 1) * (bottom - top + 1)
        if count >= least and count >= 0.9 * area:
            blocks.append((count, (left, top, right, bottom)))
    return blocks


def first_page_ink(path, dpi=36):
    """The leftmost column and topmost row of dark pixels on a PDF file's
    first page, rendered at `dpi`."""
    image = first_page(path, dpi)
    rows = [y for y, count in enumerate(image.dark_counts(128)) if count]
    columns = [x for x, count in enumerate(image.dark_columns(128)) if count]
    return (columns[0], rows[0]) if rows else None


def midi_note_ons(path):
    """How many note-ons (velocity above 0) a standard MIDI file holds."""
    return len(midi_keys(path))


def midi_keys(path):
    """The keys of a standard MIDI file's note-ons (velocity above 0), in file order."""
    return [key for _, key, _, _ in midi_notes(path)]


def midi_events(path):
    """The channel and meta events of a standard MIDI file's tracks in file
    order, each as (track, tick, status, data): a meta event's status is
    0xFF and its data the type byte and then its bytes, a system exclusive
    event's data its bytes."""
    with open(path, "rb") as file:
        data = file.read()
    events, at, track_index = [], 14, -1
    while at + 8 <= len(data):
        kind, length = data[at:at + 4], struct.unpack(">I", data[at + 4:at + 8])[0]
        body, at = data[at + 8:at + 8 + length], at + 8 + length
        if kind != b"MTrk":
            continue
        track_index += 1
        i, status, tick = 0, 0, 0
        while i < len(body):
            delta = 0
            while True:   # the delta time's bytes
                delta = (delta << 7) | (body[i] & 0x7F)
                i += 1
                if not body[i - 1] & 0x80:
                    break
            tick += delta
            if body[i] & 0x80:
                status = body[i]
                i += 1
            if status in (0xFF, 0xF0, 0xF7):
                meta = b""
                if status == 0xFF:
                    meta = body[i:i + 1]
                    i += 1
                length = 0
                while True:
                    length = (length << 7) | (body[i] & 0x7F)
                    i += 1
                    if not body[i - 1] & 0x80:
                        break
                events.append((track_index, tick, status, meta + body[i:i + length]))
                i += length
                status = 0
                continue
            size = 1 if status & 0xF0 in (0xC0, 0xD0) else 2
            events.append((track_index, tick, status, body[i:i + size]))
            i += size
    return events


def midi_notes(path):
    """The notes of a standard MIDI file in file order, each as (start tick,
    key, velocity, length in ticks; None when no note-off follows), its
    ticks per quarter being the header's."""
    notes, sounding = [], {}
    for track, tick, status, data in midi_events(path):
        if status & 0xF0 == 0x90 and data[1] > 0:
            sounding[(track, status & 0x0F, data[0])] = len(notes)
            notes.append([tick, data[0], data[1], None])
        elif status & 0xF0 in (0x80, 0x90) and (track, status & 0x0F, data[0]) in sounding:
            index = sounding.pop((track, status & 0x0F, data[0]))
            notes[index][3] = tick - notes[index][0]
    return [tuple(note) for note in notes]


def midi_meters(path):
    """The time signatures of a standard MIDI file in file order, each as
    (tick, numerator, denominator), and its ticks per quarter."""
    with open(path, "rb") as file:
        division = struct.unpack(">H", file.read(14)[12:14])[0]
    return [(tick, data[1], 1 << data[2]) for _, tick, status, data in midi_events(path)
            if status == 0xFF and data[:1] == b"\x58" and len(data) >= 3], division


def noteheads(image, staff_top, space):
    """The centres (screen coordinates) of the filled noteheads about a staff
    whose top line is at image row `staff_top`, lines `space` rows apart:
    where a box 0.7 of a space wide and 0.4 high is wholly dark. A filled
    head is wider than a space; staff lines, stems and the strokes of rests
    are too thin to fill the box."""
    rows = image._dark_rows(96)
    width, height = max(int(space * 0.7), 3), max(int(space * 0.4), 3)
    cores = []
    for y in range(max(int(staff_top - 2 * space), 0), min(int(staff_top + 7 * space), image.height - height)):
        band = rows[y]
        for k in range(1, height):
            band &= rows[y + k]
        flags = band.to_bytes(image.width, "big")
        run = 0
        for x, flag in enumerate(flags):
            run = run + 1 if flag else 0
            if run >= width:
                cores.append((x - width // 2, y + height // 2))
    heads = []
    for x, y in cores:
        for head in heads:
            if abs(head[0] - x) <= space and abs(head[1] - y) <= space:
                head[2].append((x, y))
                break
        else:
            heads.append([x, y, [(x, y)]])
    centres = []
    for _, _, points in heads:
        cx = sum(p[0] for p in points) / len(points)
        cy = sum(p[1] for p in points) / len(points)
        centres.append((image.left + round(cx), image.top + round(cy)))
    return sorted(centres)


def tie_between(image, left, right, space, rise=2):
    """Whether a tie's arc joins two noteheads (screen centres) of one
    height: over the columns between them, a space clear of each head, every
    column holds ink within three spaces above (or below) the heads, and the
    arc bulges: its ink in the middle stands `rise` pixels or more farther
    from the heads than at its ends (a tie between eighths rises less). A
    dotted or straight line is neither."""
    (x0, y), (x1, _) = left, right
    first, last = x0 + int(space), x1 - int(space)
    if last - first < 4:
        return False
    for sign in (-1, 1):
        reach = []
        for x in range(first, last + 1):
            far = None
            for step in range(1, int(3 * space) + 1):
                row, column = y + sign * step - image.top, x - image.left
                if 0 <= row < image.height and 0 <= column < image.width:
                    i = 3 * (row * image.width + column)
                    if sum(image.rgb[i:i + 3]) < 3 * 128:
                        far = step
            if far is None:
                break
            reach.append(far)
        else:
            third = len(reach) // 3
            if min(reach[third:2 * third + 1]) >= max(reach[0], reach[-1]) + rise:
                return True
    return False


def arc_under(image, first, last, bottom, space):
    """Whether a slur's arc runs under a staff whose bottom line is at row
    `bottom` (screen rows), from two spaces past the head at screen x
    `first` to the head at `last`: every column holds ink from one and a half to
    eight spaces under the line, where a note on or under the staff leaves
    none (its ledger lines and head end sooner, its stem goes up) and the
    next staff stands farther down."""
    for x in range(round(first + 2 * space), round(last) + 1):
        column = image.crop(desktop.Rect(x, round(bottom + 1.5 * space), 1, round(6.5 * space)))
        if column.ink(128) == 0:
            return False
    return True


def _on_alarm(signum, frame):
    raise desktop.Timeout(f"the scenario ran past {SCENARIO_SECONDS} s")


class Scenarios(unittest.TestCase):
    def setUp(self):
        missing = desktop.missing_tools()
        if missing:
            self.fail(f"missing X tools {missing}: run tools/setup")
        self.binary = os.environ.get("STAFFWRIGHT_PROGRAM", "")
        if not os.access(self.binary, os.X_OK):
            self.fail(f"STAFFWRIGHT_PROGRAM ({self.binary!r}) names no built program")
        signal.signal(signal.SIGALRM, _on_alarm)
        signal.alarm(SCENARIO_SECONDS)
        self.addCleanup(signal.alarm, 0)
        self.folder = tempfile.mkdtemp(prefix="staffwright-e2e-")
        if not os.environ.get("E2E_KEEP"):
            self.addCleanup(shutil.rmtree, self.folder, True)
        self.display = desktop.Display()
        self.addCleanup(self.display.close)
        result = self._outcome.result
        self._problems_before = len(result.failures) + len(result.errors)
        self.program = None

    # ---- helpers -----------------------------------------------------------

    def _keep_screen_of_failure(self):
        # A failed scenario leaves its last screen under E2E_SHOTS for a person to see.
        result = self._outcome.result
        if os.environ.get("E2E_SHOTS") and len(result.failures) + len(result.errors) > self._problems_before:
            try:
                self.screen().save_png(self.shot_path("failed"))
            except (OSError, RuntimeError, ValueError, subprocess.SubprocessError):
                pass

    def path(self, name):
        return os.path.join(self.folder, name)

    def shot_path(self, what):
        folder = os.environ.get("E2E_SHOTS") or self.folder
        os.makedirs(folder, exist_ok=True)
        return os.path.join(folder, f"{self._testMethodName}-{what}.png")

    def screen(self, what=None, window=None):
        """A screenshot of the screen or of one window; kept as PNG under
        E2E_SHOTS when that is set and `what` is given."""
        image = self.display.screenshot(window)
        if what and os.environ.get("E2E_SHOTS"):
            image.save_png(self.shot_path(what))
        return image

    def start(self, *args):
        """Starts the program as a person does and waits for its main window,
        closing the tip of the day a start shows over it."""
        self.start_without_closing_the_tip(*args)
        self.close_tip()
        return self.main

    def start_without_closing_the_tip(self, *args):
        self.program = desktop.Program(self.binary, self.display, args, home=self.path("home"))
        self.addCleanup(self.program.close)
        self.addCleanup(self._keep_screen_of_failure)   # runs first, while the program still shows
        desktop.wait_until("the main window", self._main_windows, 30)
        # Every start shows the tip (no scenario turns it off in its profile).
        self._tip = self.display.wait_window(r"^Tip of the Day$", 30)
        self._find_main()

    def close_tip(self):
        if self._tip:
            self.display.focus(self._tip)
            self.display.key("Escape")
            self.wait_gone(self._tip)
            self._tip = None
        self._find_main()

    def _main_windows(self):
        if not self.program.running():
            self.fail("the program ended: " + self.program.output())
        return self.display.windows(MAIN_WINDOW)

    def _find_main(self):
        self.main = self.main_window_of(self.program)
        self.display.focus(self.main)

    def main_window_of(self, program, seconds=30):
        """The program's main window, once it shows: the largest of its name
        (a splash window may carry the name too, and may close between being
        listed and being measured)."""
        def widths():
            if not program.running():
                self.fail("the program ended: " + program.output())
            found = {}
            for window in self.display.windows(MAIN_WINDOW):
                try:
                    found[window] = self.display.geometry(window).width
                except RuntimeError:
                    pass
            return found
        found = desktop.wait_until(f"the main window (there are {self.display.window_names()})", widths, seconds)
        return max(found, key=found.get)

    def settled(self, what, rect=None, window=None, unlike=None):
        """The screen cropped to `rect` (or one window's image) once the
        program has finished drawing there; kept as PNG under E2E_SHOTS when
        `what` names a file (a word without spaces)."""
        image = self.display.settled(what, rect, window, unlike=unlike)
        if " " not in what and os.environ.get("E2E_SHOTS"):
            image.save_png(self.shot_path(what))
        return image

    def main_name(self):
        return self.display.window_name(self.main)

    def wait_main_name(self, pattern, seconds=15):
        return desktop.wait_until(f"a main window name matching /{pattern}/ (it is {self.main_name()!r})",
                                  lambda: re.search(pattern, self.main_name()), seconds)

    def client_area(self):
        """The main window's rectangle below its menu and bars and above its
        status bar, where document windows stand."""
        return self.display.geometry(self.main).inset(0, 80, 0, 30)

    def menu(self, *keys):
        """Opens a menu of the main window by its mnemonic and chooses by
        mnemonics: Alt pressed and let go, then the letters. (Alt held with the
        letter is typed into a focused text field instead.)"""
        self.display.focus(self.main)
        self.display.key("Alt_L", *keys)

    def choose(self, what, *keys):
        """Chooses a menu command by mnemonics; the window it opens (`what`), focused."""
        before = set(self.display.visible_windows())
        self.menu(*keys)
        window = self.new_window(before, what)
        self.display.focus(window)
        return window

    def name_file(self, what, keys, path):
        """Chooses the menu command that asks for a file name, types `path`, Enter."""
        dialog = self.choose(what, *keys)
        self.display.type(path)
        self.display.key("Return")
        self.wait_gone(dialog)

    def open_file(self, path):
        self.name_file("the Open dialog", ("f", "o"), path)

    def reopened_as_saved(self, name):
        """File › Save As into `name` (the program's own format), File ›
        Close, and the file opened again in a score window: score_of's
        screenshot, staff top and line spacing; the screenshot kept as
        "reopened"."""
        saved = self.path(name)
        self.name_file("the Save As dialog", ("f", "a"), saved)
        self.wait_main_name(re.escape(name))
        self.menu("f", "c")
        desktop.wait_until("the document to close", lambda: name not in self.main_name())
        found = self.score_of(saved)
        self.screen("reopened")
        return found

    # ---- scenarios ---------------------------------------------------------

    def test_open_midi_then_music_score_from_the_view_menu(self):
        midi = self.path("scale.mid")
        midi_file(midi)
        self.start()
        area = self.client_area()
        empty = self.screen("started").crop(area)
        self.assertLess(empty.ink(), 50, "nothing dark stands in an empty main window")
        self.open_file(midi)
        self.wait_main_name(r"scale\.mid")
        # The Information view: its text in the main window, and no staff.
        information = desktop.wait_until("the Information view's text", lambda: (
            lambda image: image.ink() > 500 and image)(self.screen().crop(area)))
        self.screen("information")
        self.assertEqual(information.staves(), [], "the Information view shows no staff")

        self.menu("v", "2")   # View › 2 Music Score
        staves = desktop.wait_until("staff lines in the main window", lambda: self.screen().crop(area).staves(), 20)
        self.screen("score")
        self.assertGreaterEqual(len(staves), 1)

    def test_the_score_window_shows_a_page_width_and_scrolls_by_keys_and_wheel(self):
        midi = self.path("scale.mid")
        midi_file(midi, bars=60)
        self.start()
        self.open_file(midi)
        self.wait_main_name(r"scale\.mid")
        self.menu("v", "2")   # View › 2 Music Score
        area = self.client_area()
        top = desktop.wait_until("staff lines in the score", lambda: self.screen().crop(area).staves(), 20)
        shown = self.screen("opened").crop(area)
        # A letter page is 8.5 inches wide: 816 pixels at 100 %, the first zoom.
        self.assertGreaterEqual(shown.longest_white_run(), 816, "the score window shows a whole page's width")

        def scrolled_from(before, what):
            return desktop.wait_until(what, lambda: (lambda now: now and now != before and now)(
                self.screen().crop(area).staves()), 10)

        # A click on the page's blank margin (the score window has the lower
        # part of the main window) gives the score the keys.
        blank = (area.x + 24, area.y + area.height - 60)
        self.display.click(*blank)
        self.display.key("Next")   # Page Down
        paged = scrolled_from(top, "the score to scroll a screen down on Page Down")
        self.display.key("ctrl+End")
        end = scrolled_from(paged, "the score to scroll to its end on Ctrl+End")
        self.screen("end")
        # The wheel over the page turns the score back up.
        self.display.click(*blank, button=4, times=5)
        scrolled_from(end, "the score to scroll up on the mouse wheel")
        self.screen("wheeled")

    def new_window(self, before, what, seconds=10):
        """A visible named window that was not among `before`, once there is one."""
        return desktop.wait_until(what, lambda: [w for w in self.display.visible_windows() if w not in before], seconds)[0]

    def wait_gone(self, window, seconds=10):
        desktop.wait_until(f"window {window} to close", lambda: window not in self.display.visible_windows(), seconds)

    def open_changed(self, path):
        """Opens `path` and changes it as a person does: Music › Add Measures, OK."""
        self.open_file(path)
        self.wait_main_name(re.escape(os.path.basename(path)))
        dialog = self.choose("the Add Measures dialog", "m", "m")
        self.display.key("Return")
        self.wait_gone(dialog)

    def test_closing_a_changed_document_asks_to_save(self):
        midi = self.path("scale.mid")
        midi_file(midi)
        with open(midi, "rb") as file:
            original = file.read()
        self.start()
        for answer, stays_open in (("alt+n", False), ("Escape", True)):
            if not re.search(r"scale\.mid", self.main_name()):
                self.open_changed(midi)
            box = self.choose("the question whether to save the changes", "f", "c")
            self.screen(f"question-{answer}", box)
            self.display.key(answer)
            self.wait_gone(box)
            if stays_open:
                self.assertRegex(self.main_name(), r"scale\.mid", "Cancel keeps the document open")
            else:
                desktop.wait_until("the document to close", lambda: "scale.mid" not in self.main_name())
            with open(midi, "rb") as file:
                self.assertEqual(file.read(), original, f"the file on disk after {answer}")

    def score_of(self, midi):
        """Opens the MIDI file in a score window (View › Music Score); the
        client area's screenshot with the first staff found in it, and the
        staff's top row and line spacing."""
        self.open_file(midi)
        self.wait_main_name(re.escape(os.path.basename(midi)))
        area = self.client_area()
        # The document's Information view drawn (and given the keys) before
        # the menu is asked for another view.
        desktop.wait_until("the Information view's text", lambda: self.settled(
            "the Information view drawn", area).ink() > 500, 20)
        self.menu("v", "2")
        desktop.wait_until("staff lines in the main window", lambda: self.screen().crop(area).staves(), 20)
        image = self.settled("the score drawn", area)
        lines = [y for y in image.lines(120, 196)]
        top = image.staves()[0]
        staff = [y for y in lines if top <= y <= top + 40][:5]
        return image, top, (staff[4] - staff[0]) / 4

    def test_erase_mode_takes_the_clicked_note_out_and_the_saved_file_keeps_the_rest(self):
        midi = self.path("scale.mid")
        midi_file(midi, bars=4)
        self.assertEqual(midi_note_ons(midi), 16)
        self.start()
        image, top, space = self.score_of(midi)
        heads = noteheads(image, top, space)
        self.assertGreaterEqual(len(heads), 8, f"noteheads of the first system: {heads}")
        # The rightmost head of the system is a note, never the clef or the meter.
        x, y = heads[-1]
        self.display.key("ctrl+3")   # Erase Mode
        self.display.click(x, y)
        after = desktop.wait_until("the clicked notehead gone", lambda: (
            lambda now: (x, y) not in [(hx, hy) for hx, hy in noteheads(now, top, space)
                                       if abs(hx - x) <= space / 2 and abs(hy - y) <= space / 2] and now)(
            self.screen().crop(self.client_area())), 10)
        self.screen("erased")
        near = [h for h in noteheads(after, top, space) if abs(h[0] - x) <= space and abs(h[1] - y) <= space / 2]
        self.assertEqual(near, [], "no notehead stands where the note was")
        self.assertEqual(len(noteheads(after, top, space)), len(heads) - 1, "only the clicked note went")

        # Saved as MIDI (No to the question of the native format): 15 notes.
        self.save_again_as_midi(shot="question")
        desktop.wait_until("the file saved with one note fewer", lambda: midi_note_ons(midi) == 15, 10)

    def test_a_note_dragged_a_step_up_by_an_edge_of_its_head_keeps_its_time_in_the_saved_file(self):
        midi = self.path("scale.mid")
        midi_file(midi, bars=4)
        before_drag = midi_notes(midi)
        self.start()
        image, top, space = self.score_of(midi)
        heads = noteheads(image, top, space)
        self.assertGreaterEqual(len(heads), 8, f"noteheads of the first system: {heads}")
        # Measure 3's E4 (beat 3), pressed off its centre, carried up past the
        # distance that starts a drag and back down to a staff step above it,
        # the pointer drifting sideways and back on the way.
        x, y = heads[-2]
        step = round(space / 2)
        press = (x + round(space / 3), y + 1)
        self.display.run("xdotool", "mousemove", str(press[0]), str(press[1]), "mousedown", "1")
        time.sleep(0.2)
        for dx, dy in ((1, -2), (3, -3 * step), (2, -4 * step), (-1, -2 * step), (0, -step)):
            self.display.run("xdotool", "mousemove", str(press[0] + dx), str(press[1] + dy))
            time.sleep(0.08)
        self.display.run("xdotool", "mouseup", "1")
        # A click on the paper above the staff takes the selection's colour off.
        self.display.click(x, round(image.top + top - 4 * space))
        desktop.wait_until("the dragged head a step higher", lambda: any(
            abs(hx - x) <= space / 2 and abs(hy - (y - step)) <= space / 4
            for hx, hy in noteheads(self.screen().crop(self.client_area()), top, space)), 10)
        self.screen("dragged")

        # Saved as MIDI (No to the question of the native format): the E4 is
        # an F4 at its own time and length; every other note as it was.
        self.save_again_as_midi()
        expected = sorted((t, 65 if (t, k) == (10 * 480, 64) else k, length) for t, k, _, length in before_drag)
        self.assertNotEqual(expected, sorted((t, k, length) for t, k, _, length in before_drag))
        desktop.wait_until("the saved file with the note a step higher at its own time", lambda: sorted(
            (t, k, length) for t, k, _, length in midi_notes(midi)) == expected, 10)

    def test_a_chords_arpeggio_stays_when_one_of_its_notes_is_deleted(self):
        midi = self.path("chords.mid")
        # C4, G4 and D5 stand two spaces and more apart: three heads of their own.
        chord = (60, 67, 74)
        melody_file(midi, [(chord, 480), (72, 480), (chord, 480), (72, 480)] * 2)
        self.start()
        image, top, space = self.score_of(midi)
        area = self.client_area()
        heads = noteheads(image, top, space)
        # The first column of three heads is the chord (the clef's ink may read as a head or two).
        columns = [sorted((h for h in heads if abs(h[0] - x) <= space / 2), key=lambda h: h[1]) for x, _ in heads]
        first = next((column for column in columns if len(column) == 3), None)
        self.assertIsNotNone(first, f"a chord's three heads among {heads}")
        d5, g4, c4 = first
        x = g4[0]

        def arpeggio_ink(now, highest=d5):
            # The wavy line stands left of the chord's heads, over their height.
            box = desktop.Rect(round(x - 2.6 * space), highest[1] - round(space), round(1.6 * space),
                               c4[1] - highest[1] + round(2 * space))
            return now.crop(box).ink(limit=160)

        bare = arpeggio_ink(image)
        bare_below_d5 = arpeggio_ink(image, g4)
        palette = self.palette_page(1)   # Marks: its second row begins Fermata, Arpeggio
        where = self.display.geometry(palette)
        row = desktop.wait_until("the Marks page's second row of symbols", lambda: (
            lambda now: len(now.ink_spans(limit=96)) > 1 and now)(
            self.screen(window=palette).crop(desktop.Rect(where.x, where.y + 85, where.width, 35))), 10)
        left, right = row.ink_spans(limit=96)[1]
        self.display.click(row.left + (left + right) // 2, row.top + row.height // 2)
        self.display.focus(self.main)
        self.display.click(*g4)
        desktop.wait_until("an arpeggio drawn before the chord", lambda: (
            lambda now: arpeggio_ink(now) > bare + 2 * space and now)(self.screen().crop(area)), 10)
        self.screen("arpeggio")

        # Back to selecting: the D5 clicked and deleted; the chord keeps C4 and
        # G4, and with them its arpeggio.
        self.display.key("ctrl+1")
        self.display.click(*d5)
        self.display.key("Delete")
        self.display.click(x, round(c4[1] + 5 * space))   # the paper below: nothing selected
        after = desktop.wait_until("the D5's head gone", lambda: (
            lambda now: not any(abs(hx - x) <= space and abs(hy - d5[1]) <= space / 2
                                for hx, hy in noteheads(now, top, space)) and now)(self.screen().crop(area)), 10)
        self.screen("deleted")
        kept = [h for h in noteheads(after, top, space) if abs(h[0] - x) <= space]
        self.assertEqual(len(kept), 2, f"the chord's C4 and G4 stay: {kept}")
        self.assertGreater(arpeggio_ink(after, g4), bare_below_d5 + 2 * space, "the arpeggio stays with the chord")

    def palette_symbol(self, index):
        """Opens the Music Palette (Alt+1) and clicks the `index`-th symbol of
        its first row (the Notes page: whole, half, quarter ...)."""
        self.display.focus(self.main)
        self.display.key("alt+1")
        palette = self.display.wait_window(r"^Music Palette$")
        return self.click_symbol(palette, index)

    def click_symbol(self, palette, index):
        """Clicks the `index`-th symbol of the first row of the palette's page on show."""
        row = desktop.wait_until("the palette's first row of symbols", lambda: (
            lambda image: len(image.ink_spans(limit=96)) > index and image)(
            self.screen(window=palette).crop(self._palette_row(palette))), 10)
        left, right = row.ink_spans(limit=96)[index]
        self.display.click(row.left + (left + right) // 2, row.top + row.height // 2)
        return palette

    def palette_page(self, index):
        """Opens the Music Palette (Alt+1) on its `index`-th page (Notes,
        Marks, Staff, Expression), clicking the page's tab by its title."""
        self.display.focus(self.main)
        self.display.key("alt+1")
        palette = self.display.wait_window(r"^Music Palette$")
        where = self.display.geometry(palette)
        tabs = desktop.Rect(where.x, where.y + 25, where.width, 20)
        titles = desktop.wait_until("the palette's page titles", lambda: (
            lambda spans: len(spans) >= 4 and spans)(self.screen(window=palette).crop(tabs).ink_spans(gap=8)), 10)
        left, right = titles[index]
        self.display.click(tabs.x + (left + right) // 2, tabs.y + tabs.height // 2)
        return palette

    def chord_symbol_tool(self):
        """Opens the Music Palette (Alt+1) and clicks its chord symbol, the
        last of the Notes page's second row."""
        self.display.focus(self.main)
        self.display.key("alt+1")
        palette = self.display.wait_window(r"^Music Palette$")
        where = self.display.geometry(palette)
        row = desktop.wait_until("the palette's second row of symbols", lambda: (
            lambda image: image.ink_spans(limit=96) and image)(
            self.screen(window=palette).crop(desktop.Rect(where.x, where.y + 85, where.width, 35))), 10)
        left, right = row.ink_spans(limit=96)[-1]
        self.display.click(row.left + (left + right) // 2, row.top + row.height // 2)

    def first_button_centre(self, palette):
        """The centre of the first button of the palette's page on show (the
        grid's buttons are 32 pixels apart)."""
        first = desktop.wait_until("the palette's first button", lambda: (
            lambda image: image.ink_spans(limit=96) and image)(
            self.screen(window=palette).crop(self._palette_row(palette))), 10)
        left, right = first.ink_spans(limit=96)[0]
        return first.left + (left + right) // 2, first.top + first.height // 2

    def _palette_row(self, palette):
        where = self.display.geometry(palette)
        return desktop.Rect(where.x, where.y + 50, where.width, 35)

    def scale_in_a_score(self):
        """A four-bar scale of quarters (C4 up to C5 and again) written to a
        MIDI file and opened in a score window; the file's path, the
        screenshot, the first staff's top and spacing, and the first
        system's noteheads (its rightmost are measure 3's: C4 D4 E4 F4)."""
        midi = self.path("scale.mid")
        midi_file(midi, bars=4)
        self.start()
        image, top, space = self.score_of(midi)
        heads = noteheads(image, top, space)
        self.assertGreaterEqual(len(heads), 8, f"noteheads of the first system: {heads}")
        return midi, image, top, space, heads

    def test_a_quarter_from_the_palette_clicked_into_the_score_is_played_in_and_saved(self):
        midi, image, top, space, heads = self.scale_in_a_score()
        x, y = heads[-1]   # F4 on beat 4 of measure 3, the system's last note
        self.display.key("ctrl+3")   # Erase Mode: its place becomes a rest
        self.display.click(x, y)
        desktop.wait_until("the note erased", lambda: len(noteheads(self.screen().crop(self.client_area()), top,
                                                                    space)) == len(heads) - 1, 10)

        # The quarter note of the palette, then a click where the F4 stood.
        self.palette_symbol(2)
        self.display.focus(self.main)
        self.display.click(x, y)
        placed = desktop.wait_until("a notehead where the click was", lambda: (
            lambda now: [h for h in noteheads(now, top, space)
                         if abs(h[0] - x) <= space and abs(h[1] - y) <= space / 2] and now)(
            self.screen().crop(self.client_area())), 10)
        self.screen("placed")
        self.assertEqual(len(noteheads(placed, top, space)), len(heads), "one note back, nothing else")

        self.save_again_as_midi()
        desktop.wait_until("the file saved with the placed F4", lambda: midi_keys(midi)[:12] ==
                           [60, 62, 64, 65, 67, 69, 71, 72, 60, 62, 64, 65], 10)

    def new_score(self, *choice):
        """File › New, the template chosen by the keys `choice` in its list
        (Empty Track first, then Piano), OK, then View › Music Score made to
        fill the main window; the client area's screenshot once staff lines
        show."""
        dialog = self.choose("the New dialog", "f", "n")
        for key in choice:
            self.display.key(key)
        self.display.key("Return")
        self.wait_gone(dialog)
        self.wait_main_name(r"Untitled")
        self.menu("v", "2")
        area = self.client_area()
        desktop.wait_until("staff lines in the new score", lambda: self.screen().crop(area).staves(), 20)
        # The score window's title bar, the active one's blue across most of
        # the main window; a double click there makes it fill the main window.
        image = self.screen().crop(area)
        blue = [y for y, count in enumerate(self.blue_counts(image)) if count > image.width // 2]
        self.assertTrue(blue, "the score window's title bar")
        self.display.click(area.x + area.width // 3, image.top + blue[len(blue) // 2], times=2)
        desktop.wait_until("the score window filling the main window", lambda: not [
            count for count in self.blue_counts(self.screen().crop(area)) if count > area.width // 2], 10)
        return self.settled("the score window drawn filling the main window", area)

    @staticmethod
    def blue_counts(image):
        """Per row, how many pixels are of a title bar's blue."""
        counts = []
        for y in range(image.height):
            row = image.rgb[y * image.width * 3:(y + 1) * image.width * 3]
            counts.append(sum(1 for i in range(0, len(row), 3) if row[i + 2] > 150 and row[i + 2] > row[i] + 80))
        return counts

    def staves_of(self, image):
        """The staves in `image`, top down: each as (top row on the screen,
        line spacing)."""
        lines = image.lines(120, 196)
        found = []
        for top in image.staves():
            staff = [y for y in lines if top <= y <= top + 40][:5]
            found.append((image.top + top, (staff[4] - staff[0]) / 4))
        return found

    def bar_one(self, image, staff_top, space):
        """What stands on the staff at `staff_top` up to its first barline:
        the black ink's column spans (screen x; the grey staff lines and
        barlines are not ink) and the barline's x."""
        band = image.crop(desktop.Rect(image.left, int(staff_top) + 1, image.width, int(4 * space) - 1))
        spans = [(band.left + a, band.left + b) for a, b in band.ink_spans(limit=96)]
        # Barlines run the staff's height in the staff's grey; the clef's and
        # meter's strokes stand before the first one.
        full = [band.left + x for x, count in enumerate(band.dark_columns(196))
                if count >= band.height - 1 and spans and band.left + x > spans[1][1]]
        bar_end = full[0]
        return [span for span in spans if span[0] < bar_end], bar_end

    def next_beat(self, image, staff_top, space, heads):
        """The screen x of the next free beat of bar 1: where the rest after
        the notes placed so far starts (a rest stands at its time), or, in an
        empty bar, its start (the whole-bar rest stands in its middle)."""
        spans, bar_end = self.bar_one(image, staff_top, space)
        if not heads:
            rest = spans[2]   # clef, meter, the whole-bar rest
            return round(rest[0] + rest[1] - bar_end) + 2
        after = [span for span in spans if span[0] > heads[-1][0] + space]
        self.assertTrue(after, f"a rest after the notes {heads} in {spans}")
        return after[0][0] + 1

    def write_four_quarters(self, staff_top, space):
        """The quarter of the palette clicked on the four beats of bar 1 of
        the staff at `staff_top`, on its middle line (B4 on a treble staff),
        each where the rest after the last note shows the next beat; the
        noteheads of bar 1 once the fourth is drawn, and the last screen."""
        self.palette_symbol(2)
        self.display.focus(self.main)
        area = self.client_area()
        middle = round(staff_top + 2 * space)
        image, heads = self.screen().crop(area), []
        for beat in range(4):
            x = self.next_beat(image, staff_top, space, heads)
            self.display.click(x, middle)

            def placed():
                now = self.screen().crop(area)
                return (lambda found: len(found) == beat + 1 and (now, found))(
                    self.quarters_of_bar_one(now, staff_top, space))
            image, heads = desktop.wait_until(f"the note of beat {beat + 1} drawn", placed, 10)
        return image, heads

    def quarters_of_bar_one(self, image, staff_top, space):
        """The heads on the middle line in bar 1 that carry a stem (a column
        of ink three spaces long beside them), as noteheads() finds them; a
        whole rest is as dark as a head but has none."""
        spans, bar_end = self.bar_one(image, staff_top, space)
        middle = staff_top + 2 * space
        quarters = []
        for x, y in noteheads(image, staff_top - image.top, space):
            if not spans[1][1] < x < bar_end or abs(y - middle) > space / 2:
                continue
            around = image.crop(desktop.Rect(round(x - space), round(y - 4 * space), round(2 * space),
                                             round(8 * space)))
            if max(around.dark_columns(), default=0) >= 3 * space:
                quarters.append((x, y))
        return quarters

    def save_again_as_midi(self, shot=None):
        """Ctrl+S on a document read from a MIDI file, and No to the question
        whether to save in the program's own format (the question shown in
        the screenshot `shot`, when named)."""
        before = set(self.display.visible_windows())
        self.display.key("ctrl+s")
        question = self.new_window(before, "the question whether to save in the native format")
        if shot:
            self.screen(shot, question)
        self.display.key("alt+n")
        self.wait_gone(question)

    def save_as_midi(self, path):
        """Ctrl+S on a new document: the Save As dialog, `path` typed, and No
        to the question whether to save in the program's own format."""
        dialog = self.choose("the Save As dialog", "ctrl+s")
        self.display.type(path)
        before = set(self.display.visible_windows())
        self.display.key("Return")
        question = self.new_window(before, "the question whether to save in the native format")
        self.display.key("alt+n")
        self.wait_gone(question)
        self.wait_gone(dialog)
        desktop.wait_until(f"{path} on disk", lambda: os.path.exists(path) and midi_notes(path), 10)

    def assert_four_quarters_of_b4(self, path):
        with open(path, "rb") as file:
            quarter = struct.unpack(">H", file.read(14)[12:14])[0]
        notes = midi_notes(path)
        self.assertEqual([(start, key) for start, key, _, _ in notes], [(beat * quarter, 71) for beat in range(4)],
                         f"four B4s on the beats of bar 1 ({quarter} ticks a quarter): {notes}")
        # A written quarter plays for the gate's part of its beat: longer
        # than an eighth, never into the next beat.
        for _, _, _, length in notes:
            self.assertTrue(quarter / 2 < length <= quarter, f"each a quarter's length: {notes}")

    def assert_clef_meter_and_clear_notes(self, image, staff_top, space, heads, what):
        """A clef and a meter of two numbers (ink on the staff's upper and
        lower halves) open bar 1 and the notes stand clear of the meter."""
        spans, _ = self.bar_one(image, staff_top, space)
        clef, meter = spans[0], spans[1]
        self.assertGreater(clef[1] - clef[0], space, f"{what}: a clef opens the staff ({spans})")
        for half in (0, 2):
            numbers = image.crop(desktop.Rect(meter[0], int(staff_top + half * space) + 1, meter[1] - meter[0] + 1,
                                              int(2 * space) - 1))
            self.assertGreater(numbers.ink(), space, f"{what}: the meter's {'upper' if half == 0 else 'lower'} number")
        self.assertLess(meter[1] - meter[0], 3 * space, f"{what}: one number over another ({spans})")
        if heads:
            self.assertGreater(heads[0][0] - 0.7 * space, meter[1], f"{what}: the first note clear of the meter")

    def test_a_new_empty_track_shows_clef_meter_and_measures_and_takes_four_quarters(self):
        self.start()
        image = self.new_score()
        self.screen("new")
        staff_top, space = self.staves_of(image)[0]
        spans, bar_end = self.bar_one(image, staff_top, space)
        self.assert_clef_meter_and_clear_notes(image, staff_top, space, [], "new")
        self.assertEqual(len(spans), 3, f"clef, meter and the whole-bar rest of an empty measure: {spans}")

        image, heads = self.write_four_quarters(staff_top, space)
        self.screen("written")
        self.assert_clef_meter_and_clear_notes(image, staff_top, space, heads, "written")
        spans, _ = self.bar_one(image, staff_top, space)
        self.assertEqual(len(spans), 6, f"clef, meter and four notes, no rest left: {spans}")

        melody = self.path("melody.mid")
        self.save_as_midi(melody)
        self.assert_four_quarters_of_b4(melody)

    def test_a_new_piano_score_shows_both_staves_ready_and_takes_four_quarters(self):
        self.start()
        image = self.new_score("End")   # Piano, the last after Empty Track
        self.screen("new")
        # The first system: the grand staff's two staves, each opening with
        # its clef and the meter.
        staves = self.staves_of(image)[:2]
        self.assertEqual(len(staves), 2, f"a grand staff's two staves: {staves}")
        for staff_top, space in staves:
            self.assert_clef_meter_and_clear_notes(image, staff_top, space, [], f"staff at {staff_top}")
            spans, _ = self.bar_one(image, staff_top, space)
            self.assertEqual(len(spans), 3, f"clef, meter and the whole-bar rest of an empty measure: {spans}")

        staff_top, space = staves[0]
        image, heads = self.write_four_quarters(staff_top, space)
        self.screen("written")
        self.assert_clef_meter_and_clear_notes(image, staff_top, space, heads, "written")
        self.assertEqual(len(self.bar_one(image, staff_top, space)[0]), 6, "clef, meter and four notes, no rest")
        lower_top, lower_space = self.staves_of(image)[1]
        self.assertEqual(len(self.bar_one(image, lower_top, lower_space)[0]), 3, "the left hand's bar stays empty")

        melody = self.path("piano.mid")
        self.save_as_midi(melody)
        self.assert_four_quarters_of_b4(melody)
        # The tempo map opens the conductor's chunk: the score's 4/4 and its
        # tempo at 0, though no command ever placed them.
        opening = [(status, data[0], bytes(data[1:])) for track, tick, status, data in midi_events(melody)
                   if track == 0 and tick == 0 and status == 0xFF]
        self.assertIn((0xFF, 0x58, bytes([4, 2, 24, 8])), opening, f"4/4 at 0 in the conductor chunk: {opening}")
        self.assertTrue(any(kind == 0x51 for _, kind, _ in opening), f"a tempo at 0 in the conductor chunk: {opening}")

    def test_save_as_a_new_name(self):
        midi = self.path("scale.mid")
        midi_file(midi)
        self.start()
        self.open_file(midi)
        self.wait_main_name(r"scale\.mid")
        target = self.path("renamed.mmm")
        self.name_file("the Save As dialog", ("f", "a"), target)
        desktop.wait_until(f"{target} on disk", lambda: os.path.exists(target) and os.path.getsize(target) > 0)
        self.wait_main_name(r"renamed\.mmm")
        self.screen("saved")

    def test_saving_a_midi_file_natively_where_a_native_file_of_its_name_stands_asks_first(self):
        midi = self.path("scale.mid")
        midi_file(midi)
        native = self.path("scale.mmm")
        with open(native, "wb") as file:
            file.write(b"an older piece of that name")
        with open(native, "rb") as file:
            older = file.read()
        self.start()
        self.open_changed(midi)
        # Ctrl+S: the question whether to save in the program's own format, Yes.
        before = set(self.display.visible_windows())
        self.display.key("ctrl+s")
        native_question = self.new_window(before, "the question whether to save in the native format")
        self.screen("native-question", native_question)
        before = set(self.display.visible_windows())
        self.display.key("alt+y")
        # scale.mmm is there: the question whether to replace it, before anything is written.
        replace_question = self.new_window(before, "the question whether to replace scale.mmm")
        self.screen("replace-question", replace_question)
        with open(native, "rb") as file:
            self.assertEqual(file.read(), older, "nothing written while the question stands")
        self.assertRegex(self.main_name(), r"scale\.mid")
        # No: the Save As dialog, offering that name; another name typed there.
        before = set(self.display.visible_windows())
        self.display.key("alt+n")
        self.wait_gone(replace_question)
        dialog = self.new_window(before, "the Save As dialog")
        self.assertRegex(self.display.window_name(dialog), r"(?i)save as")
        self.screen("save-as", dialog)
        with open(native, "rb") as file:
            self.assertEqual(file.read(), older, "No keeps the file of that name")
        renamed = self.path("renamed.mmm")
        self.display.key("ctrl+a")
        self.display.type(renamed)
        self.display.key("Return")
        self.wait_gone(dialog)
        desktop.wait_until(f"{renamed} on disk", lambda: os.path.exists(renamed) and os.path.getsize(renamed) > 0)
        self.wait_main_name(r"renamed\.mmm")
        with open(renamed, "rb") as file:
            self.assertEqual(file.read(8), b"\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1", "saved in the native format")
        with open(native, "rb") as file:
            self.assertEqual(file.read(), older, "the file of that name after the save elsewhere")

    def print_both_ways(self):
        """A MIDI file printed to PDF by --print-to and through File › Print
        with the score showing; the two files' paths."""
        # Enough measures for several pages, so that a layout of its own in
        # either way of printing shows in the page count.
        midi = self.path("scale.mid")
        midi_file(midi, bars=120)
        direct = self.path("direct.pdf")
        printer = desktop.Program(self.binary, self.display, ["--print-to", midi, direct],
                                  home=self.path("print-home"))
        self.addCleanup(printer.close)
        printer.wait_exit(60)
        self.assertTrue(os.path.exists(direct), printer.output())

        self.start()
        self.open_file(midi)
        self.wait_main_name(r"scale\.mid")
        self.menu("v", "2")   # the score, which prints
        area = self.client_area()
        desktop.wait_until("the score", lambda: self.screen().crop(area).staves(), 20)
        dialogued = self.path("dialog.pdf")
        self.print_to_pdf(dialogued)
        return direct, dialogued

    def print_to_pdf(self, path):
        """File › Print with the score showing, into the PDF file `path`
        (the dialog's Output file); waits until the file can be read."""
        dialog = self.choose("the Print dialog", "f", "p")
        self.display.key("alt+f", "ctrl+a")   # Output file
        self.display.type(path)
        self.display.key("Return")
        self.wait_gone(dialog, 20)
        desktop.wait_until(f"{path} on disk", lambda: os.path.exists(path) and pdf_facts(path), 30)

    def test_printing_to_pdf_from_the_dialog_matches_the_command_line(self):
        direct, dialogued = self.print_both_ways()
        self.assertEqual(pdf_facts(dialogued), pdf_facts(direct))

    def test_printing_from_the_dialog_lays_the_page_out_as_the_command_line(self):
        direct, dialogued = self.print_both_ways()
        # Where the first page's ink begins, left and top, at 36 dots an inch.
        self.assertLessEqual(max(abs(a - b) for a, b in zip(first_page_ink(dialogued), first_page_ink(direct))), 1,
                             f"first ink (left, top): dialog {first_page_ink(dialogued)}, "
                             f"--print-to {first_page_ink(direct)}")

    def test_bar_buttons_keep_their_images_after_play_and_stop(self):
        midi = self.path("scale.mid")
        midi_file(midi)
        self.start_without_closing_the_tip()
        # The bars' row below the menu: File, Edit, Transport bars and the
        # time display. Each black button image is a span of dark columns.
        frame = self.display.geometry(self.main)
        bars = desktop.Rect(frame.x, frame.y + 28, min(frame.width, 700), 40)
        first = self.screen("bars-first").crop(bars)
        images = first.ink_spans(limit=50)
        self.assertGreaterEqual(len(images), 10, "the bars' buttons show their images when first drawn")
        self.close_tip()
        self.open_file(midi)
        self.wait_main_name(r"scale\.mid")
        self.menu("p", "p")   # Perform › Play
        time.sleep(1.5)   # the piece plays a while: not a wait for the program
        self.menu("p", "s")   # Perform › Stop
        after = self.settled("bars-after", bars)
        # Every image is still there, drawn enabled or greyed (lighter).
        blank = [(left, right) for left, right in images
                 if after.crop(desktop.Rect(after.left + left, after.top, right - left + 1, after.height)).ink(200) < 10]
        self.assertEqual(blank, [], "button images gone after Play and Stop (columns of the bars' row)")

    def click_file_after_the_tip(self, starts, dismiss):
        """Starts the program `starts` times with a fresh profile, dismisses
        the tip of the day with `dismiss` and clicks the File menu's title at
        once: the menu opens every time and no document is made."""
        for start in range(starts):
            program = desktop.Program(self.binary, self.display, (), home=self.path(f"home{start}"))
            try:
                desktop.wait_until("the main window", lambda: self.display.windows(MAIN_WINDOW), 30)
                tip = self.display.wait_window(r"^Tip of the Day$", 10)
                dismiss(tip)
                self.wait_gone(tip)
                main = self.main_window_of(program)
                frame = self.display.geometry(main)
                before = set(self.display.visible_windows())
                self.display.click(frame.x + 18, frame.y + 10)   # the title "File"
                desktop.wait_until(f"start {start}: the File menu open",
                                   lambda: [w for w in self.display.visible_windows() if w not in before], 5)
                self.assertNotIn("Untitled", self.display.window_name(main), f"start {start}: no document made")
                self.display.key("Escape")
            finally:
                program.close()

    # Fifty-one fresh starts in all, the tip closed by its OK button, by
    # Escape and by Return.
    def test_a_click_on_file_after_the_tip_was_closed_by_its_button_opens_the_menu(self):
        def by_ok(tip):
            box = self.display.geometry(tip)
            self.display.click(box.x + box.width - 55, box.y + 24)   # OK, the dialog's first button
        self.click_file_after_the_tip(17, by_ok)

    def test_a_click_on_file_after_the_tip_was_closed_by_escape_opens_the_menu(self):
        self.click_file_after_the_tip(17, lambda tip: (self.display.focus(tip), self.display.key("Escape")))

    def test_a_click_on_file_after_the_tip_was_closed_by_return_opens_the_menu(self):
        self.click_file_after_the_tip(17, lambda tip: (self.display.focus(tip), self.display.key("Return")))

    def test_help_home_page_without_an_address_tells_so(self):
        self.start()
        box = self.choose("a message box saying the address is missing", "h", "n", "h")
        self.screen("message", box)
        self.display.key("Return")
        self.wait_gone(box)

    def test_alt_and_a_letter_opens_the_menu_with_the_score_active(self):
        midi = self.path("scale.mid")
        midi_file(midi)
        self.start()
        self.open_file(midi)
        self.wait_main_name(r"scale\.mid")
        self.menu("v", "2")   # the score, whose bar has a Voice box labelled with its own V
        area = self.client_area()
        desktop.wait_until("the score", lambda: self.screen().crop(area).staves(), 20)
        before = set(self.display.visible_windows())
        self.display.key("alt+v")   # held with the letter, as a person types it
        menu = self.new_window(before, "the View menu's drop-down")
        self.screen("view-menu")
        self.display.key("Escape")
        self.wait_gone(menu)

    def test_the_file_bar_dragged_to_the_left_floats_and_docks_again_at_the_bottom(self):
        self.start()
        frame = self.display.geometry(self.main)
        # The bars' row below the menu; the File bar comes first, its handle
        # at the row's left end.
        row = desktop.Rect(frame.x, frame.y + 28, min(frame.width, 700), 40)
        # The row's right end: the time display's black box, the last bar.
        before = self.screen("bars-first").crop(row).ink_spans(limit=50)[-1][1]
        handle = (frame.x + 5, frame.y + 48)

        # The File bar docks on the top and bottom only: let go on the left
        # edge, it floats there in a window of its own.
        self.display.drag(*handle, frame.x + 10, frame.y + frame.height // 2)
        floating = self.display.wait_window(r"^File$")
        where = self.display.geometry(floating)
        self.screen("file-floating", floating)
        self.assertLess(where.x - frame.x, 40, "the File bar floats where it was let go, by the left edge")
        left = self.screen("left").crop(row).ink_spans(limit=50)[-1][1]
        self.assertLess(left, before - 60, "the bars after the File bar moved up into its place")

        # Dragged by its caption onto the bottom edge, it docks there, on a
        # line of its own above the mixer: its window goes, its buttons show
        # at the bottom left, and the main window keeps its size.
        bottom = desktop.Rect(frame.x, frame.y + frame.height - 260, 200, 230)
        self.assertEqual(self.screen().crop(bottom).ink(50), 0, "nothing dark at the bottom left before")
        self.display.drag(where.x + 20, where.y + 6, frame.x + frame.width // 2, frame.y + frame.height - 40)
        self.wait_gone(floating)
        self.assertGreater(self.screen("bottom").crop(bottom).ink(50), 20, "the File bar's buttons at the bottom")
        after = self.display.geometry(self.main)
        self.assertEqual((after.width, after.height), (frame.width, frame.height))

        # The place is kept: started again, the File bar is at the bottom.
        self.menu("f", "x")   # File › Exit
        self.program.wait_exit()
        self.start()
        self.assertGreater(self.screen("started-again").crop(bottom).ink(50), 20, "the File bar at the bottom again")

    def test_a_floating_bar_resized_by_its_edge_stands_in_rows_and_back_in_one(self):
        self.start()
        frame = self.display.geometry(self.main)
        # The File bar dragged by its handle to the left edge floats there.
        self.display.drag(frame.x + 5, frame.y + 48, frame.x + 10, frame.y + frame.height // 2)
        floating = self.display.wait_window(r"^File$")
        one_row = self.display.geometry(floating)
        self.screen("one-row", floating)

        def once(what, test):
            """The window's rectangle once `test` holds for it."""
            return desktop.wait_until(what, lambda: (lambda now: now if test(now) else None)(
                self.display.geometry(floating)), 5)

        # Its right edge dragged in to a little over half its width: the four
        # buttons stand two a row, the window as narrow and twice as high
        # below its caption, its left edge where it was.
        edge_y = one_row.y + one_row.height - 6
        self.display.drag(one_row.x + one_row.width - 2, edge_y, one_row.x + one_row.width // 2 + 8, edge_y)
        rows = once("the window narrower", lambda now: now.width < one_row.width - 20)
        self.screen("two-rows", floating)
        self.assertEqual(rows.x, one_row.x, "the left edge stays")
        self.assertGreater(rows.height, one_row.height + 15, "a second row of buttons")

        # Dragged out again past its first width: one row as before.
        edge_y = rows.y + rows.height - 6
        self.display.drag(rows.x + rows.width - 2, edge_y, one_row.x + one_row.width + 40, edge_y)
        back = once("the window in one row", lambda now: now.height == one_row.height)
        self.screen("one-row-again", floating)
        self.assertEqual((back.x, back.width), (one_row.x, one_row.width))

    def test_a_chord_picked_in_insert_chord_shows_above_the_staff_and_cancel_changes_nothing(self):
        midi = self.path("scale.mid")
        midi_file(midi, bars=4)
        self.start()
        image, top, space = self.score_of(midi)
        # The quarters of the system's three measures (the clef's and the
        # meter's blobs come before them).
        heads = noteheads(image, top, space)[-12:]
        self.assertEqual(len(heads), 12, f"noteheads of the first system: {heads}")
        area = self.client_area()

        def above(first, last):
            """The band above the staff from head `first` to head `last`, on the screen."""
            return desktop.Rect(heads[first][0], area.y + round(top - 4 * space),
                                heads[last][0] - heads[first][0], round(3.5 * space))

        def dialog_point(dialog, x, y):
            """A point of the dialog given in its template's units (421 by 122)."""
            where = self.display.geometry(dialog)
            return where.x + round(x * where.width / 421), where.y + round(y * where.height / 122)

        measure2, measure3 = above(4, 7), above(8, 11)
        ink2 = self.screen().crop(measure2).ink()   # the measure number, a stem
        ink3 = self.screen().crop(measure3).ink()

        self.chord_symbol_tool()

        # A click on beat 2 of measure 2 opens the picker.
        self.display.focus(self.main)
        x, y = heads[5][0], area.y + round(top + 2 * space)
        self.display.click(x, y)
        picker = self.display.wait_window(r"^Insert Chord$")
        self.display.focus(picker)
        # The root list has the focus: C by its letter, then Sharp by the mouse;
        # the bass list by its group's access key, E by its letter (Normal is
        # checked); the quality typed into its list.
        self.display.type("c")
        self.display.click(*dialog_point(picker, 100, 22))
        self.display.key("alt+b")
        self.display.type("e")
        self.display.key("alt+q")
        self.display.type("Minor 9")

        def sample():
            shot = self.display.settled("the picker drawn", window=picker)
            return shot.crop(desktop.Rect(*dialog_point(picker, 252, 62), round(98 * shot.width / 421),
                                          round(46 * shot.height / 122)))
        desktop.wait_until("the sample to show the chord", lambda: sample().ink() > 20, 10)
        self.screen("picker", picker)
        self.display.key("Return")
        self.wait_gone(picker)
        placed = desktop.wait_until("the chord's name above measure 2", lambda: (
            lambda image: image.ink() > ink2 + 20 and image)(self.screen().crop(measure2)), 10)
        self.screen("placed")
        spans = placed.ink_spans(limit=96, gap=8)
        self.assertTrue(spans[0][0] < x - measure2.x < spans[-1][1], f"the name stands over beat 2: {spans}")
        self.assertEqual(self.screen().crop(measure3).ink(), ink3, "nothing else above the staff")

        # Cancel in the picker over measure 3 changes nothing.
        self.display.focus(self.main)
        self.display.click(heads[9][0], y)
        picker = self.display.wait_window(r"^Insert Chord$")
        self.display.focus(picker)
        self.display.type("d")
        self.display.key("Escape")
        self.wait_gone(picker)
        self.settled("cancelled", self.client_area())
        self.assertEqual(self.screen().crop(measure3).ink(), ink3, "Cancel placed nothing")

        # Saved in the program's own format, the chord is in the file: its
        # class and its word (C sharp, bass E, minor 9, the name alone).
        target = self.path("chords.mmm")
        self.name_file("the Save As dialog", ("f", "a"), target)
        desktop.wait_until(f"{target} on disk", lambda: os.path.exists(target) and os.path.getsize(target) > 0)
        with open(target, "rb") as file:
            saved = file.read()
        self.assertTrue(b"ECChordSymbol" in saved, "a chord symbol in the saved file")
        self.assertTrue(bytes([2, 7, 12, 1]) in saved, "C sharp minor 9 over E, by name, in the saved file")

    def test_a_bass_clef_from_the_palette_clicked_mid_measure_moves_the_notes_after_it_and_is_saved(self):
        midi = self.path("scale.mid")
        midi_file(midi, bars=4)
        self.start()
        image, top, space = self.score_of(midi)
        staff_top = image.top + top
        # The system's twelve notes, after the clef and meter: measure 2
        # holds G4 A4 B4 C5, beat 3 (B4) is the seventh.
        notes = noteheads(image, top, space)[-12:]
        self.assertEqual(len(notes), 12, f"noteheads of the first system: {notes}")
        x = notes[6][0] - int(space * 0.6)   # between beats 2 and 3, nearer 3

        palette = self.palette_page(2)   # Staff: treble, bass, ...
        self.click_symbol(palette, 1)
        self.display.focus(self.main)
        self.display.click(x, int(staff_top + 2 * space))

        def on_bass_clef(what):
            # The six notes after the clef stand above the staff (on the bass
            # clef's lines B4 is four spaces over it, C4 a ledger line), and
            # a clef stands in the staff below or before the first of them.
            # The system may stand lower now, with the room its high notes
            # need above it, as the score opened again gives it: the staff is
            # found anew. The screenshot, and the staff's top row in it.
            def look():
                now = self.screen().crop(self.client_area())
                staves = now.staves()
                if not staves:
                    return None
                top_now = staves[0]
                high = [h for h in noteheads(now, top_now - 6 * space, space)
                        if h[0] > x and h[1] < now.top + top_now]
                if len(high) != 6:
                    return None
                left = notes[5][0] + int(space)
                clef = now.crop(desktop.Rect(left, int(now.top + top_now), high[0][0] + int(space) - left,
                                             int(4 * space)))
                return clef.ink() > space * space and (now, top_now)
            return desktop.wait_until(what, look, 10)

        placed, placed_top = on_bass_clef("the notes after the clicked beat drawn on the bass clef")
        self.screen("placed")
        # The heads as they stand against the staff's lines.
        lowered = placed_top - top
        now = [(h[0], h[1] - lowered) for h in noteheads(placed, placed_top, space)]
        stayed = [old for old in notes[6:] if any(abs(h[0] - old[0]) <= space and abs(h[1] - old[1]) <= space / 2
                                                  for h in now)]
        self.assertEqual(stayed, [], "no note after the clef stands where the treble clef put it")
        # The notes before the clef keep their pitches; the clef's own room
        # may draw them a little closer together.
        kept = [old for old in notes[:6] if any(abs(h[0] - old[0]) <= 3 * space and abs(h[1] - old[1]) <= space / 4
                                               for h in now)]
        self.assertEqual(kept, notes[:6], "the notes before the clef stay")

        # Saved in the program's own format, closed, and opened again.
        saved = self.path("clef.mmm")
        self.name_file("the Save As dialog", ("f", "a"), saved)
        self.wait_main_name(r"clef\.mmm")
        self.menu("f", "c")
        desktop.wait_until("the document closed", lambda: "clef.mmm" not in self.main_name())
        self.open_file(saved)
        self.wait_main_name(r"clef\.mmm")
        self.menu("v", "2")
        desktop.wait_until("staff lines in the main window", lambda: self.screen().crop(self.client_area()).staves(), 20)
        on_bass_clef("the bass clef kept in the saved file")
        self.screen("opened")

    def measure_centre(self, number, space, per_system=1):
        """The screen point in the middle of measure `number` (from 2) of the
        score on show, on its top staff's middle line: measures counted along
        the systems by their barlines, the line opening a system and the
        strokes of a meter right after a barline left out; each system holds
        `per_system` staves. A system opens where its top line does (the
        first run of its row dark for two spaces: the document window's thin
        frame left of the page is no line), and what stands at its opening
        (clef, key, meter: within six spaces of it) is no barline."""
        area = self.client_area()
        image = self.settled("the score drawn", area)
        systems, last = [], None
        for staff in image.staves()[::per_system]:
            row = image.crop(desktop.Rect(image.left, image.top + round(staff), image.width, 1)).dark_columns(200)
            reach = round(2 * space)
            start = next(x for x in range(len(row)) if all(row[x:x + reach]) and len(row[x:x + reach]) == reach)
            lines = []
            for x in self.barlines(image, staff, space):
                if x - start > 6 * space and (not lines or x - lines[-1] > 2 * space):
                    lines.append(x)
            if last is None or lines != last[1]:
                systems.append((staff, lines, start))
            last = (staff, lines)
        bounds = [(staff, left, right) for staff, lines, start in systems
                  for left, right in zip([start] + lines, lines)]
        self.assertGreaterEqual(len(bounds), number, f"measures of the score: {bounds}")
        staff, left, right = bounds[number - 1]
        return image.left + (left + right) // 2, image.top + round(staff + 2 * space)

    def record_button(self):
        """The centre of the Transport bar's Record button: its red dot, the
        first red on the bars' row."""
        frame = self.display.geometry(self.main)
        bars = self.screen().crop(desktop.Rect(frame.x, frame.y + 28, min(frame.width, 700), 40))
        red = [(i // 3 % bars.width, i // 3 // bars.width) for i in range(0, len(bars.rgb), 3)
               if bars.rgb[i] > 160 and bars.rgb[i + 1] < 90 and bars.rgb[i + 2] < 90]
        self.assertTrue(red, "a red Record button on the bars' row")
        first = min(x for x, _ in red)
        dot = [(x, y) for x, y in red if x - first < 14]
        return (bars.left + sum(x for x, _ in dot) // len(dot), bars.top + sum(y for _, y in dot) // len(dot))

    def meters_placed_while_recording(self, midi):
        """The MIDI file `midi` (an eight-bar scale) opened in a score window,
        Record from the Transport bar, 3/4 from the palette clicked over bar 2
        and 6/8 over bar 5, then Perform › Stop; the staff's line spacing."""
        image, top, space = self.score_of(midi)
        palette = self.palette_page(2)   # Staff: clefs, keys, then 4/4, 3/4, 2/4, 6/8 on its second row
        where = self.display.geometry(palette)
        second_row = desktop.Rect(where.x, where.y + 85, where.width, 35)
        meters = desktop.wait_until("the palette's meters", lambda: (
            lambda spans: len(spans) >= 6 and spans)(self.screen(window=palette).crop(second_row).ink_spans(limit=96)), 10)

        def meter_button(index):
            left, right = meters[index]
            return second_row.x + (left + right) // 2, second_row.y + second_row.height // 2

        # Recording adds a staff for the record track under each system's
        # own: the bars are found on the page as it stands once it is drawn.
        staves = len(self.screen().crop(self.client_area()).staves())
        self.display.click(*self.record_button())
        desktop.wait_until("the record track's staves shown", lambda: len(
            self.screen().crop(self.client_area()).staves()) > staves, 10)
        self.display.click(*meter_button(3))   # 3/4
        self.screen("three-four-chosen", window=palette)
        self.display.click(*self.measure_centre(2, space, per_system=2))
        self.display.click(*meter_button(5))   # 6/8
        self.display.click(*self.measure_centre(5, space, per_system=2))
        self.screen("placed")
        self.menu("p", "s")   # Perform › Stop
        self.settled("stopped", self.client_area())
        return space

    def test_meters_from_the_palette_placed_while_recording_both_stand(self):
        midi = self.path("scale.mid")
        midi_file(midi, bars=8)
        self.start()
        self.meters_placed_while_recording(midi)

        self.save_again_as_midi()
        found = desktop.wait_until("the saved file with meters besides 4/4", lambda: (
            lambda meters: len(meters[0]) > 1 and meters)(midi_meters(midi)), 10)
        signatures, quarter = found
        self.assertEqual(signatures, [(0, 4, 4), (4 * quarter, 3, 4), (4 * quarter + 9 * quarter, 6, 8)],
                         "4/4, 3/4 from bar 2 and 6/8 from bar 5")

    def tied_pairs(self, image, space):
        """How many noteheads on the music's staves (the first of each
        system's two: the record track's staff stands under it) a tie's arc
        joins to the next head of their height, within six spaces. (The
        middle of an arc may pass for a head of another height.)"""
        tied = 0
        for staff in image.staves()[::2]:
            heads = noteheads(image, staff, space)
            for i, left in enumerate(heads):
                right = next((head for head in heads[i + 1:] if abs(head[1] - left[1]) <= space / 4), None)
                if right and right[0] - left[0] < 6 * space:
                    tied += tie_between(image, left, right, space, rise=1)
        return tied

    @staticmethod
    def drawn_selected(image):
        """How many pixels of `image` are lit in the selection's green."""
        rgb = image.rgb
        return sum(1 for i in range(0, len(rgb), 3) if rgb[i + 1] > 150 and rgb[i] < 100 and rgb[i + 2] < 100)

    def test_bars_rebarred_while_recording_are_laid_out_at_stop_as_when_opened_again(self):
        # The scale's quarters in 6/8 from bar 5: each bar's middle quarter
        # is two eighths tied over the bar's second beat.
        midi = self.path("scale.mid")
        midi_file(midi, bars=8)
        self.start()
        space = self.meters_placed_while_recording(midi)
        # The meter tool shows the measure under the pointer selected, in
        # green: a click on the page's blank margin takes the pointer off the
        # staves, and then nothing stands selected, as in the score opened
        # again (the paper only: the window's icon is green too).
        area = self.client_area()
        paper = area.inset(0, 60, 0, 0)
        self.display.click(area.x + 24, area.y + area.height - 60)
        desktop.wait_until("nothing drawn selected after Stop", lambda: self.drawn_selected(
            self.screen().crop(paper)) == 0, 10)
        stopped = self.settled("the score after Stop", area)
        self.screen("stopped")
        ties = self.tied_pairs(stopped, space)
        printed = self.path("stopped.pdf")
        self.print_to_pdf(printed)

        # Saved (as the MIDI file it was read from), closed and opened again:
        # notated and laid out afresh.
        self.save_again_as_midi()
        desktop.wait_until("the saved file with meters besides 4/4", lambda: len(midi_meters(midi)[0]) > 1, 10)
        self.menu("f", "c")
        desktop.wait_until("the document closed", lambda: "scale.mid" not in self.main_name())
        reopened, _, space = self.score_of(midi)
        self.screen("reopened")
        fresh_ties = self.tied_pairs(reopened, space)
        fresh = self.path("reopened.pdf")
        self.print_to_pdf(fresh)

        self.assertGreater(fresh_ties, 0, "ties drawn as arcs in the score opened again")
        self.assertEqual(ties, fresh_ties, "ties drawn as arcs after Stop as in the score opened again")
        # The measure numbers (and the meters' digits) printed where the
        # score opened again prints them, within a point.
        numbers, fresh_numbers = pdf_numbers(printed), pdf_numbers(fresh)
        self.assertTrue(any(text == "9" for _, text, _, _ in fresh_numbers), "measure numbers printed")

        def unmatched(these, those):
            return [(page, text, round(x), round(y)) for page, text, x, y in these
                    if not any(page == other[0] and text == other[1] and abs(x - other[2]) <= 1 and
                               abs(y - other[3]) <= 1 for other in those)]

        self.assertEqual((unmatched(numbers, fresh_numbers), unmatched(fresh_numbers, numbers)), ([], []),
                         "numbers printed after Stop (page, text, x, y) where opening again prints none, and "
                         "numbers printed after opening again where Stop left none")

    def test_a_sharp_and_an_accent_from_the_palette_show_and_are_kept_in_the_saved_file(self):
        midi, image, top, space, heads = self.scale_in_a_score()
        c4 = heads[-4]   # measure 3's first note
        area = self.client_area()

        def ink_near(now, x, y, dx, dy, width, height):
            # The marks are thin at this size: their grey edges count too.
            return now.crop(desktop.Rect(round(x + dx * space), round(y + dy * space), round(width * space),
                                         round(height * space))).ink(limit=160)

        # The sharp's ink before the C4 (the note may move right to make
        # room for it: the box reaches into the head's old place).
        before_c4 = ink_near(image, *c4, -3, -2, 4.5, 4)
        palette = self.palette_page(1)   # Marks: Flat, Natural, Sharp, Double flat, Double sharp, Accent ...
        self.click_symbol(palette, 2)
        self.display.focus(self.main)
        self.display.click(*c4)
        sharpened = desktop.wait_until("a sharp drawn before the C4", lambda: (
            lambda now: ink_near(now, *c4, -3, -2, 4.5, 4) > before_c4 + 2 * space and now)(
            self.screen().crop(area)), 10)

        # The accent above or below the D4, where it stands now.
        heads = noteheads(sharpened, top, space)
        d4 = heads[-3]
        before_d4 = ink_near(sharpened, *d4, -1.5, -5, 3, 10)
        self.click_symbol(palette, 5)
        self.display.focus(self.main)
        self.display.click(*d4)
        desktop.wait_until("an accent drawn at the D4", lambda: ink_near(
            self.screen().crop(area), *d4, -1.5, -5, 3, 10) > before_d4 + space, 10)
        self.screen("marked")

        self.save_again_as_midi()

        def saved():
            notes = midi_notes(midi)
            return len(notes) == 16 and notes[8][1] != 60 and notes
        notes = desktop.wait_until("the file saved with the marks", saved, 10)
        # The sharp raises the C4 to C sharp; the accent plays the D4 louder
        # for its whole length (a staccato would shorten it).
        self.assertEqual([key for _, key, _, _ in notes][8:12], [61, 62, 64, 65])
        others = [velocity for index, (_, _, velocity, _) in enumerate(notes) if index != 9]
        self.assertEqual(set(others), {90}, f"the other notes as they were: {notes}")
        self.assertGreater(notes[9][2], 90, f"the accented D4 louder: {notes[9]}")
        self.assertEqual(notes[9][3], notes[10][3], f"the accented D4 as long as the E4 after it: {notes}")

    def test_a_crescendo_dragged_under_a_measure_shows_and_is_kept_in_the_saved_file(self):
        midi = self.path("scale.mid")
        midi_file(midi, bars=4)
        self.start()
        image, top, space = self.score_of(midi)
        staff_top = image.top + top
        # The rightmost heads of the system are measure 3's: C4 D4 E4 F4.
        heads = noteheads(image, top, space)
        self.assertGreaterEqual(len(heads), 8, f"noteheads of the first system: {heads}")
        beat1, beat3 = heads[-4][0], heads[-2][0]
        middle = round(staff_top + 2 * space)
        # Below the C4's ledger line, where dynamics stand, over the two beats.
        below = desktop.Rect(beat1 - round(space), round(staff_top + 6 * space),
                             beat3 - beat1 + round(2 * space), round(6 * space))

        def wedge(shot):
            """The dark columns' first and last x and the ink's height at
            each end, in `below`; None without ink."""
            rows = shot.crop(below)._dark_rows(96)
            columns = {}
            for y, row in enumerate(rows):
                for x, flag in enumerate(row.to_bytes(below.width, "big")):
                    if flag:
                        low, high = columns.get(x, (y, y))
                        columns[x] = (min(low, y), max(high, y))
            if not columns:
                return None
            first, last = min(columns), max(columns)
            return first, last, columns[first][1] - columns[first][0], columns[last][1] - columns[last][0]

        self.assertIsNone(wedge(self.screen()), "nothing under measure 3 yet")

        # The crescendo of the Expression page (the wedge opening to the
        # right, next to last of its first row), dragged from beat 3 of
        # measure 3 back to its beat 1.
        palette = self.palette_page(3)
        row = desktop.wait_until("the Expression page's first row", lambda: (
            lambda image: len(image.ink_spans(limit=96)) >= 3 and image)(
            self.screen(window=palette).crop(self._palette_row(palette))), 10)
        left, right = row.ink_spans(limit=96)[-2]
        self.display.click(row.left + (left + right) // 2, row.top + row.height // 2)
        self.display.focus(self.main)
        self.display.drag(beat3, middle, beat1, middle)
        shape = desktop.wait_until("a wedge under measure 3", lambda: wedge(self.screen()), 10)
        self.screen("dragged")
        first, last, opening, closing = shape
        self.assertGreater(last - first, 0.6 * (beat3 - beat1), f"it spans the two beats: {shape}")
        self.assertGreater(closing, opening + space / 2, f"it opens to the right: {shape}")

        saved = self.path("crescendo.mmm")
        self.name_file("the Save As dialog", ("f", "a"), saved)
        desktop.wait_until(f"{saved} on disk", lambda: os.path.exists(saved) and os.path.getsize(saved) > 0)
        self.wait_main_name(r"crescendo\.mmm")

        # Opened again in a new start of the program: the wedge is there.
        self.program.close()
        self.start()
        self.score_of(saved)
        again = desktop.wait_until("the wedge in the opened file", lambda: wedge(self.screen()), 10)
        self.screen("reopened")
        self.assertAlmostEqual(again[0], first, delta=space)
        self.assertAlmostEqual(again[1], last, delta=space)

    def lyric_ink(self, image, heads, top, space):
        """For each notehead, the dark pixels of the band below the staff
        where its syllable stands: from two spaces under the bottom line,
        three spaces deep, a space and a half either side of the head."""
        counts = []
        for x, _ in heads:
            band = desktop.Rect(x - int(1.5 * space), image.top + int(top + 6 * space), int(3 * space), int(3 * space))
            counts.append(image.crop(band).ink(128))
        return counts

    def test_lyrics_typed_under_the_notes_show_and_come_back_when_the_saved_file_is_opened(self):
        midi = self.path("scale.mid")
        midi_file(midi)
        self.start()
        image, top, space = self.score_of(midi)
        # The system's eight notes are its last heads (the clef and meter may
        # read as heads too); the first measure's four.
        heads = noteheads(image, top, space)[-8:][:4]
        self.assertEqual(len(heads), 4, f"the first measure's noteheads: {heads}")
        self.assertEqual(self.lyric_ink(image, heads, top, space), [0, 0, 0, 0], "no lyrics yet")

        # The palette's Expression page, then its Lyric symbol.
        palette = self.palette_page(3)
        x0, y0 = self.first_button_centre(palette)
        # Lyric: the third button of the second row, after the dynamics, tempo and text.
        self.display.click(x0 + 2 * 32, y0 + 32)
        self.screen("palette", palette)
        self.display.focus(self.main)

        # A click under the first note, then the syllables as a person types them.
        x, _ = heads[0]
        area = self.client_area()
        before = self.settled("the score before the click", area)
        self.display.click(x, area.y + int(top + 7 * space))
        self.settled("box", area, unlike=before)   # the syllable's box open
        self.display.type("la")
        self.settled("typing", area)
        self.display.key("space")
        self.display.type("li")
        self.display.key("space")
        self.display.type("lo")
        self.display.key("Return")
        # The notes make room for their syllables: the heads are found again.
        def under_heads(now):
            return self.lyric_ink(now, noteheads(now, top, space)[-8:][:4], top, space)
        shown = desktop.wait_until("a syllable under each of the first three notes", lambda: (
            lambda now: all(under_heads(now)[:3]) and now)(self.screen().crop(self.client_area())), 10)
        self.screen("typed")
        self.assertEqual(under_heads(shown)[3], 0, "nothing under the fourth note")

        image, top, space = self.reopened_as_saved("lyrics.mmm")
        heads = noteheads(image, top, space)[-8:][:4]
        counts = self.lyric_ink(image, heads, top, space)
        self.assertTrue(all(counts[:3]) and counts[3] == 0, f"the syllables again, under notes 1 to 3: {counts}")

    def test_syllables_typed_under_played_chords_stand_one_under_each_chord(self):
        # Bar 1 played: two chords whose notes are struck a few ticks apart
        # (the second's lowest last), an A4 and a B4; bar 2 four chords on
        # the grid.
        midi = self.path("chords.mid")
        notes = [(60, 0, 470), (64, 3, 466), (67, 6, 462),
                 (64, 486, 460), (67, 480, 466), (72, 483, 463),
                 (69, 964, 460), (71, 1440, 470)]
        notes += [(key, 1920 + beat * 480, 470) for beat in range(4) for key in (60, 64, 67)]
        played_file(midi, notes)
        self.start()
        image, top, space = self.score_of(midi)

        def columns(now):
            """The x of each column of heads of bar 1 (a chord's heads a
            third apart read as one or two), left to right."""
            found = []
            for x, _ in noteheads(now, top, space):
                if not found or x - found[-1] > space:
                    found.append(x)
            return found[-8:-4]   # past the clef and meter; bar 2's four last

        heads = columns(image)
        self.assertEqual(len(heads), 4, f"bar 1's two chords, A4 and B4: {heads}")
        self.assertEqual(self.lyric_ink(image, [(x, 0) for x in heads], top, space), [0, 0, 0, 0], "no lyrics yet")

        palette = self.palette_page(3)
        x0, y0 = self.first_button_centre(palette)
        self.display.click(x0 + 2 * 32, y0 + 32)   # Lyric
        self.display.focus(self.main)
        area = self.client_area()
        before = self.settled("the score before the click", area)
        self.display.click(heads[0], area.y + int(top + 7 * space))
        self.settled("box", area, unlike=before)
        for syllable in ("la", "li"):
            self.display.type(syllable)
            self.settled("typing", area)
            self.display.key("space")
        self.display.type("lo")
        self.display.key("Return")

        # The notes make room for their syllables: the heads are found again.
        def under_columns(now):
            return self.lyric_ink(now, [(x, 0) for x in columns(now)], top, space)
        shown = desktop.wait_until("a syllable under each chord and the A4", lambda: (
            lambda now: all(under_columns(now)[:3]) and now)(self.screen().crop(self.client_area())), 10)
        self.screen("typed")
        self.assertEqual(under_columns(shown)[3], 0, "nothing under the B4: one syllable a stop")

        image, top, space = self.reopened_as_saved("chords.mmm")
        counts = self.lyric_ink(image, [(x, 0) for x in columns(image)], top, space)
        self.assertTrue(all(counts[:3]) and counts[3] == 0, f"the syllables again, under the chords and the A4: {counts}")

    def test_a_forte_under_a_low_note_stands_clear_of_its_head_and_of_the_syllable_below(self):
        midi = self.path("scale.mid")
        midi_file(midi)   # C4 on its ledger line first
        self.start()
        image, top, space = self.score_of(midi)
        heads = noteheads(image, top, space)[-8:]
        self.assertEqual(len(heads), 8, f"noteheads of the first system: {heads}")
        x, y = heads[0]
        area = self.client_area()
        below = area.y + int(top + 6 * space)   # where dynamics stand
        palette = self.palette_page(3)
        x0, y0 = self.first_button_centre(palette)
        self.display.click(x0 + 4 * 32, y0)   # Forte
        self.display.focus(self.main)
        self.display.click(x, below)
        self.display.click(x0 + 2 * 32, y0 + 32)   # Lyric
        self.display.focus(self.main)
        before = self.settled("the score before the click", area)
        self.display.click(x, area.y + int(top + 7 * space))
        self.settled("the syllable's box open", area, unlike=before)
        self.display.type("la")
        self.display.key("Return")

        def runs(now):
            """The bands of rows with ink under the C4, from its head down,
            a space and a half either side of it: head, "f", syllable."""
            column = now.crop(desktop.Rect(x - int(1.5 * space), y, int(3 * space), int(9 * space)))
            return dark_runs(column)

        shown = desktop.wait_until("the head, the f and the syllable apart", lambda: (
            lambda now: len(runs(now)) >= 3 and now)(self.screen().crop(area)), 10)
        self.screen("apart")
        head, forte, syllable = runs(shown)[:3]
        self.assertLess(head[1] - head[0], 2 * space, f"the head alone in the first band: {runs(shown)}")

    @staticmethod
    def staff_ends(image, top):
        """The screen x of the first and the last pixel of the top line of
        the staff whose top line is at image row `top`."""
        row = image.crop(desktop.Rect(image.left, image.top + round(top), image.width, 1))
        runs, start = [], None
        for x, count in enumerate(row.dark_columns(196) + [0]):
            if count and start is None:
                start = x
            elif not count and start is not None:
                runs.append((start, x - 1))
                start = None
        left, right = max(runs, key=lambda run: run[1] - run[0])   # the line, not a window's edge
        return image.left + left, image.left + right

    def c4_heads(self, image, top, space):
        """The screen x of the C4 heads (a space under the bottom line of
        the staff whose top line is at image row `top`), left to right, past
        the clef: one for each first chord of a bar of early_chord_bars."""
        c4 = image.top + top + 5 * space
        clef_end = self.staff_ends(image, top)[0] + 3.5 * space
        return sorted(x for x, y in noteheads(image, top, space) if abs(y - c4) <= 0.4 * space and x > clef_end)

    def test_slur_notes_over_a_bar_whose_first_chord_is_struck_early_starts_over_that_chord(self):
        """Two played bars of chords and quarters, every stem up; bar 2's
        first chord is struck 26 ticks (480 a quarter) before its bar line
        and shown at the bar's start. A band over bar 2 selects its notes,
        Edit › Slur Notes: the slur hangs under bar 2 from that chord to the
        last note, and nothing of it under bar 1."""
        midi = self.path("early.mid")
        early_chord_bars(midi, 2, 26)
        self.start()
        image, top, space = self.score_of(midi)
        area = self.client_area()
        bottom = image.top + top + 4 * space
        firsts = self.c4_heads(image, top, space)
        self.assertEqual(len(firsts), 2, f"the two bars' first chords: {firsts}")
        heads = [x for x, _ in noteheads(image, top, space)]
        last = max(heads)   # bar 2's last A4, whose head the slur rises to
        bar1_last = max(x for x in heads if x < firsts[1] - space)
        low = firsts[1] + (last - firsts[1]) * 3 // 4   # where the arc still hangs low
        self.assertFalse(arc_under(image, firsts[1], low, bottom, space), "no slur yet")

        self.display.key("ctrl+1")   # Select Mode
        y = round(bottom - 2 * space)
        self.display.drag(firsts[1] - round(1.5 * space), y - round(6 * space),
                          last + round(1.5 * space), y + round(5 * space))
        self.menu("e", "l")
        self.display.click(area.x + 24, area.y + area.height - 60)   # the page's blank margin lets them go
        slurred = desktop.wait_until("a slur under bar 2", lambda: (
            lambda now: arc_under(now, firsts[1], low, bottom, space) and now)(self.screen().crop(area)), 10)
        self.screen("slurred")
        under_bar1 = slurred.crop(desktop.Rect(firsts[0] + round(space), round(bottom + 1.5 * space),
                                               bar1_last - firsts[0], round(6.5 * space)))
        self.assertEqual(under_bar1.ink(128), 0, "nothing of the slur under bar 1")

    def test_a_forte_under_an_early_chord_at_a_systems_start_stands_in_that_system_on_screen_and_printed(self):
        """Twelve played bars whose first chords (but the first bar's) are
        struck 6 ticks (480 a quarter) before their bar lines. A forte from
        the palette clicked under the chord that starts the second system
        stands under that chord, in that system, not at the end of the
        system before; so it is printed."""
        midi = self.path("early.mid")
        early_chord_bars(midi, 12, 6)
        self.start()
        image, top, space = self.score_of(midi)
        area = self.client_area()
        staves = image.staves()
        self.assertGreaterEqual(len(staves), 3, f"three systems on the screen: {staves}")

        def forte_places(now, space):
            """The dark pixels (the music's black, not the grey of lines and
            rulers) under the first chord of the second system, from a space
            under its C4 head to three spaces over the next system's top line,
            and under the end of the first system, from past its last note's
            head into the right margin."""
            first, second, third = now.staves()[:3]
            chord = self.c4_heads(now, second, space)[0]
            under_chord = now.crop(desktop.Rect(chord - round(1.5 * space), now.top + round(second + 6 * space),
                                                round(4 * space), round(third - second - 9 * space)))
            last = max(x for x, _ in noteheads(now, first, space)) + round(1.5 * space)
            end = self.staff_ends(now, first)[1]
            at_end = now.crop(desktop.Rect(last, now.top + round(first + 4.5 * space),
                                           end + round(6 * space) - last, round(second - first - 6 * space)))
            return under_chord.ink(128), at_end.ink(128)

        self.assertEqual(forte_places(image, space), (0, 0), "nothing under the staves yet")
        chord = self.c4_heads(image, staves[1], space)[0]
        palette = self.palette_page(3)
        x0, y0 = self.first_button_centre(palette)
        self.display.click(x0 + 4 * 32, y0)   # Forte
        self.display.focus(self.main)
        self.display.click(chord, area.y + int(staves[1] + 7 * space))
        self.display.click(area.x + 24, area.y + area.height - 60)   # the pointer off the staves
        placed = desktop.wait_until("a forte placed", lambda: (
            lambda now: sum(forte_places(now, space)) > 0 and now)(self.screen().crop(area)), 10)
        self.screen("placed")
        under_chord, at_end = forte_places(placed, space)
        self.assertGreater(under_chord, 20, "the forte under its chord")
        self.assertEqual(at_end, 0, "nothing at the end of the system before")

        pdf = self.path("early.pdf")
        self.print_to_pdf(pdf)
        page = first_page(pdf, 150)
        tops = page.staves()
        self.assertGreaterEqual(len(tops), 3, f"three systems printed: {tops}")
        lines = [y for y in page.lines(120, 196) if tops[0] <= y <= tops[0] + 60][:5]
        printed_space = (lines[4] - lines[0]) / 4
        under_chord, at_end = forte_places(page, printed_space)
        self.assertGreater(under_chord, 20, "the forte printed under its chord")
        self.assertEqual(at_end, 0, "nothing printed at the end of the system before")

    def first_measure(self, image, top, space):
        """What the first measure of the system whose top line is at image
        row `top` shows: the columns (screen) of its first note (head and
        stem, after the clef and the meter), the tallest run of ink in them
        inside the staff, and the rows (screen) of the ruler band above the
        staff, its thin grey top and bottom lines."""
        staff = image.crop(desktop.Rect(image.left, image.top + round(top), image.width, round(4 * space) + 1))
        spans = staff.ink_spans(limit=96, gap=2)
        self.assertGreaterEqual(len(spans), 3, f"clef, meter and a note on the staff: {spans}")
        left, right = spans[2]
        tallest = max(staff.crop(desktop.Rect(staff.left + left, staff.top, right - left + 1, staff.height))
                      .dark_columns(96))
        above = [y for y in image.lines(120, 196) if y < top - space]
        self.assertGreaterEqual(len(above), 2, f"the ruler's lines above the staff at {top}: {above}")
        return {"note": (image.left + left, image.left + right), "stem": tallest,
                "ruler": (image.top + round(above[-2]), image.top + round(above[-1]))}

    def test_a_waltzs_first_half_note_has_its_stem_and_its_tempo_and_chord_stand_under_the_ruler(self):
        midi = self.path("waltz.mid")
        # G4 half, B4 quarter | C5 half, D5 quarter | E5 dotted half | C5 half, G4 quarter
        melody_file(midi, [(67, 960), (71, 480), (72, 960), (74, 480), (76, 1440), (72, 960), (67, 480)], beats=3)
        self.start()
        image, top, space = self.score_of(midi)
        area = self.client_area()
        first = self.first_measure(image, top, space)

        # A chord symbol on beat 1, G picked.
        self.chord_symbol_tool()
        self.display.focus(self.main)
        self.display.click(sum(first["note"]) // 2, area.y + round(top + 2 * space))
        picker = self.display.wait_window(r"^Insert Chord$")
        self.display.focus(picker)
        self.display.type("g")
        self.display.key("Return")
        self.wait_gone(picker)
        # Select mode, and a click on the page's blank margin: nothing selected.
        self.display.focus(self.main)
        self.display.key("ctrl+1")
        self.display.click(area.x + 24, area.y + area.height - 60)

        def judge(zoom, image, top, space):
            shown = self.first_measure(image, top, space)
            self.assertGreaterEqual(shown["stem"], 2.5 * space, f"{zoom}: the half note's stem is inked ({shown})")
            ruler_top, ruler_bottom = shown["ruler"]
            staff_top = image.top + round(top)
            # From the clef to past the first note: the tempo mark and the chord stand there.
            columns = desktop.Rect(image.left, 0, shown["note"][1] + round(4 * space) - image.left, 0)
            band = image.crop(desktop.Rect(columns.x, ruler_top, columns.width, ruler_bottom - ruler_top + 1))
            self.assertEqual(band.ink(), 0, f"{zoom}: nothing dark in the ruler band {shown['ruler']}")
            over = image.crop(desktop.Rect(columns.x, ruler_bottom + 1, columns.width, staff_top - ruler_bottom - 2))
            self.assertGreater(over.ink(), 4 * space, f"{zoom}: the tempo mark and the chord under the ruler")

        shown = desktop.wait_until("the chord symbol over beat 1", lambda: (
            lambda now: now.crop(desktop.Rect(area.x, area.y, first["note"][1] + round(4 * space) - area.x,
                                              round(top - space))).ink() > 0 and now)(self.screen().crop(area)), 10)
        shown = self.settled("at-100", area)
        # The chord symbol may have made room over the staff: read it again.
        top = shown.staves()[0]
        judge("100 %", shown, top, space)

        # The score bar's zoom-in button: the fifth thing in the bar ("Zoom",
        # the combo's text and arrow, zoom out, zoom in).
        bar = self.screen().crop(desktop.Rect(area.x, area.y + 25, 600, 40))
        spans = bar.ink_spans(limit=96, gap=3)
        self.assertGreaterEqual(len(spans), 5, f"the score bar's things: {spans}")
        self.display.click(bar.left + (spans[4][0] + spans[4][1]) // 2, bar.top + bar.height // 2)

        def zoomed():
            now = self.screen().crop(area)
            staves = now.staves()
            if not staves:
                return None
            lines = [y for y in now.lines(120, 196) if staves[0] <= y <= staves[0] + 80][:5]
            return len(lines) == 5 and abs((lines[4] - lines[0]) / 4 - 1.5 * space) <= 1 and (now, staves[0], (lines[4] - lines[0]) / 4)
        now, top, space = desktop.wait_until("the score at 150 %", zoomed, 10)
        now = self.settled("at-150", area)
        judge("150 %", now, top, space)

    def test_the_tempo_mark_over_a_system_of_eight_staves_stands_under_the_ruler(self):
        # Eight staves a system leave the first staff its least room above.
        midi = self.path("octet.mid")
        melody_file(midi, [(67, 960), (71, 480), (72, 960), (74, 480), (76, 1440)], beats=3, staves=8)
        self.start()
        image, top, space = self.score_of(midi)
        self.screen("octet")
        first = self.first_measure(image, top, space)
        ruler_top, ruler_bottom = first["ruler"]
        staff_top = image.top + round(top)
        columns = desktop.Rect(first["note"][0] - round(space), 0, round(6 * space), 0)
        band = image.crop(desktop.Rect(columns.x, ruler_top, columns.width, ruler_bottom - ruler_top + 1))
        self.assertEqual(band.ink(), 0, f"nothing dark in the ruler band {first['ruler']}")
        over = image.crop(desktop.Rect(columns.x, ruler_bottom + 1, columns.width, staff_top - ruler_bottom - 2))
        rows = [row for row, count in enumerate(over.dark_counts(96)) if count]
        self.assertTrue(rows, "the tempo mark over the first staff")
        self.assertGreaterEqual(rows[0], 1, f"the tempo mark clear of the ruler's bottom line: {rows[:3]}")

    def test_a_tempo_mark_over_a_high_first_note_stands_clear_above_it(self):
        midi = self.path("high.mid")
        # E6 half (three ledger lines, its stem down into the staff), G5 quarter | C6 dotted half
        melody_file(midi, [(88, 960), (79, 480), (84, 1440)], beats=3)
        self.start()
        image, top, space = self.score_of(midi)
        self.screen("high")
        first = self.first_measure(image, top, space)
        ruler_bottom = first["ruler"][1]
        staff_top = image.top + round(top)
        # The columns of the first note, its head right of its stem, and the
        # rows between the ruler and the staff: the tempo mark's band of ink,
        # then, apart from it, the note's.
        columns = desktop.Rect(first["note"][0] - round(space), ruler_bottom + 1,
                               first["note"][1] - first["note"][0] + round(3 * space), staff_top - ruler_bottom - 1)
        bands, inside = [], False
        for row, count in enumerate(image.crop(columns).dark_counts(96)):
            if count and not inside:
                bands.append([row, row])
            elif count:
                bands[-1][1] = row
            inside = count > 0
        self.assertGreaterEqual(len(bands), 2, f"the tempo mark and the note apart over the staff: {bands}")
        mark, note = bands[0], bands[-1]
        self.assertGreaterEqual(note[1] - note[0], 2 * space, f"the note's ledger lines and head last: {bands}")
        self.assertGreaterEqual(mark[1] - mark[0], space, f"the tempo mark first: {bands}")

    def test_two_equal_notes_tied_from_the_edit_menu_show_print_and_stay_tied(self):
        # G4 G4 A4 B4 in both measures: the first two are tied, the two of
        # measure 2 stay as they are and show what an untied pair looks like.
        midi = self.path("pairs.mid")
        midi_file(midi, bars=2, scale=(67, 67, 69, 71))
        self.start()
        _, _, space = self.score_of(midi)
        untied = self.path("untied.pdf")
        self.print_to_pdf(untied)   # the score is laid out on the printer's sheet from here on

        def notes_of(image):
            """The eight notes' heads: the rightmost heads found (clef and meter come first)."""
            staves = image.staves()
            return noteheads(image, staves[0], space)[-8:] if staves else []

        def under_pairs(image, heads):
            """The ink below the heads of each pair of G4s, between them."""
            inks = []
            for (x0, y0), (x1, _) in (heads[0:2], heads[4:6]):
                box = desktop.Rect(x0 + int(space), y0 + int(space * 0.4), x1 - x0 - 2 * int(space), int(space * 2))
                inks.append(image.crop(box).ink(128))
            return inks

        image = desktop.wait_until("the eight notes drawn again", lambda: (lambda now: len(notes_of(now)) == 8 and now)(
            self.settled("untied", self.client_area())), 20)
        heads = notes_of(image)
        self.assertEqual(len(heads), 8, f"noteheads of the first system: {heads}")
        first, second = under_pairs(image, heads)
        self.assertLessEqual(abs(first - second), space, "both pairs look alike before")

        # A band around the first two notes selects them; Edit › Tie Notes.
        (x0, y0), (x1, _) = heads[0], heads[1]
        self.display.key("ctrl+1")   # Select Mode
        self.display.drag(x0 - int(space * 1.5), y0 - int(space * 4), x1 + int(space * 1.5), y0 + int(space * 3))
        self.menu("e", "i")
        # A click on the page's blank margin lets the notes go (drawn black
        # again); the band may have scrolled the score: the notes are found again.
        area = self.client_area()
        self.display.click(area.x + 24, area.y + area.height - 60)
        def tied_now():
            now = self.screen().crop(self.client_area())
            found = notes_of(now)
            return len(found) == 8 and (lambda inks: inks[0] > inks[1] + 2 * space)(under_pairs(now, found))

        desktop.wait_until("a tie under the first two notes", tied_now, 10)
        self.screen("tied")

        # Printed: the page differs from the one printed before by a mark
        # about two quarters wide, and nothing else.
        printed = self.path("tied.pdf")
        self.print_to_pdf(printed)
        dpi = 96
        before, after = first_page(untied, dpi), first_page(printed, dpi)
        self.assertEqual((before.width, before.height), (after.width, after.height))
        changed = [i for i, (a, b) in enumerate(zip(before.rgb[::3], after.rgb[::3])) if a >= 128 > b]
        lost = sum(1 for a, b in zip(before.rgb[::3], after.rgb[::3]) if b >= 128 > a)
        self.assertGreater(len(changed), 20, "the tie is printed")
        self.assertLess(lost, 5, "nothing printed before is gone")
        xs = [i % after.width for i in changed]
        ys = [i // after.width for i in changed]
        self.assertLess(max(xs) - min(xs), dpi, f"one mark, under an inch wide ({min(xs)}..{max(xs)})")
        self.assertLess(max(ys) - min(ys), dpi // 4, f"and flat ({min(ys)}..{max(ys)})")

        # Saved in the program's own format, closed and opened again: still tied.
        image, _, space = self.reopened_as_saved("tied.mmm")
        heads = notes_of(image)
        self.assertEqual(len(heads), 8, f"noteheads after opening again: {heads}")
        first, second = under_pairs(image, heads)
        self.assertGreater(first, second + 2 * space, "the first pair is still tied")

    def test_a_tie_from_the_edit_menu_stays_with_its_notes_through_add_measures(self):
        # G4 G4 A4 B4 in both measures; measure 2's two G4s tied, then a
        # measure added before measure 2: measure 3 (the last on the first
        # system) shows them tied, on screen, printed, saved and opened again.
        midi = self.path("pairs.mid")
        midi_file(midi, bars=2, scale=(67, 67, 69, 71))
        self.start()
        image, top, space = self.score_of(midi)
        area = self.client_area()

        def last_bar(now):
            """The last four heads of the first system (the last bar's), and
            whether a tie joins its first two; the first bar's first two heads
            are never tied."""
            staves = now.staves()
            heads = noteheads(now, staves[0], space) if staves else []
            if len(heads) < 8:
                return None
            self.assertFalse(tie_between(now, heads[0], heads[1], space), "measure 1's pair stays untied")
            return tie_between(now, heads[-4], heads[-3], space)

        heads = noteheads(image, top, space)[-8:]
        self.assertEqual(len(heads), 8, f"noteheads of the first system: {heads}")
        (x0, y0), (x1, _) = heads[4], heads[5]
        self.display.key("ctrl+1")   # Select Mode
        self.display.drag(x0 - int(space * 1.5), y0 - int(space * 4), x1 + int(space * 1.5), y0 + int(space * 3))
        self.menu("e", "i")   # Edit › Tie Notes
        self.display.click(area.x + 24, area.y + area.height - 60)
        desktop.wait_until("measure 2's G4s tied", lambda: last_bar(self.screen().crop(area)), 10)
        self.screen("tied")

        # Music › Add Measures: one, before measure 2.
        dialog = self.choose("the Add Measures dialog", "m", "m")
        self.display.key("ctrl+a")
        self.display.type("1")
        self.display.key("alt+b", "Tab", "ctrl+a")
        self.display.type("2")
        self.screen("add-measures", dialog)
        self.display.key("Return")
        self.wait_gone(dialog)
        moved = desktop.wait_until("the tied pair in measure 3", lambda: (
            lambda now: last_bar(now) and now)(self.settled("added", area)), 20)
        x_moved = noteheads(moved, moved.staves()[0], space)[-4][0]
        self.assertGreater(x_moved, x0 + 4 * space, "the pair moved on a measure")

        printed = self.path("added.pdf")
        self.print_to_pdf(printed)
        page = first_page(printed, 150)
        staves = page.staves()
        self.assertTrue(staves, "a staff printed")
        lines = [y for y in page.lines(120, 196) if staves[0] <= y <= staves[0] + 60][:5]
        printed_space = (lines[4] - lines[0]) / 4
        heads = noteheads(page, staves[0], printed_space)
        self.assertGreaterEqual(len(heads), 8, f"printed noteheads: {heads}")
        self.assertTrue(tie_between(page, heads[-4], heads[-3], printed_space), "the tie is printed")

        image, top, space = self.reopened_as_saved("tied.mmm")
        self.assertTrue(last_bar(image), "still tied after Save, Close and Open")

    def test_a_palette_note_tied_to_the_files_note_after_it_from_the_edit_menu(self):
        # G4 A4 B4 C5 in both measures; a C5 from the palette clicked beside
        # measure 1's B4, a beat before the file's C5.
        midi = self.path("pair.mid")
        midi_file(midi, bars=2, scale=(67, 69, 71, 72))
        self.start()
        image, top, space = self.score_of(midi)
        heads = noteheads(image, top, space)[-8:]
        self.assertEqual(len(heads), 8, f"noteheads of the first system: {heads}")
        (x0, _), (x1, y1) = heads[2], heads[3]
        self.palette_symbol(2)   # the quarter
        self.display.focus(self.main)
        self.display.click(x0, y1)
        area = self.client_area()

        def pair(now):
            """The heads at the C5's height by the B4 and where the C5 stood, once both show."""
            found = [min((h for h in noteheads(now, top, space)
                          if abs(h[0] - x) <= 2 * space and abs(h[1] - y1) <= space / 2),
                         key=lambda h: abs(h[0] - x), default=None) for x in (x0, x1)]
            return None not in found and found

        placed = desktop.wait_until("a C5 beside the B4", lambda: (
            lambda now: pair(now) and now)(self.screen().crop(area)), 10)
        self.screen("placed")
        self.assertFalse(tie_between(placed, *pair(placed), space), "no tie yet")

        # A band around the two C5s selects them; Edit › Tie Notes; a click on
        # the page's blank margin lets them go.
        self.display.key("ctrl+1")   # Select Mode
        (a, y), (b, _) = pair(placed)
        band = (a - int(space * 1.5), y - int(space * 4), b + int(space * 1.5), y + int(space * 4))
        self.display.drag(*band)
        # The band's dotted frame goes with the drag: its top and bottom
        # edges cross blank paper above and below the staff.
        selected = self.settled("selected", area)
        left, upper, right, lower = band
        for edge in (upper, lower):
            line = selected.crop(desktop.Rect(left - 1, edge - 1, right - left + 3, 3))
            self.assertEqual(line.ink(128), 0, f"no trace of the band at row {edge}")
        self.menu("e", "i")
        self.display.click(area.x + 24, area.y + area.height - 60)
        tied = desktop.wait_until("a tie between the palette's C5 and the file's", lambda: (
            lambda now: pair(now) and tie_between(now, *pair(now), space) and now)(self.screen().crop(area)), 10)
        self.screen("tied")
        # Let go, the notes keep no fringe of the selection's green.
        box = desktop.Rect(a - 3 * int(space), y - 4 * int(space), b - a + 6 * int(space), 8 * int(space))
        rgb = tied.crop(box).rgb
        green = sum(1 for i in range(0, len(rgb), 3) if rgb[i + 1] > rgb[i] + 24 and rgb[i + 1] > rgb[i + 2] + 24)
        self.assertEqual(green, 0, "no green left at the notes let go")

    def test_a_slur_over_two_staves_keeps_the_staff_that_stays_when_the_other_is_removed(self):
        """Two staves of C4 D4 E4 F4 and a whole G4; Select All and Edit ›
        Slur Notes join all ten under a slur, which hangs under the upper
        staff and runs from its C4 to the lower staff's G4, its last note;
        Music › Remove Staff takes the lower staff. The upper staff's slur
        lets the removed notes go: saved and printed, it arches under the
        notes that stay."""
        midi = self.path("two.mid")
        melody_file(midi, [(60, 480), (62, 480), (64, 480), (65, 480), (67, 1920)], staves=2)
        self.start()
        image, top, space = self.score_of(midi)
        area = self.client_area()
        bottom = image.top + top + 4 * space
        c4, f4 = self.first_and_last_quarter(image, top, space)
        self.assertFalse(arc_under(image, c4, f4, bottom, space), "no slur yet")
        lower = image.top + image.staves()[1]

        def between_staves_after_c4(now):
            """The ink between the staves, from just past the upper C4's ledger line two spaces on."""
            return now.crop(desktop.Rect(round(c4 + 1.5 * space), round(bottom + 2 * space), round(2 * space),
                                         round(lower - bottom - 3 * space))).ink(128)

        self.assertEqual(between_staves_after_c4(image), 0, "nothing between the staves yet")
        self.display.click(area.x + area.width - 60, area.y + area.height // 2)   # the grey beside the page
        self.display.key("ctrl+a")
        self.menu("e", "l")
        desktop.wait_until("a slur from under the upper staff's C4", lambda: between_staves_after_c4(
            self.screen().crop(area)) > 0, 10)

        dialog = self.choose("the Remove Staff dialog", "m", "t")
        self.display.key("Down", "space")   # Track 2 ticked
        self.screen("remove", dialog)
        self.display.key("Return")
        self.wait_gone(dialog)
        desktop.wait_until("one staff left", lambda: len(self.screen().crop(area).staves()) == 1, 10)

        saved = self.path("two.mmm")
        self.name_file("the Save As dialog", ("f", "a"), saved)
        desktop.wait_until(f"{saved} on disk", lambda: os.path.exists(saved) and os.path.getsize(saved) > 0, 10)
        pdf = self.path("two.pdf")
        printer = desktop.Program(self.binary, self.display, ["--print-to", saved, pdf], home=self.path("print-home"))
        self.addCleanup(printer.close)
        printer.wait_exit(60)
        page = first_page(pdf, 100)
        staves = page.staves()
        self.assertEqual(len(staves), 1, f"the staff that stays, alone: {staves}")
        lines = [y for y in page.lines(120, 196) if staves[0] <= y <= staves[0] + 60][:5]
        printed_space = (lines[4] - lines[0]) / 4
        c4, f4 = self.first_and_last_quarter(page, staves[0], printed_space)
        self.assertTrue(arc_under(page, c4, f4, lines[4], printed_space),
                        "the slur arches under the notes in the saved file")

    def heads_by_staff(self, image, space):
        """The filled heads about each staff of the image (each staff by its
        top line), left to right, each as its x (screen) and the staff step
        under the top line it stands on (half spaces, downward)."""
        return [[(x, round((y - image.top - top) / (space / 2))) for x, y in noteheads(image, top, space)]
                for top in image.staves()]

    def assert_heads_as_before(self, before, after, what):
        """Each staff's heads of `before` stand in `after` where they stood:
        at the same x within two pixels, on the same step (the slur's own ink
        may read as more)."""
        self.assertEqual(len(after), len(before), f"{what}: the staves")
        for staff, (was, now) in enumerate(zip(before, after)):
            gone = [head for head in was if not any(abs(head[0] - x) <= 2 and head[1] == step for x, step in now)]
            self.assertFalse(gone, f"{what}: staff {staff + 1}'s heads {gone} are not where they stood; now {now}")

    def test_a_slur_dragged_over_both_staves_leaves_every_head_on_its_staff_reopened_and_printed(self):
        """A two-hand piece on the grid, three bars of quarters, the right
        hand on the treble staff and the left on the bass. The palette's Slur
        dragged as a rectangle over bar 2 of both staves slurs its notes;
        saved, closed and opened again, every head stands where it stood,
        on its own staff and step, the left hand's slurred ones too; and so
        in the PDF printed from the saved file."""
        right = [72, 76, 79, 76, 65, 69, 72, 77, 67, 71, 74, 79]
        left = [48, 52, 55, 48, 41, 45, 48, 53, 43, 47, 50, 55]
        midi = self.path("hands.mid")
        staves_file(midi, [[(key, 480) for key in right], [(key, 480) for key in left]])
        self.start()
        image, top, space = self.score_of(midi)
        area = self.client_area()
        heads = self.heads_by_staff(image, space)
        self.assertEqual(len(heads), 2, f"the two staves: {image.staves()}")
        self.assertTrue(all(len(staff) >= 12 for staff in heads), f"each staff's twelve heads: {heads}")
        start = self.staff_ends(image, image.staves()[0])[0]   # the line that joins the staves stands there
        bars = [image.left + x for x in self.barlines(image, image.staves()[0], space) if image.left + x > start + space]
        self.assertGreaterEqual(len(bars), 2, f"the bar lines after bars 1 and 2: {bars}")
        printer = desktop.Program(self.binary, self.display, ["--print-to", midi, self.path("hands.pdf")],
                                  home=self.path("print-home"))
        self.addCleanup(printer.close)
        printer.wait_exit(60)

        palette = self.palette_page(0)   # Notes: the Slur is the seventh of the second row
        x0, y0 = self.first_button_centre(palette)
        self.display.click(x0 + 6 * 32, y0 + 32)
        self.display.focus(self.main)
        before = self.settled("the score before the slur", area)
        upper, lower = image.staves()
        self.display.drag(bars[0] + round(space), image.top + round(upper - 4 * space),
                          bars[1] - round(space), image.top + round(lower + 7 * space))
        self.display.click(area.x + 24, area.y + area.height - 60)   # the pointer off the staves
        self.settled("the slur drawn", area, unlike=before)
        self.screen("slurred")

        image, top, space = self.reopened_as_saved("hands.mmm")
        self.assert_heads_as_before(heads, self.heads_by_staff(image, space), "opened again")

        def printed_heads(pdf):
            page = first_page(pdf, 100)
            lines = [y for y in page.lines(120, 196) if page.staves()[0] <= y <= page.staves()[0] + 60][:5]
            return self.heads_by_staff(page, (lines[4] - lines[0]) / 4)

        saved = self.path("hands-printed.pdf")
        printer = desktop.Program(self.binary, self.display, ["--print-to", self.path("hands.mmm"), saved],
                                  home=self.path("print-home"))
        self.addCleanup(printer.close)
        printer.wait_exit(60)
        self.assert_heads_as_before(printed_heads(self.path("hands.pdf")), printed_heads(saved), "printed")

    def first_and_last_quarter(self, image, top, space):
        """The screen x of the C4 (a space under the staff whose top line is
        at image row `top`) and of the F4 (in its lowest space): the
        rightmost heads at those heights, as the clef's curl stands left. A
        thick bar line fills a head's box at every height: its x is left out."""
        bottom = image.top + top + 4 * space
        found = noteheads(image, top, space)
        heads = [(x, y) for x, y in found if sum(1 for other, _ in found if other == x) < 3]
        found = [max((x for x, y in heads if abs(y - (bottom + offset * space)) <= 0.3 * space), default=None)
                 for offset in (1, -0.5)]
        self.assertNotIn(None, found, f"a C4 and an F4 among the heads {heads}")
        return found

    def test_a_picture_inserted_from_the_edit_menu_is_kept_by_the_saved_score(self):
        midi = self.path("tune.mid")
        midi_file(midi, bars=2)
        picture = self.path("red.png")
        desktop.Image(120, 60, bytes([220, 30, 30]) * (120 * 60)).save_png(picture)   # 96 dpi: no resolution
        self.start()
        image, _, space = self.score_of(midi)
        # A blank place of the page, above the ruler over the staff (the
        # lowest staff found: the window's background has lines too): the
        # picture's upper-left corner goes where the pointer is.
        x, y = image.left + 100, int(image.top + image.staves()[-1] - space * 28)
        place = desktop.Rect(x - 4, y - 4, 130, 70)

        def frame_shown():
            """The picture's red, or while pictures are not drawn its outline."""
            shot = self.screen().crop(place)
            red = sum(1 for i in range(0, len(shot.rgb), 3)
                      if shot.rgb[i] > 180 and shot.rgb[i + 1] < 90 and shot.rgb[i + 2] < 90)
            return red > 120 * 60 // 2 or shot.ink(128) > 2 * (120 + 60) * 3 // 4

        self.assertEqual(self.screen().crop(place).ink(128), 0, "the place is blank at first")
        self.display.key("ctrl+1")   # Select Mode
        self.display.click(x, y)
        dialog = self.choose("the Insert Object dialog", "e", "o")
        self.screen("insert-object", dialog)
        self.display.type(picture)
        self.display.key("Return")
        self.wait_gone(dialog)
        desktop.wait_until("the picture's frame at the pointer", frame_shown, 10)
        self.screen("inserted")

        saved = self.path("with picture.mmm")
        self.name_file("the Save As dialog", ("f", "a"), saved)
        self.wait_main_name(r"with picture\.mmm")
        with open(saved, "rb") as file:
            self.assertIn("Embedding 1".encode("utf-16-le"), file.read(), "the picture's storage in the file")
        self.menu("f", "c")
        desktop.wait_until("the document to close", lambda: "with picture.mmm" not in self.main_name())
        self.score_of(saved)
        desktop.wait_until("the picture's frame after opening again", frame_shown, 10)
        self.screen("reopened")

    def test_notes_copied_in_one_score_are_pasted_into_a_measure_of_another_and_saved(self):
        # The first score: C4 D4 E4 F4. The second: a whole G4, then two
        # empty measures.
        first = self.path("first.mid")
        midi_file(first, bars=1)
        second = self.path("second.mid")
        bar = 4 * 480
        conductor = b"\x00\xff\x58\x04\x04\x02\x18\x08\x00\xff\x51\x03\x07\xa1\x20\x00\xff\x2f\x00"
        def delta(ticks):
            out = bytes([ticks & 0x7F])
            ticks >>= 7
            while ticks:
                out = bytes([0x80 | (ticks & 0x7F)]) + out
                ticks >>= 7
            return out
        notes = b"\x00\x90\x43\x5a" + delta(bar) + b"\x80\x43\x00" + delta(2 * bar) + b"\xff\x2f\x00"
        with open(second, "wb") as out:
            out.write(b"MThd" + struct.pack(">IHHH", 6, 1, 2, 480)
                      + b"MTrk" + struct.pack(">I", len(conductor)) + conductor
                      + b"MTrk" + struct.pack(">I", len(notes)) + notes)

        self.start()
        image, top, space = self.score_of(first)
        heads = noteheads(image, top, space)[-4:]
        self.assertEqual(len(heads), 4, f"the first score's noteheads: {heads}")
        # A band around C4 and D4 selects them; Ctrl+C.
        (x0, y0), (x1, y1) = heads[0], heads[1]
        self.display.key("ctrl+1")   # Select Mode
        self.display.drag(x0 - int(space * 1.5), y1 - int(space * 3), x1 + int(space * 1.5), y0 + int(space * 3))
        self.display.key("ctrl+c")
        # The first score closed: its notes stay on the clipboard, and the
        # second one gets the room.
        self.settled("copied", self.client_area())
        self.menu("f", "c")
        desktop.wait_until("the first score closed", lambda: "first.mid" not in self.main_name())

        image, top, space = self.score_of(second)
        area = self.client_area()
        staff_top = image.top + top
        def pasted_notes(image, top, space):
            """The filled heads from the bottom line down, but the leftmost
            (the treble clef's curl passes for one); the rests' boxes stand
            higher."""
            low = [h for h in noteheads(image, top, space) if h[1] > image.top + top + 4 * space]
            return low[1:]

        # Measures 2 and 3 each hold a whole rest (a box under the fourth
        # line) in their middle: measure 2 begins half a measure before its rest.
        rests = [h for h in noteheads(image, top, space) if abs(h[1] - (staff_top + 1.25 * space)) < space / 2]
        self.assertEqual(len(rests), 2, f"the whole rests of measures 2 and 3: {rests}")
        barline = rests[0][0] - (rests[1][0] - rests[0][0]) // 2
        # A click just after the barline: the caret at the measure's first beat.
        self.display.click(barline + 3, int(staff_top + 2 * space))
        before = self.settled("the caret placed", area)
        self.display.key("ctrl+v")
        # The pasted notes are selected (green): a click on the page's blank
        # margin lets them go, drawn black.
        self.settled("pasted", area, unlike=before)
        self.display.click(area.x + 24, area.y + area.height - 60)

        def pasted():
            now = self.screen().crop(self.client_area())
            found = pasted_notes(now, top, space)
            return len(found) == 2 and found
        found = desktop.wait_until("two noteheads in measure 2", pasted, 10)
        now = self.screen("deselected").crop(area)
        (px0, py0), (px1, py1) = found
        # The line is shared out again for the notes measure 2 now holds:
        # its barlines are read from the page as it stands.
        lines = [now.left + x for x in self.barlines(now, top, space)]
        self.assertGreaterEqual(len(lines), 2, f"the barlines after measures 1 and 2: {lines}")
        self.assertGreater(px0, lines[0], "in measure 2")
        self.assertLess(px1, lines[1], "before measure 3")
        self.assertAlmostEqual(py0 - py1, space / 2, delta=space / 4, msg="C4 then D4, a step apart")
        self.assertAlmostEqual(py0, staff_top + 5 * space, delta=space / 4, msg="C4 on the ledger line below")

        # Saved in the program's own format, opened again in a new start.
        saved = self.path("pasted.mmm")
        self.name_file("the Save As dialog", ("f", "a"), saved)
        desktop.wait_until(f"{saved} on disk", lambda: os.path.exists(saved) and os.path.getsize(saved) > 0)
        self.wait_main_name(r"pasted\.mmm")
        self.program.close()
        self.start()
        image, top, space = self.score_of(saved)
        self.screen("reopened")
        kept = pasted_notes(image, top, space)
        self.assertEqual(len(kept), 2, f"the pasted notes kept: {kept}")
        self.assertAlmostEqual(kept[0][1] - kept[1][1], space / 2, delta=space / 4, msg="C4 then D4")

    def test_a_picture_inserted_as_an_object_shows_in_the_score_and_prints_without_its_tracker(self):
        import zlib

        def write_png(path, width, height, colour):
            """A PNG of one colour, with no resolution of its own (96 dpi)."""
            row = b"\0" + bytes(colour) * width
            def chunk(kind, body):
                return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
            with open(path, "wb") as out:
                out.write(b"\x89PNG\r\n\x1a\n")
                out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
                out.write(chunk(b"IDAT", zlib.compress(row * height, 6)))
                out.write(chunk(b"IEND", b""))

        def box_of(image, wanted):
            """The pixels for which `wanted` (r, g, b) holds: their count and bounding box."""
            rgb, xs, ys = image.rgb, [], []
            for i in range(0, len(rgb), 3):
                if wanted(rgb[i], rgb[i + 1], rgb[i + 2]):
                    xs.append((i // 3) % image.width)
                    ys.append((i // 3) // image.width)
            return (len(xs), (min(xs), min(ys), max(xs), max(ys))) if xs else (0, None)

        def red(r, g, b):
            return r > 200 and g < 60 and b < 60

        def cyan(r, g, b):   # red inverted: the tracker's handles over the picture
            return r < 60 and g > 200 and b > 200

        midi = self.path("scale.mid")
        midi_file(midi, bars=2)
        picture = self.path("red.png")
        write_png(picture, 96, 64, (255, 0, 0))
        self.start()
        _, top, space = self.score_of(midi)
        area = self.client_area()
        # The select tool stands where the pointer last was: on the blank
        # page below the staff.
        self.display.click(area.x + area.width // 3, area.y + top - int(space * 22))
        dialog = self.choose("the Insert Object dialog", "e", "o")
        # The dialog opens on Create from File with its file name focused.
        self.display.type(picture)
        self.display.key("Return")
        self.wait_gone(dialog)
        desktop.wait_until("the picture in the score",
                           lambda: box_of(self.screen().crop(area), red)[0] > 96 * 64 * 0.9, 10)
        count, (x0, y0, x1, y1) = box_of(self.screen("inserted").crop(area), red)
        self.assertLessEqual(abs((x1 - x0 + 1) - 96), 1, "a 96-pixel picture is an inch wide on screen")
        self.assertLessEqual(abs((y1 - y0 + 1) - 64), 1)

        # Clicked, it is selected: the tracker's handles show over its corners.
        self.display.click(area.x + (x0 + x1) // 2, area.y + (y0 + y1) // 2)
        desktop.wait_until("the tracker's handles", lambda: box_of(self.screen().crop(area), cyan)[0] > 40, 10)
        self.screen("selected")

        # On paper the picture alone: one even block of the red's grey.
        printed = self.path("picture.pdf")
        self.print_to_pdf(printed)
        page = first_page(printed, 96)
        self.screen("printed")
        if os.environ.get("E2E_SHOTS"):
            page.save_png(self.shot_path("page"))
        # Pure red in grey is 76; the staff's smoothed edges have such greys
        # too, but only the picture makes a large solid block of them.
        blocks = solid_blocks(page, lambda r, g, b: 60 <= r <= 95, 1000)
        self.assertEqual(len(blocks), 1, "the picture is printed, one block")
        count, (left, upper, right, lower) = blocks[0]
        width, height = right - left + 1, lower - upper + 1
        self.assertLessEqual(abs(width - 96), 2, f"an inch wide on paper too ({width})")
        self.assertLessEqual(abs(height - 64), 2, f"({height})")
        self.assertGreater(count, width * height * 0.95, "no handles or lines cut into it")

    def note_page_controls(self, inspector):
        """The screen points of the Inspector's note page controls, from the
        window's own image: the voice list (30 x 84 dialog units at (6, 16) of
        the page) gives the page's origin and its dialog units in pixels, and
        the page's template places the rest. The list is the only white
        column of its height on the left of the window. None while the page
        does not show it."""
        image = self.settled("inspector", window=inspector)

        def pixel(x, y):
            start = (y * image.width + x) * 3
            return image.rgb[start:start + 3]

        background = pixel(3, image.height // 2)   # the window's face, inside its left edge

        def white_run(x):
            best, run, end = 0, 0, 0
            for y in range(image.height):
                run = run + 1 if pixel(x, y) == b"\xff\xff\xff" else 0
                if run > best:
                    best, end = run, y
            return best, end

        column = next((x for x in range(image.width // 3) if white_run(x)[0] >= image.height // 4), None)
        if column is None:
            return None
        run, end = white_run(column)
        middle = end - run // 2
        top, bottom, left, right = end - run, end, column, column
        while top > 0 and pixel(column, top - 1) != background:
            top -= 1
        while bottom + 1 < image.height and pixel(column, bottom + 1) != background:
            bottom += 1
        while left > 0 and pixel(left - 1, middle) != background:
            left -= 1
        while right + 1 < image.width and pixel(right + 1, middle) != background:
            right += 1
        unit_x, unit_y = (right - left + 1) / 30, (bottom - top + 1) / 84
        origin_x, origin_y = image.left + left - 6 * unit_x, image.top + top - 16 * unit_y

        def centre(x, y, width, height):
            return round(origin_x + (x + width / 2) * unit_x), round(origin_y + (y + height / 2) * unit_y)

        # The notehead buttons stand 4 to a row from (48, 16), 24 x 18 each,
        # 26 and 20 apart: Diamond is the second; Stem Down at (68, 74), 18 x 22.
        return {"Diamond": centre(48 + 26, 16, 24, 18), "Stem Down": centre(68, 74, 18, 22)}

    def inspector_apply(self, inspector):
        """Clicks the Inspector's Apply once it is enabled: the left of the two
        captions (Apply, Cancel) drawn dark at the foot of the window."""
        where = self.display.geometry(inspector)
        foot = desktop.Rect(where.x, where.y + int(where.height * 0.86), where.width, int(where.height * 0.14) - 3)
        captions = desktop.wait_until("Apply enabled on the Inspector", lambda: (
            lambda spans: len(spans) == 2 and spans)(self.screen(window=inspector).crop(foot).ink_spans(gap=8)), 10)
        left, right = captions[0]
        self.display.click(foot.x + (left + right) // 2, foot.y + foot.height // 2)

    def test_a_note_made_diamond_with_its_stem_down_in_the_inspector_shows_so_and_the_native_file_keeps_it(self):
        # Eight E4s: every head on the bottom line, every stem up, so the
        # changed note's neighbours show what it looked like.
        midi = self.path("heads.mid")
        midi_file(midi, bars=2, scale=(64,))
        self.start()
        image, top, space = self.score_of(midi)
        notes = noteheads(image, top, space)[-8:]
        self.assertEqual(len(notes), 8, f"noteheads of the first system: {notes}")
        self.assertLessEqual(max(y for _, y in notes) - min(y for _, y in notes), 1, f"the heads on one line: {notes}")

        def look(image, x, y):
            """The head at (x, y): its dark pixels a row, a space high; and the
            ink of the columns about it above and below the head (stems)."""
            s = int(space)
            head = image.crop(desktop.Rect(x - s, y - s // 2, 2 * s, 2 * (s // 2) + 1)).dark_counts()
            above = image.crop(desktop.Rect(x - s, y - 3 * s, 2 * s, 2 * s - 2)).ink()
            below = image.crop(desktop.Rect(x - s, y + s + 2, 2 * s, 2 * s)).ink()
            return {"head": [width for width in head if width >= 3], "above": above, "below": below}

        def bulge(head):
            """How much wider a head is at its widest than at its top and bottom:
            an oval swells in its middle, the slanted diamond keeps its width."""
            return max(head) - (head[0] + head[-1]) / 2

        def judge(what, image, x, y, plain):
            now = look(image, x, y)
            self.assertGreater(len(now["head"]), space / 2, f"{what}: a head stands there ({now})")
            self.assertLess(bulge(now["head"]), bulge(plain["head"]) / 2,
                            f"{what}: the head is a diamond ({now} against {plain})")
            self.assertEqual(now["above"], 0, f"{what}: no stem above the head ({now})")
            self.assertGreater(now["below"], space, f"{what}: a stem below the head ({now})")

        x, y = notes[2]
        plain = look(image, *notes[1])
        self.assertGreater(plain["above"], space, f"a plain note's stem goes up ({plain})")
        self.assertGreaterEqual(bulge(plain["head"]), 3, f"a plain head is an oval ({plain})")
        self.assertEqual(plain["below"], 0, f"({plain})")

        # Selected by a click in select mode; the Inspector (Alt+3) opens on
        # the note page.
        self.display.key("ctrl+1")
        self.display.click(x, y)
        self.display.key("alt+3")
        inspector = self.display.wait_window(r"^Inspector$")
        controls = desktop.wait_until("the voice list on the Inspector's note page",
                                      lambda: self.note_page_controls(inspector), 10)
        self.display.click(*controls["Diamond"])
        self.display.click(*controls["Stem Down"])
        self.screen("changed", window=inspector)
        self.inspector_apply(inspector)

        # A click on the page's blank margin lets the note go (drawn black again).
        area = self.client_area()
        self.display.click(area.x + 24, area.y + area.height - 60)

        def diamond_down(now):
            shown = look(now, x, y)
            return shown["below"] > space and shown["above"] == 0 and shown["head"] and now

        changed = desktop.wait_until("the note drawn anew, stem down", lambda: diamond_down(self.screen().crop(area)), 10)
        self.screen("applied")
        judge("applied", changed, x, y, plain)
        others = [h for h in noteheads(changed, top, space) if abs(h[0] - x) > space][-7:]
        self.assertEqual(len(others), 7, f"the other heads: {others}")
        for old, new in zip([n for n in notes if n != notes[2]], others):
            self.assertLessEqual(max(abs(old[0] - new[0]), abs(old[1] - new[1])), 1, "the other notes stay as they were")

        # Saved in the program's own format, closed and opened again: the
        # same diamond, stem down.
        reopened, top_again, space_again = self.reopened_as_saved("heads.mmm")
        self.assertEqual(space_again, space)
        again = noteheads(reopened, top_again, space)
        self.assertGreaterEqual(len(again), 7, f"the heads after opening again: {again}")
        # The last note is a plain one: the layout's shift, if any, from it.
        dx, dy = again[-1][0] - notes[-1][0], again[-1][1] - notes[-1][1]
        judge("reopened", reopened, x + dx, y + dy, plain)

    def test_palette_and_inspector_open_side_by_side_above_the_music_and_preferences_centred(self):
        midi = self.path("scale.mid")
        midi_file(midi, bars=8)
        self.start()
        image, top, space = self.score_of(midi)
        staff_top = image.top + top - 2 * space   # the first staff with room for its stems
        main = self.display.geometry(self.main)

        # A fresh profile: the Music Palette (Alt+1) and the Inspector (Alt+3).
        self.display.focus(self.main)
        self.display.key("alt+1")
        palette = self.display.wait_window(r"^Music Palette$")
        self.display.focus(self.main)
        self.display.key("alt+3")
        inspector = self.display.wait_window(r"^Inspector$")
        places = {"palette": self.display.stable_geometry(palette),
                  "inspector": self.display.stable_geometry(inspector)}
        self.settled("tools")
        one, two = places.values()
        self.assertTrue(one.x + one.width <= two.x or two.x + two.width <= one.x
                        or one.y + one.height <= two.y or two.y + two.height <= one.y,
                        f"the palette and the Inspector cover each other: {places}")
        for name, where in places.items():
            self.assertLessEqual(where.y + where.height, staff_top, f"the {name} stands over the first staff: {where}")
            self.assertGreaterEqual(where.x, main.x, f"the {name} is within the main window: {where}")
            self.assertLessEqual(where.x + where.width, main.x + main.width, f"the {name} is within the main window")

        # View › Preferences › General...: centred over the main window.
        before = set(self.display.visible_windows())
        self.menu("v")
        self.new_window(before, "the View menu")
        self.display.key(*["Down"] * 8, "Right", "Return")
        sheet = self.display.wait_window(r"^General Preferences$")
        where = self.display.stable_geometry(sheet)
        self.settled("preferences")
        self.assertGreater(min(where.x, where.y), 50, f"the sheet stands off the screen's corner: {where}")
        self.assertLessEqual(abs(where.x + where.width / 2 - (main.x + main.width / 2)), 3, f"{where} over {main}")
        self.assertLessEqual(abs(where.y + where.height / 2 - (main.y + main.height / 2)), 3, f"{where} over {main}")
        self.display.focus(sheet)
        self.display.key("Escape")
        self.wait_gone(sheet)

    # ---- the mixer ---------------------------------------------------------

    def mixer_band(self):
        """The strip of the main window above its status bar where the docked
        mixer stands."""
        frame = self.display.geometry(self.main)
        return desktop.Rect(frame.x, frame.y + frame.height - 200, frame.width, 170)

    @staticmethod
    def meters(image):
        """The level meters of the mixer's band: runs of five or more black
        columns at least 50 pixels tall (a fader's track is thinner), as
        (first, last) columns of the image, left to right (the strips'
        meters, then the master's at the right end)."""
        spans = []
        for x, count in enumerate(image.dark_columns(60)):
            if count < 50:
                continue
            if spans and x - spans[-1][1] <= 1:
                spans[-1][1] = x
            else:
                spans.append([x, x])
        return [tuple(span) for span in spans if span[1] - span[0] >= 4]

    @staticmethod
    def lit(image, span):
        """How many pixels of a meter's columns are lit green."""
        meter = image.crop(desktop.Rect(image.left + span[0], image.top, span[1] - span[0] + 1, image.height))
        rgb = meter.rgb
        return sum(1 for i in range(0, len(rgb), 3) if rgb[i + 1] > 150 and rgb[i] < 100 and rgb[i + 2] < 100)

    @staticmethod
    def fader_thumb(image, meter):
        """The screen point of the fader's thumb of the strip whose meter is
        `meter`: the fader's track is the thin dark column left of the meter;
        the thumb, the rows crossing it with a dark bar 12 pixels wide or more."""
        columns = image.dark_columns(60)
        track = max(range(max(meter[0] - 35, 0), meter[0] - 4), key=lambda x: columns[x])
        rows = image.crop(desktop.Rect(image.left + track - 10, image.top, 21, image.height)).dark_counts(60)
        thumb = [y for y, count in enumerate(rows) if count >= 12]
        return (image.left + track, image.top + (thumb[0] + thumb[-1]) // 2) if thumb else None

    def test_the_mixer_shows_three_strips_whose_meters_follow_playback_and_a_fader_dragged_up_is_saved(self):
        def three_tracks(path):
            """A type 1 MIDI file: a conductor track (4/4, 120 a quarter) and
            three named tracks on channels 1 to 3, each a quarter note a beat
            for eight bars."""
            def track(events):
                body = b"".join(events) + b"\x00\xff\x2f\x00"
                return b"MTrk" + struct.pack(">I", len(body)) + body

            conductor = track([b"\x00\xff\x58\x04\x04\x02\x18\x08", b"\x00\xff\x51\x03\x07\xa1\x20"])
            tracks = []
            for channel, (name, key) in enumerate([(b"Flute", 76), (b"Viola", 60), (b"Bass", 48)]):
                events = [b"\x00\xff\x03" + bytes([len(name)]) + name]
                for _ in range(32):
                    events.append(b"\x00" + bytes([0x90 | channel, key, 100]))
                    events.append(b"\x83\x60" + bytes([0x80 | channel, key, 0]))
                tracks.append(track(events))
            with open(path, "wb") as out:
                out.write(b"MThd" + struct.pack(">IHHH", 6, 1, 4, 480) + conductor + b"".join(tracks))

        midi = self.path("three.mid")
        three_tracks(midi)
        self.start()
        band = self.mixer_band()
        self.assertEqual(self.meters(self.screen().crop(band)), [], "no mixer before View › Mixer")
        self.open_file(midi)
        self.wait_main_name(r"three\.mid")

        # View › Mixer (Alt+2): docked at the bottom, a strip a track and the
        # master strip at the right end.
        self.display.focus(self.main)
        self.display.key("alt+2")
        shown = desktop.wait_until("the mixer's meters at the bottom of the main window", lambda: (
            lambda image: len(self.meters(image)) == 4 and image)(self.screen().crop(band)), 10)
        self.screen("mixer")
        meters = self.meters(shown)
        strips, master = meters[:3], meters[3]
        self.assertTrue(all(right < band.width // 2 for _, right in strips), f"three strips on the left: {meters}")
        self.assertGreater(master[0], band.width * 3 // 4, f"the master strip on the right: {meters}")
        self.assertEqual(self.display.geometry(self.main).width, band.width, "the main window keeps its width")
        resting = [self.lit(shown, span) for span in strips]

        # Played, the strips' meters light and move; stopped, they go out.
        self.menu("p", "p")   # Perform › Play
        first = desktop.wait_until("the meters lit by playback", lambda: (
            lambda image: all(self.lit(image, span) > rest for span, rest in zip(strips, resting)) and image)(
            self.screen().crop(band)), 10)
        self.screen("playing")
        changed = desktop.wait_until("the meters moving", lambda: (
            lambda image: [self.lit(image, span) for span in strips] != [self.lit(first, span) for span in strips]
            and image)(self.screen().crop(band)), 10)
        self.assertTrue(all(self.lit(changed, span) > 0 for span in strips))
        self.menu("p", "s")   # Perform › Stop
        desktop.wait_until("the meters out after Stop", lambda: (
            lambda image: [self.lit(image, span) for span in strips] == resting)(self.screen().crop(band)), 10)
        self.screen("stopped")

        # The Viola strip's fader dragged to its top.
        viola = self.fader_thumb(shown, strips[1])
        self.assertIsNotNone(viola, "the Viola strip's fader thumb")
        flute = self.fader_thumb(shown, strips[0])
        self.display.drag(*viola, viola[0], viola[1] - 80)
        raised = desktop.wait_until("the Viola fader at its top", lambda: (
            lambda thumb: thumb and thumb[1] < viola[1] and thumb)(
            self.fader_thumb(self.screen().crop(band), strips[1])), 10)
        self.screen("raised")
        self.assertEqual(self.fader_thumb(self.screen().crop(band), strips[0]), flute, "the Flute fader stays")

        # Saved in the program's own format; File › Exit keeps the mixer shown
        # for the next start, which opens the saved file with the fader up.
        saved = self.path("three.mmm")
        self.name_file("the Save As dialog", ("f", "a"), saved)
        self.wait_main_name(r"three\.mmm")
        self.menu("f", "x")
        self.program.wait_exit()
        self.start()
        self.open_file(saved)
        self.wait_main_name(r"three\.mmm")
        again = desktop.wait_until("the mixer shown again with three strips", lambda: (
            lambda image: len(self.meters(image)) == 4 and image)(self.screen().crop(band)), 10)
        self.screen("reopened")
        strips_again = self.meters(again)[:3]
        self.assertLessEqual(abs(self.fader_thumb(again, strips_again[1])[1] - raised[1]), 1,
                             "the Viola fader at its top after opening the saved file")
        self.assertLessEqual(abs(self.fader_thumb(again, strips_again[0])[1] - flute[1]), 1, "the Flute's where it was")

    # ---- the preference sheet ----------------------------------------------

    @staticmethod
    def barlines(image, top, space):
        """The barlines of the system whose top line is at image row `top`:
        thin runs of columns (three pixels at most) dark from the top line to
        the bottom one, the image's edges left out. Stems never reach across
        the whole staff; the grey beside the page is wide."""
        staff = image.crop(desktop.Rect(image.left, image.top + round(top), image.width, round(4 * space) + 1))
        runs = []
        for x, count in enumerate(staff.dark_columns(200)):
            if count < staff.height - 1:
                continue
            if runs and x == runs[-1][1] + 1:
                runs[-1][1] = x
            else:
                runs.append([x, x])
        return [first for first, last in runs if last - first < 3 and first > 0 and last < staff.width - 1]

    @staticmethod
    def colour_box(image, wanted):
        """The bounding box (screen coordinates) of the pixels for which
        `wanted` (r, g, b) holds, and their count; None when there are none."""
        xs, ys = [], []
        for i in range(0, len(image.rgb), 3):
            if wanted(image.rgb[i], image.rgb[i + 1], image.rgb[i + 2]):
                xs.append(i // 3 % image.width)
                ys.append(i // 3 // image.width)
        if not xs:
            return None
        return desktop.Rect(image.left + min(xs), image.top + min(ys), max(xs) - min(xs) + 1,
                            max(ys) - min(ys) + 1), len(xs)

    def test_the_colour_popup_of_the_general_preferences_answers_clicks_and_keys_inside_the_sheet(self):
        midi = self.path("scale.mid")
        midi_file(midi)
        self.start()
        self.open_file(midi)
        self.wait_main_name(r"scale\.mid")
        # View › Preferences › General..., by the arrows; its Workspace page.
        before = set(self.display.visible_windows())
        self.menu("v")
        self.new_window(before, "the View menu")
        self.display.key(*["Down"] * 8, "Right", "Return")
        sheet = self.display.wait_window(r"^General Preferences$")
        where = self.display.geometry(sheet)
        tabs = desktop.Rect(where.x, where.y + 15, where.width, 16)
        titles = desktop.wait_until("the sheet's page titles", lambda: (
            lambda spans: len(spans) >= 2 and spans)(self.screen(window=sheet).crop(tabs).ink_spans(gap=8)), 10)
        self.display.click(tabs.x + (titles[1][0] + titles[1][1]) // 2, tabs.y + tabs.height // 2)

        def green(r, g, b):
            return g > 200 and r < 80 and b < 80

        def red(r, g, b):
            return r > 200 and g < 60 and b < 60

        def swatch(wanted):
            found = self.colour_box(self.screen(window=sheet), wanted)
            return found and found[1] > 50 and found[0]

        well = desktop.wait_until("the Selection well's green swatch", lambda: swatch(green), 10)
        self.screen("workspace", window=sheet)

        def open_popup():
            shown = set(self.display.visible_windows())
            self.display.click(well.x + well.width // 2, well.y + well.height // 2)
            popup = self.new_window(shown, "the colour pop-up")
            desktop.wait_until("the colour pop-up's grid drawn", lambda: self.colour_box(
                self.display.settled("the colour pop-up drawn", window=popup), red), 10)
            return popup

        # A click on the grid's red cell: the swatch turns red, the sheet stays.
        popup = open_popup()
        grid = self.screen("popup", window=popup)
        cell = self.colour_box(grid, red)
        self.assertIsNotNone(cell, "a red cell in the grid")
        self.display.click(cell[0].x + cell[0].width // 2, cell[0].y + cell[0].height // 2)
        self.wait_gone(popup)
        desktop.wait_until("the swatch red", lambda: swatch(red), 10)
        self.assertIn(sheet, self.display.visible_windows(), "the sheet stays open after a click")

        # Escape closes the pop-up alone, and nothing changes.
        popup = open_popup()
        self.display.key("Escape")
        self.wait_gone(popup)
        self.settled("the sheet after Escape", window=sheet)
        self.assertIn(sheet, self.display.visible_windows(), "Escape closes only the pop-up")
        self.assertTrue(swatch(red), "Escape keeps the colour")

        # An arrow moves the highlight and Return chooses: the swatch is red
        # no more, and the sheet stays.
        popup = open_popup()
        self.display.key("Right", "Return")
        self.wait_gone(popup)
        desktop.wait_until("the arrow to choose the next colour (the swatch red no more)", lambda: not swatch(red), 10)
        self.settled("chosen", window=sheet)
        self.assertIn(sheet, self.display.visible_windows(), "Return closes only the pop-up")
        self.display.key("Escape")
        self.wait_gone(sheet)

    def test_measures_per_line_set_in_the_music_score_preferences_is_stored_and_lays_the_score_out(self):
        midi = self.path("scale.mid")
        midi_file(midi, bars=12)
        self.start()
        image, top, space = self.score_of(midi)
        self.assertEqual(len(self.barlines(image, top, space)), 3, "three measures a line before")

        # View › Preferences › Music Score..., by the arrows (the ninth item).
        before = set(self.display.visible_windows())
        self.menu("v")
        self.new_window(before, "the View menu")
        self.display.key(*["Down"] * 8, "Right")   # General, Devices, Music Score
        self.display.key("Down", "Down", "Return")
        sheet = self.display.wait_window(r"^MusicScore Preferences$")
        self.display.focus(sheet)
        self.screen("sheet", window=sheet)
        self.display.key("alt+m", "ctrl+a")   # &Measures Per Line
        self.display.type("2")
        self.display.key("Return")
        self.wait_gone(sheet)

        profile = os.path.join(self.program.home, ".config", "Norvane", "Staffwright.ini")
        def section(name):
            with open(profile, encoding="utf-8", errors="replace") as file:
                text = file.read()
            found = re.search(r"^\[" + re.escape(name) + r"\]\n((?:[^\[\n].*\n?)*)", text, re.MULTILINE)
            return found.group(1).splitlines() if found else []
        desktop.wait_until("MeasuresPerLine=2 in the profile",
                           lambda: os.path.exists(profile) and "MeasuresPerLine=2" in section("Settings\\Notation"), 10)

        # The open score laid out again: two measures a line.
        area = self.client_area()
        def two_a_line():
            now = self.screen().crop(area)
            staves = now.staves()
            return staves and len(self.barlines(now, staves[0], space)) == 2 and now
        after = desktop.wait_until("the score at two measures a line", two_a_line, 15)
        self.screen("two-a-line")
        for staff in after.staves():
            self.assertLessEqual(len(self.barlines(after, staff, space)), 2, f"the system at row {staff}")

    def test_the_dot_on_the_first_of_two_eighths_shows_a_dotted_eighth_on_screen_and_printed(self):
        """B4 and C5, two eighths on the grid (held as the note tool plays an
        eighth). The palette's Dot clicked on the B4: a dot stands after its
        head (the dotted B4 a voice lower, the C5 sounding over its end), on
        the screen and in print, and the C5 stands further on."""
        midi = self.path("eighths.mid")
        played_file(midi, [(71, 0, 158), (72, 240, 158)])
        self.start()
        image, top, space = self.score_of(midi)
        area = self.client_area()

        def eighths(now, staff_top, space):
            """The B4's and the C5's heads: of the heads about the middle line,
            the first followed within a few spaces by one half a space higher
            (the clef and the meter have dark cores on the middle line too)."""
            middle = now.top + staff_top + 2 * space
            found = [(x, y) for x, y in noteheads(now, staff_top, space) if -space <= middle - y <= space / 2 + 2]
            for b4, c5 in zip(found, found[1:]):
                if b4[1] - c5[1] >= space / 4 and 0 < c5[0] - b4[0] < 20 * space:
                    return [b4, c5]
            return []

        def dot_ink(now, head, space):
            """The dark pixels right of the head, from its edge to two spaces
            on, over the spaces either side of its line (a dot on a line
            stands in the space above it, or below it in a lower voice)."""
            x, y = head
            return now.crop(desktop.Rect(round(x + 0.7 * space), round(y - space), round(1.8 * space),
                                         round(2 * space))).ink(128)

        heads = eighths(image, top, space)
        self.assertEqual(len(heads), 2, f"the two eighths' heads: {heads}")
        bare = dot_ink(image, heads[0], space)
        palette = self.palette_page(0)   # Notes: the Dot is the fifth of the second row
        x0, y0 = self.first_button_centre(palette)
        self.display.click(x0 + 4 * 32, y0 + 32)
        self.display.focus(self.main)
        self.display.click(*heads[0])
        self.display.click(area.x + 24, area.y + area.height - 60)   # the pointer off the staves

        def dotted(now):
            found = eighths(now, now.staves()[0] if now.staves() else top, space)
            return len(found) == 2 and dot_ink(now, found[0], space) > bare + space / 2 and (now, found)
        after, heads = desktop.wait_until("a dot after the B4's head", lambda: dotted(self.screen().crop(area)), 10)
        self.screen("dotted")
        # The dotted eighth takes three sixteenths: the C5 stands further on
        # than a sixteenth's room from the B4.
        self.assertGreater(heads[1][0] - heads[0][0], 2 * space, f"the C5 after the dotted B4: {heads}")

        pdf = self.path("dotted.pdf")
        self.print_to_pdf(pdf)
        page = first_page(pdf, 150)
        staff_top = page.staves()[0] - page.top
        lines = [y for y in page.lines(120, 196) if staff_top <= y - page.top <= staff_top + 60][:5]
        printed_space = (lines[4] - lines[0]) / 4
        printed = eighths(page, staff_top, printed_space)
        self.assertEqual(len(printed), 2, f"the two heads printed: {printed}")
        self.assertGreater(dot_ink(page, printed[0], printed_space), printed_space / 2, "the dot printed after the B4")

    def test_a_mezzo_forte_under_a_chord_struck_early_survives_remove_measures_of_the_bars_before_it(self):
        """Six played bars whose first chords (but the first bar's) are struck
        21 ticks (480 a quarter) before their bar lines. A mezzo forte from
        the palette under bar 4's first chord, then Music › Remove Measures
        of bars 2 and 3: the chord is bar 2's first now, and the mezzo forte
        stands under it, also in the saved file opened again."""
        midi = self.path("early.mid")
        early_chord_bars(midi, 6, 21)
        self.start()
        image, top, space = self.score_of(midi)
        area = self.client_area()

        def bar_chords(now):
            """Each bar's first chord, in the order of the bars, as the x of
            its C4 head and the top row of its staff, over every system shown."""
            return [(x, staff) for staff in now.staves() for x in self.c4_heads(now, staff, space)]

        def under(now, chord):
            x, staff = chord
            return now.crop(desktop.Rect(x - round(1.5 * space), now.top + round(staff + 6 * space),
                                         round(4 * space), round(3 * space))).ink(128)

        def inks_under_chords(now, bars):
            """The ink under the first chords of the first `bars` bars (None while they are not all drawn)."""
            chords = bar_chords(now)
            return [under(now, chord) for chord in chords[:bars]] if len(chords) >= bars else None

        self.assertEqual(inks_under_chords(image, 6), [0] * 6, f"six bars, nothing under their chords yet: "
                         f"{bar_chords(image)}")
        palette = self.palette_page(3)   # Expression: pp, p, mp, mf ...
        x0, y0 = self.first_button_centre(palette)
        self.display.click(x0 + 3 * 32, y0)   # Mezzo forte
        self.display.focus(self.main)
        x, staff = bar_chords(image)[3]
        self.display.click(x, area.y + int(staff + 7 * space))
        self.display.click(area.x + 24, area.y + area.height - 60)   # the pointer off the staves
        desktop.wait_until("the mezzo forte under bar 4's chord", lambda: (
            lambda inks: inks and inks[3] > 20)(inks_under_chords(self.screen().crop(area), 6)), 10)
        self.screen("marked")

        before = self.screen().crop(area)
        dialog = self.choose("the Remove Measures dialog", "m", "r")
        self.display.key("alt+f", "ctrl+a")
        self.display.type("2")
        self.display.key("alt+t", "ctrl+a")
        self.display.type("3")
        self.display.key("Return")
        self.wait_gone(dialog)

        # The removal lays the bars out again: the six bars are four.
        after = desktop.wait_until("the score laid out again after the removal", lambda: (
            lambda now: len(bar_chords(now)) == 4 and now)(self.settled("the score after the removal", area,
                                                                         unlike=before)), 15)
        self.screen("removed")
        inks = inks_under_chords(after, 4)
        self.assertTrue(inks[1] > 20 and inks[0] == inks[2] == inks[3] == 0,
                        f"the mezzo forte under bar 2's first chord, and nothing under the others: {inks}")

        image, top, space = self.reopened_as_saved("removed.mmm")
        inks = inks_under_chords(image, 4)
        self.assertTrue(inks and inks[1] > 20 and inks[0] == inks[2] == inks[3] == 0,
                        f"the mezzo forte under bar 2's first chord after opening again: {inks}")

    @staticmethod
    def ink_bands(image, head, space, depth):
        """The bands of rows with ink in the columns of a head (its centre,
        screen), half a space either side, from its centre `depth` spaces
        down, each [first, last] row counted from that centre."""
        x, y = head
        column = image.crop(desktop.Rect(x - round(0.5 * space), y, round(space), round(depth * space)))
        return dark_runs(column)

    def test_a_pedal_under_low_bass_notes_stands_clear_of_their_heads_on_screen_and_printed(self):
        """Two hands, three bars of quarters: C5 throughout in the right;
        the left begins C2 E2 C2 G2 (on their ledger lines under the bass
        staff). "Ped." from the palette, clicked under the left hand's first
        head and then its third, stands under the C2's head and ledger lines
        with a gap between them, and close under them; so it is printed."""
        midi = self.path("low.mid")
        staves_file(midi, [[(72, 480)] * 12,
                           [(36, 480), (40, 480), (36, 480), (43, 480), (48, 480), (52, 480), (55, 480), (60, 480),
                            (43, 480), (47, 480), (50, 480), (55, 480)]])
        self.start()
        image, top, space = self.score_of(midi)
        area = self.client_area()

        def bass(now, space):
            """The bass staff's top row and its low heads (under its bottom
            line), left to right."""
            staves = now.staves()
            self.assertGreaterEqual(len(staves), 2, f"two staves: {staves}")
            low = [head for head in noteheads(now, staves[1], space) if head[1] > now.top + staves[1] + 4.5 * space]
            return staves[1], low

        bass_top, heads = bass(image, space)
        self.assertGreaterEqual(len(heads), 3, f"the low heads of bar 1: {heads}")
        c2 = heads[0]
        self.assertEqual(len(self.ink_bands(image, c2, space, 5)), 1,
                         f"the C2 alone under its centre: {self.ink_bands(image, c2, space, 5)}")

        palette = self.palette_page(3)   # Expression: its second row begins Text ... Lyric, Pedal
        x0, y0 = self.first_button_centre(palette)
        self.display.click(x0 + 3 * 32, y0 + 32)   # Pedal
        self.display.focus(self.main)
        below = area.y + round(bass_top + 6.5 * space)
        self.display.click(c2[0], below)
        self.display.click(heads[2][0], below)
        self.display.click(area.x + 24, area.y + area.height - 60)   # the pointer off the staves

        def apart(now, head, space):
            """The head's band and the pedal's under it, two bands in the
            head's columns; None before."""
            bands = self.ink_bands(now, head, space, 5)
            return bands if len(bands) >= 2 else None

        bands = desktop.wait_until("the pedal under the C2, apart from it", lambda: apart(
            self.screen().crop(area), c2, space), 10)
        self.screen("pedal")
        head, pedal = bands[0], bands[1]
        self.assertGreater(pedal[0], head[1] + 1, f"a gap between the head's ink and the pedal's: {bands}")
        self.assertLess(pedal[0] - head[1], 2 * space, f"the pedal close under the head: {bands}")

        pdf = self.path("pedal.pdf")
        self.print_to_pdf(pdf)
        page = first_page(pdf, 150)
        tops = page.staves()
        lines = [y for y in page.lines(120, 196) if tops[0] <= y <= tops[0] + 60][:5]
        printed_space = (lines[4] - lines[0]) / 4
        _, printed = bass(page, printed_space)
        self.assertGreaterEqual(len(printed), 3, f"the low heads printed: {printed}")
        bands = apart(page, printed[0], printed_space)
        self.assertTrue(bands, f"the head and the pedal printed apart: {self.ink_bands(page, printed[0], printed_space, 5)}")
        head, pedal = bands[0], bands[1]
        self.assertGreater(pedal[0], head[1] + 1, f"a gap between the printed head and pedal: {bands}")
        self.assertLess(pedal[0] - head[1], 2 * printed_space, f"the printed pedal close under the head: {bands}")
