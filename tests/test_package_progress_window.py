"""The package progress window in a real terminal, through tools/screen_driver:
the package block and both bars after each kind of event, long and wide
values cut at their column, the preparation bar over the window, a narrow
terminal, the window gone once closed, events from standard input, and what
is printed without the text UI."""

import os
import shlex
import time
import unicodedata
import unittest
from unittest import mock

import test_toolkit_screens as toolkit

TITLE = "Installing packages"
PREP_TITLE = "Preparing to install"

# The window: a block 60 columns wide with a column of padding at each side,
# in a frame: 64 columns and 14 rows.  Its inner rows: blank, name, size, two
# of summary, blank, package caption and bar, blank, overall caption and bar,
# blank.
WINDOW_COLS = 64
WINDOW_ROWS = 14
BAR = 60
PACKAGE_BAR_ROW = 7
OVERALL_BAR_ROW = 10
# Values start one column after "Summary:" and take the rest of the block.
VALUE_COLUMNS = BAR - 1 - len("Summary:")
# The preparation bar: a 48-column scale in a window 50 columns wide inside.
PREP_BAR = 48

# newt's default palette: the filled part of a scale is on red, the rest on
# blue.
FULL, EMPTY = "41", "44"

LONG_NAME = "first-package-with-a-name-far-too-long-for-its-column-0123456789"
LONG_SIZE = "123456789 bytes " * 5
WORDS = ["summary%02d" % i for i in range(1, 13)]
# 30 characters of two columns each; 63 characters, most of two bytes.
WIDE_NAME = "软件包" * 10
CYRILLIC_SIZE = "12 " + "МБ" * 30


def columns(text):
    return sum(2 if unicodedata.east_asian_width(c) in "WF" else 1 for c in text)


def pad(text, width):
    return text + " " * (width - columns(text))


def cells(line, width):
    """The columns of a captured line: a wide character fills two, the second
    as ''; padded with blanks to `width`."""
    out = []
    for ch in line:
        out.append(ch)
        if unicodedata.east_asian_width(ch) in "WF":
            out.append("")
    return out + [" "] * (width - len(out))


class Window:
    """The window titled `title` on a captured screen: its frame's corners
    and the text inside the frame, row by row.  Fails when a frame column is
    out of place on any row (a text drawn over it)."""

    def __init__(self, screen, title, cols):
        lines = screen.splitlines()
        mark = "┤ %s ├" % title
        tops = [i for i, line in enumerate(lines) if mark in line]
        assert tops, "no window %r on the screen:\n%s" % (title, screen)
        rows = [cells(line, cols) for line in lines]
        self.top = tops[0]
        self.left = rows[self.top].index("┌")
        self.right = rows[self.top].index("┐")
        bottoms = [i for i in range(self.top + 1, len(rows)) if rows[i][self.left] == "└"]
        assert bottoms, "the bottom of %r is not on the screen:\n%s" % (title, screen)
        self.bottom = bottoms[0]
        assert rows[self.bottom][self.right] == "┘", screen
        self.inner = []
        for row in rows[self.top + 1:self.bottom]:
            assert (row[self.left], row[self.right]) == ("│", "│"), \
                "the frame of %r is broken:\n%s" % (title, screen)
            self.inner.append("".join(row[self.left + 1:self.right]))


def bar_fill(attr_screen, row, first, width):
    """How many of the `width` columns from `first` on the captured `row` are
    filled; fails unless the filled ones come first and the rest are empty."""
    chars = toolkit.styled_chars(attr_screen.splitlines()[row])[first:first + width]
    backgrounds = [bg for _, (_, bg) in chars]
    filled = backgrounds.count(FULL)
    assert backgrounds == [FULL] * filled + [EMPTY] * (width - filled), \
        "row %d is not a bar: %r" % (row, backgrounds)
    return filled


def expected_rows(state):
    """The rows inside the frame for `state`; None for a bar's row."""
    blank = " " * (WINDOW_COLS - 2)

    def value(caption, text):
        return " " + caption.ljust(len("Summary:") + 1) + pad(text, VALUE_COLUMNS) + " "

    def caption_row(caption, percent):
        # The percentage ends at the row's right end, in its 4-column form.
        return " " + caption.ljust(BAR - 4) + "%3d%%" % percent + " "

    return [
        blank,
        value("Name:", state["name"]),
        value("Size:", state["size"]),
        value("Summary:", state["summary"][0]),
        value("", state["summary"][1]),
        blank,
        caption_row("Package progress", state["package"]),
        None,
        blank,
        caption_row("Overall progress", state["overall"]),
        None,
        blank,
    ]


class Driver:
    """The screen driver's process in a session, found by its --out file.

    A step that must change nothing cannot be waited for on the screen.  The
    driver has taken a key when its count of bytes read grew; it waits for
    the next one when it then sleeps without waking for a while (newt's own
    wait after a key lasts 0.1 s)."""

    def __init__(self, session, timeout=10.0):
        self.session = session
        needle = session.out.encode()
        deadline = time.monotonic() + timeout
        while True:
            for entry in os.listdir("/proc"):
                if not entry.isdigit():
                    continue
                try:
                    with open("/proc/%s/cmdline" % entry, "rb") as f:
                        argv = f.read().split(b"\0")
                except OSError:
                    continue
                if os.path.basename(argv[0]) == b"screen_driver" and needle in argv:
                    self.pid = int(entry)
                    return
            if time.monotonic() > deadline:
                raise AssertionError("no driver process; screen:\n%s" % session.screen())
            time.sleep(0.05)

    def _state(self):
        """(scheduler state, bytes read, voluntary switches), or None once ended."""
        base = "/proc/%d/" % self.pid
        try:
            with open(base + "stat") as f:
                state = f.read().rsplit(")", 1)[1].split()[0]
            with open(base + "io") as f:
                read = int(dict(line.split(": ") for line in f.read().splitlines())["rchar"])
            with open(base + "status") as f:
                switches = [line for line in f if line.startswith("voluntary_ctxt_switches")]
        except (OSError, KeyError, IndexError):
            return None
        return state, read, switches[0] if switches else ""

    def _read_count(self):
        state = self._state()
        if state is None:
            raise AssertionError("the driver ended; screen:\n%s" % self.session.screen())
        return state[1]

    def wait(self, read_before=-1, quiet=0.25, timeout=15.0):
        """Waits until the driver has read past `read_before` bytes and then
        slept for `quiet` seconds without waking; returns the settled screen
        with its escape sequences."""
        deadline = time.monotonic() + timeout
        since, last = None, None
        while True:
            state = self._state()
            if state is None:
                raise AssertionError("the driver ended; screen:\n%s" % self.session.screen())
            asleep = state[0] == "S" and state[1] > read_before
            if not asleep or state != last:
                since, last = time.monotonic(), state
            elif time.monotonic() - since >= quiet:
                break
            if time.monotonic() > deadline:
                raise AssertionError("the driver did not come to wait for a key; screen:\n%s"
                                     % self.session.screen())
            time.sleep(0.02)
        self.session.settle()
        return self.session.term.screen_with_attributes()

    def next(self):
        """Ends the current pause; returns the screen at the next one."""
        before = self._read_count()
        self.session.send("Enter")
        return self.wait(before)


INITIAL = dict(name="", size="", summary=("", ""), package=0, overall=0)


class PackageProgressWindow(toolkit.ScreenTestCase):
    def check_window(self, attr_screen, state, cols):
        """The package window shows `state` whole, inside its frame; returns it."""
        screen = toolkit.SGR.sub("", attr_screen)
        window = Window(screen, TITLE, cols)
        self.assertEqual((WINDOW_COLS - 1, WINDOW_ROWS - 1),
                         (window.right - window.left, window.bottom - window.top), screen)
        rows = expected_rows(state)
        for i, (shown, expected) in enumerate(zip(window.inner, rows)):
            if expected is not None:
                self.assertEqual(expected, shown, "row %d:\n%s" % (i, screen))
        for row, percent in ((PACKAGE_BAR_ROW, state["package"]),
                             (OVERALL_BAR_ROW, state["overall"])):
            # newt's scale draws its own percentage in the middle of the bar.
            self.assertEqual("%d%%" % percent, window.inner[row].strip(), screen)
            filled = bar_fill(attr_screen, window.top + 1 + row, window.left + 2, BAR)
            self.assertEqual(percent * BAR // 100, filled, "row %d:\n%s" % (row, screen))
        return window

    def test_events_one_after_another(self):
        ghost = "|7|9|1|ghost|ghost|ghost"
        steps = [
            # what, events before the pause, what changes (prep: the preparation
            # bar's percentage while it is open), the step whose screen this
            # one must equal exactly
            ("window opened", [], {}, None),
            ("first package: name and size cut at their column, the summary "
             "wrapped to two rows and the rest cut",
             ["4|0|0|1|%s|%s|%s" % (LONG_NAME, LONG_SIZE, " ".join(WORDS))],
             dict(name=LONG_NAME[:VALUE_COLUMNS], size=LONG_SIZE[:VALUE_COLUMNS],
                  summary=(" ".join(WORDS[:5]), " ".join(WORDS[5:10]))), None),
            ("half of a package of length 1 is half of the whole", ["5|1|2"],
             dict(package=50, overall=50), None),
            ("an amount beyond the total", ["5|150|100"], dict(package=100, overall=100), None),
            ("a third", ["5|1|3"], dict(package=33, overall=33), None),
            ("amounts that would wrap when multiplied by 100",
             ["5|%d|%d" % (2 ** 63, 2 ** 64 - 1)], dict(package=50, overall=50), None),
            ("some of a zero total", ["5|5|0"], dict(package=100, overall=100), None),
            ("none of ten", ["5|0|10"], dict(package=0, overall=0), None),
            ("zero of zero", ["5|0|0"], dict(package=100, overall=100), None),
            ("types 0, 6 and -1 change nothing", ["0" + ghost, "6" + ghost, "-1" + ghost],
             {}, "zero of zero"),
            ("events without a record change nothing",
             ["nodata:4" + ghost, "nodata:5|1|3", "nodata:5|0|0"], {}, "zero of zero"),
            ("preparation bar opens over the window", ["1|0|10"], dict(prep=0), None),
            ("preparation bar moves", ["3|5"], dict(prep=50), None),
            ("preparation bar closes, the window as it was", ["2"], dict(prep=None),
             "zero of zero"),
            ("second package: the package bar back to 0%, the first package counts "
             "whole; a shorter name, size and summary leave nothing of the first",
             ["4|0|0|1|p2|1 KB|Short one."],
             dict(name="p2", size="1 KB", summary=("Short one.", ""), package=0,
                  overall=100), None),
            ("the overall bar stops at 100%", ["5|1|2"], dict(package=50, overall=100), None),
            ("third package: a wide name cut before the character that would cross "
             "the column, no summary",
             ["4|0|0|2|%s|%s" % (WIDE_NAME, CYRILLIC_SIZE)],
             dict(name=WIDE_NAME[:VALUE_COLUMNS // 2], size=CYRILLIC_SIZE[:VALUE_COLUMNS],
                  summary=("", ""), package=0), None),
        ]
        args = [TITLE]
        for _, events, _, _ in steps:
            args += events + ["pause"]
        session = self.open("pkgprogress", *args, wait="Overall progress")
        driver = Driver(session)
        state = dict(INITIAL, prep=None)
        screens = {}
        for number, (what, events, changes, same_as) in enumerate(steps):
            with self.subTest(what):
                attr = driver.wait() if number == 0 else driver.next()
                screens[what] = attr
                state.update(changes)
                screen = toolkit.SGR.sub("", attr)
                if state["prep"] is None:
                    self.assertNotIn(PREP_TITLE, screen)
                    window = self.check_window(attr, state, self.cols)
                    # Centred on 80x25.
                    self.assertEqual((5, 8), (window.top, window.left), screen)
                    self.assertNotIn("ghost", screen)
                    self.assertNotIn(WORDS[10], screen)
                else:
                    prep = Window(screen, PREP_TITLE, self.cols)
                    self.assertEqual("%d%%" % state["prep"], prep.inner[1].strip(), screen)
                    self.assertEqual(state["prep"] * PREP_BAR // 100,
                                     bar_fill(attr, prep.top + 2, prep.left + 2, PREP_BAR),
                                     screen)
                    self.assertIn("┤ %s ├" % TITLE, screen)
                if same_as is not None:
                    self.assertEqual(screens[same_as], attr)
        # Enter ends the last pause; the window is closed.
        self.assertEqual("done", session.result("Enter"))

    def test_narrow_terminals(self):
        # 64 columns are the window's own width: it takes the rows from the
        # first column to the last and its shadow falls off the right edge
        # (on 63 its left frame would be cut off).  16 rows leave one row
        # above and one below it.
        events = ["4|0|0|1|%s|1 KB|%s" % (LONG_NAME, " ".join(WORDS[:3])), "5|1|2", "pause"]
        state = dict(INITIAL, name=LONG_NAME[:VALUE_COLUMNS], size="1 KB",
                     summary=(" ".join(WORDS[:3]), ""), package=50, overall=50)
        for cols, rows in ((64, 16), (70, 24)):
            with self.subTest(size="%dx%d" % (cols, rows)):
                session = self.open("pkgprogress", TITLE, *events, cols=cols, rows=rows,
                                    wait="Overall progress")
                attr = Driver(session).wait()
                window = self.check_window(attr, state, cols)
                left, top = window.left, window.top
                right, bottom = cols - 1 - window.right, rows - 1 - window.bottom
                self.assertEqual(left, right)
                self.assertEqual(top, bottom)
                self.assertEqual("done", session.result("Enter"))

    def test_no_window_left_behind(self):
        cases = [
            ("no events", []),
            ("a package, the preparation bar opened and closed",
             ["4|0|0|1|pkg|1 KB|Summary", "5|1|2", "1|0|10", "3|5", "2"]),
            ("events without a record only", ["nodata:4|0|0|1|pkg|1 KB|S", "nodata:5|1|2"]),
            # Closing the package window closes a preparation bar left open
            # on top of it, not only the window on top.
            ("closed while the preparation bar is open", ["4|0|0|1|pkg|1 KB|S", "1|0|10", "3|5"]),
            ("opened while the preparation bar is open", ["nodata:1|0|10", "nodata:3|5"]),
        ]
        for what, events in cases:
            with self.subTest(what):
                session = self.open("pkgprogress", TITLE, *events, wait="screen returned")
                # finish() fails on any frame left with "screen returned".
                self.assertEqual("done", session.result())

    def test_package_events_end_the_preparation(self):
        # A package that starts or moves while the preparation bar is open
        # closes the bar first, so that it is drawn in its own window.
        events = ["4|0|0|1|pkg|1 KB|Sum", "1|0|10", "3|5", "4|0|0|1|other|2 KB|Another summary",
                  "5|1|2", "pause"]
        session = self.open("pkgprogress", TITLE, *events, wait="other")
        attr = Driver(session).wait()
        self.assertNotIn(PREP_TITLE, toolkit.SGR.sub("", attr))
        state = dict(INITIAL, name="other", size="2 KB", summary=("Another summary", ""),
                     package=50, overall=100)
        self.check_window(attr, state, self.cols)
        self.assertEqual("done", session.result("Enter"))

    def test_events_from_standard_input(self):
        first = "4|0|0|1|pkg|1 KB|Events read from a file"
        events = os.path.join(self.tmp, "events")
        with open(events, "w") as f:
            f.write("5|1|4\n\n5|1|2\n")
        # The driver's standard input from the file; newt reads its keys
        # from the terminal all the same.
        wrapper = os.path.join(self.tmp, "driver-from-file")
        with open(wrapper, "w") as f:
            f.write('#!/bin/sh\nexec %s "$@" < %s\n' % (shlex.quote(toolkit.DRIVER),
                                                       shlex.quote(events)))
        os.chmod(wrapper, 0o755)
        state = dict(INITIAL, name="pkg", size="1 KB", summary=("Events read from a file", ""),
                     package=50, overall=50)
        screens = []
        for what, args, driver in (
                ("command line", [first, "5|1|4", "5|1|2", "pause"], toolkit.DRIVER),
                ("standard input", [first, "-", "pause"], wrapper)):
            with self.subTest(what), mock.patch.object(toolkit, "DRIVER", driver):
                session = self.open("pkgprogress", TITLE, *args, wait="Overall progress")
                screens.append(Driver(session).wait())
                self.check_window(screens[-1], state, self.cols)
                self.assertEqual("done", session.result("Enter"))
        self.assertEqual(screens[0], screens[1])


class WithoutTextUI(toolkit.ScreenTestCase):
    def test_output(self):
        cases = [
            # events, standard output
            ([], TITLE + "\nresult=done\n"),
            (["4|0|0|1|pkg-one|1 KB|First", "pause", "5|1|2", "5|150|100", "1|0|10", "3|5",
              "2", "4|0|0|1|pkg-two|2 KB|Second", "0|1|1|1|ghost", "6|1|1|1|ghost",
              "-1|1|1|1|ghost", "pause"],
             TITLE + "\npkg-one\n" + PREP_TITLE + "\npkg-two\nresult=done\n"),
            (["nodata:4|0|0|1|pkg-three|3 KB|Third", "nodata:5|1|2"],
             TITLE + "\npkg-three\nresult=done\n"),
            # Standard input is empty: no events from it.
            (["-"], TITLE + "\nresult=done\n"),
        ]
        for events, stdout in cases:
            with self.subTest(events=events):
                code, out, err, log = self.unattended("pkgprogress", TITLE, *events)
                self.assertEqual((0, stdout, "", ""), (code, out, err, log))


if __name__ == "__main__":
    unittest.main()
