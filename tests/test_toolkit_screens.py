"""The dialog toolkit's screens in a real terminal, through tools/screen_driver:
texts and labels, where the focus starts, the result of every way out, the
cancel confirmation, lists, the license and finish screens, the message and
error dialogs, and each screen's fixed answer without the text UI."""

import os
import re
import struct
import subprocess
import time
import unittest

from harness import STAMP, TempDirTestCase, Terminal, tool

DRIVER = tool("screen_driver")

# Characters of window frames and buttons.
FRAME = set("┌┐└┘│─┤├")

# newt's default palette: a button is white on red, the focused one red on
# white.
BUTTON = ("37", "41")
FOCUSED_BUTTON = ("31", "47")

SGR = re.compile(r"\x1b\[([0-9;]*)m")


def styled_chars(line):
    """The characters of a captured line with their (foreground, background)."""
    fg, bg = "39", "49"
    chars = []
    pos = 0
    for match in SGR.finditer(line + "\x1b[m"):
        chars += [(c, (fg, bg)) for c in line[pos:match.start()]]
        pos = match.end()
        params = match.group(1).split(";") if match.group(1) else ["0"]
        i = 0
        while i < len(params):
            p = params[i]
            if p in ("0", ""):
                fg, bg = "39", "49"
            elif p in ("38", "48"):  # extended colours: skip their arguments
                i += 2 if i + 1 < len(params) and params[i + 1] == "5" else 4
            elif re.fullmatch(r"3[0-79]", p):
                fg = p
            elif re.fullmatch(r"4[0-79]", p):
                bg = p
            i += 1
    return chars


def style_of(attr_screen, label):
    """The colours of the first character of `label` on the screen."""
    for line in attr_screen.splitlines():
        chars = styled_chars(line)
        text = "".join(c for c, _ in chars)
        at = text.find(label)
        if at >= 0:
            return chars[at][1]
    raise AssertionError("%r not on the screen:\n%s" % (label, SGR.sub("", attr_screen)))


def window_text(screen):
    """The lines inside window frames, without the frames, stripped."""
    lines = []
    for line in screen.splitlines():
        if line.count("│") >= 2:
            lines.append(line[line.index("│") + 1:line.rindex("│")].strip())
    return lines


def buttons_in(row):
    """The labels of the buttons on a captured row, left to right."""
    return [part[1:-1] for part in row.split("│") if part.strip()]


def box_content(screen):
    """The non-blank lines of a window above its first button, without a
    scroll bar."""
    lines = []
    for line in window_text(screen):
        if "┌" in line:
            break
        line = line.rstrip("▒▮↑↓█ ")
        if line:
            lines.append(line)
    return lines


def parse_results(text):
    return dict(line.split("=", 1) for line in text.splitlines() if "=" in line)


def write_mo(path, messages):
    """A GNU message catalogue (UTF-8) translating `messages`."""
    entries = sorted({"": "Content-Type: text/plain; charset=UTF-8\n", **messages}.items())
    originals = [k.encode() for k, _ in entries]
    translations = [v.encode() for _, v in entries]
    n = len(entries)
    data_start = 28 + 16 * n
    blob = b""
    tables = []
    for strings in (originals, translations):
        table = b""
        for s in strings:
            table += struct.pack("<2I", len(s), data_start + len(blob))
            blob += s + b"\0"
        tables.append(table)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(struct.pack("<7I", 0x950412DE, 0, n, 28, 28 + 8 * n, 0, 0))
        f.write(tables[0] + tables[1] + blob)


class Session:
    """One run of the screen driver in a terminal of its own."""

    def __init__(self, test, args, cols, rows, wait, hold, options, env):
        self.test = test
        self.out = os.path.join(test.tmp, "out")
        self.log = os.path.join(test.tmp, "log")
        for path in (self.out, self.log):
            if os.path.exists(path):
                os.unlink(path)
        self.hold = hold
        self.term = Terminal(test.tmp, cols, rows)
        test.addCleanup(self.term.close)
        argv = [DRIVER, "--out", self.out, "--log", self.log] + list(options)
        if hold:
            argv.append("--hold")
        self.term.start(argv + list(args), env=env)
        self.term.wait_for(wait)
        self.first = self.settle()

    def settle(self, timeout=3.0):
        """The screen once two captures in a row agree: newt's output may reach
        the terminal in pieces."""
        deadline = time.monotonic() + timeout
        last = self.term.screen_with_attributes()
        while time.monotonic() < deadline:
            time.sleep(0.05)
            now = self.term.screen_with_attributes()
            if now == last:
                break
            last = now
        return SGR.sub("", last)

    def screen(self):
        return self.term.screen()

    def send(self, *keys):
        """Sends keys; a lone Escape must come last, as newt waits about half a
        second for what may follow it and reads a quick next key as part of it."""
        assert "Escape" not in keys[:-1], "send Escape last"
        self.term.send(*keys)

    def assert_focus(self, on, off=(), timeout=5.0):
        """The focus is on the button `on` and on none of `off`.  Keys sent
        before may still be on their way (a key that changes nothing on the
        screen, such as a page key at the end of a text, leaves the screen
        settled while later keys wait), so the focus is awaited."""
        self.settle()
        deadline = time.monotonic() + timeout
        attr = self.term.screen_with_attributes()
        while style_of(attr, on) != FOCUSED_BUTTON and time.monotonic() < deadline:
            time.sleep(0.05)
            attr = self.term.screen_with_attributes()
        self.test.assertEqual(FOCUSED_BUTTON, style_of(attr, on), "focus not on %r" % on)
        for label in off:
            self.test.assertEqual(BUTTON, style_of(attr, label), "%r drawn focused" % label)

    def finish(self, timeout=10.0):
        """Waits for the screen to return, checks that it left no window behind
        (and that the terminal is clean after the driver ended); returns the
        printed results."""
        if self.hold:
            screen = self.term.wait_for("screen returned", timeout)
            left = FRAME & set(screen)
            self.test.assertFalse(left, "a window is left behind:\n%s" % screen)
            self.term.send("Enter")
        status = self.term.wait_exit(timeout)
        self.test.assertEqual(0, status, self.term.screen())
        self.test.assertFalse(FRAME & set(self.term.screen()), self.term.screen())
        with open(self.out) as f:
            return parse_results(f.read())

    def result(self, *keys):
        if keys:
            self.send(*keys)
        return self.finish()["result"]

    def log_text(self):
        try:
            with open(self.log) as f:
                return f.read()
        except FileNotFoundError:
            return ""


class ScreenTestCase(TempDirTestCase):
    cols = 80
    rows = 25

    def open(self, *args, wait, cols=None, rows=None, hold=True, options=(), env=None):
        """Starts the driver on the screen `args` and waits for `wait` on it."""
        return Session(self, args, cols or self.cols, rows or self.rows, wait, hold, options, env)

    def unattended(self, *args, options=()):
        """Runs the screen without the text UI, stdin empty, bounded in time."""
        log = os.path.join(self.tmp, "log")
        if os.path.exists(log):
            os.unlink(log)
        proc = subprocess.run([DRIVER, "--no-newt", "--log", log] + list(options) + list(args),
                              stdin=subprocess.DEVNULL, capture_output=True, timeout=10)
        log_text = ""
        if os.path.exists(log):
            with open(log) as f:
                log_text = f.read()
        return proc.returncode, proc.stdout.decode(), proc.stderr.decode(), log_text

    def cases(self, cases):
        """Runs (description, screen args, wait text, keys, expected result) cases."""
        for what, args, wait, keys, expected in cases:
            with self.subTest(what):
                session = self.open(*args, wait=wait)
                self.assertEqual(expected, session.result(*keys), what)


class ButtonRows(ScreenTestCase):
    """Rows alone in a window: labels, order, and the pad in front of the
    first button (its distance from the window's left frame is pad + 2)."""

    def first_button_offset(self, session, label):
        for line in session.screen().splitlines():
            if "│ " + label in line:
                return line.index("│ " + label) - line.index("│")
        self.fail("%r not on the screen" % label)

    def test_labels_pads_and_results(self):
        cases = [
            # builder arguments, labels left to right, pad, result of Enter, of Tab Enter
            (["installButtons", "60"], ["Next >", "Cancel"], 36, "0", "1"),
            (["installButtons2", "60"], ["Install", " Skip "], 35, "0", "1"),
            (["installButtonsWithTxt", "60", "Retry", "Cancel"], ["Retry", "Cancel"], 37, "0", "1"),
            (["installButtons3", "60", "Left", "Right"], ["Left", "Right"], 39, "0", "1"),
            (["licenseButtons", "60"], [" Accept ", " Decline "], 31, "0", "1"),
            (["cepButtons", "60"], [" Agree ", " Disagree "], 31, "0", "1"),
            (["installButtons", "50"], ["Next >", "Cancel"], 26, "0", "1"),
            # Too long for the width: no negative pad, the row starts at the left.
            (["installButtonsWithTxt", "20", "A long left label", "Right"],
             ["A long left label", "Right"], 0, "0", "1"),
        ]
        for args, labels, pad, enter, tab_enter in cases:
            with self.subTest(args=args):
                session = self.open("row", *args, wait=labels[-1])
                row = [line for line in session.first.splitlines() if labels[0] in line][0]
                positions = [row.index(label) for label in labels]
                self.assertEqual(sorted(positions), positions, row)
                self.assertEqual(pad + 2, self.first_button_offset(session, labels[0]))
                session.assert_focus(labels[0], labels[1:])
                self.assertEqual(enter, session.result("Enter"))
                session = self.open("row", *args, wait=labels[-1])
                self.assertEqual(tab_enter, session.result("Tab", "Enter"))

    def test_cancel_alone_when_next_is_null(self):
        session = self.open("row", "installButtonsCancelOnly", "60", wait="Cancel")
        self.assertNotIn("Next", session.first)
        self.assertEqual(1 + 2, self.first_button_offset(session, "Cancel"))
        self.assertEqual("0", session.result("Enter"))

    def test_translated_labels_are_measured_in_bytes(self):
        # "Next >>>>" is 3 bytes longer than "Next >"; "Отмена" is 12 bytes in
        # 6 columns, 6 bytes more than "Cancel": the pad shrinks by 9.
        locale_dir = os.path.join(self.tmp, "locale")
        write_mo(os.path.join(locale_dir, "xx", "LC_MESSAGES", "install.mo"),
                 {"Next >": "Next >>>>", "Cancel": "Отмена"})
        session = self.open("row", "installButtons", "60", wait="Отмена",
                            options=["--locale-dir", locale_dir], env={"LANGUAGE": "xx"})
        self.assertEqual(36 - 9 + 2, self.first_button_offset(session, "Next >>>>"))
        self.assertEqual("1", session.result("Tab", "Enter"))


class ChoiceScreens(ScreenTestCase):
    QUESTION = "Do you want to go on?\n\nA second paragraph."

    def test_texts_labels_and_initial_focus(self):
        cases = [
            # screen arguments, buttons, the focused one
            (["choice", "Welcome", self.QUESTION, "1", "0"], ["Next >", "Cancel"], "Next >"),
            (["choice", "Welcome", self.QUESTION, "0", "0"], ["Next >", "Cancel"], "Cancel"),
            (["retry", "Busy", self.QUESTION, "1"], ["Retry", "Cancel"], "Retry"),
            (["retry", "Busy", self.QUESTION, "0"], ["Retry", "Cancel"], "Retry"),
            (["nextskipcancel", "Conflict", self.QUESTION, "0"], ["Next", "Skip", "Cancel"],
             "Next"),
        ]
        for args, buttons, focus in cases:
            with self.subTest(args=args):
                session = self.open(*args, wait=buttons[-1])
                screen = session.first
                self.assertIn("┤ %s ├" % args[1], screen)
                self.assertEqual(["", "Do you want to go on?", "", "A second paragraph.", ""],
                                 window_text(screen)[:5])
                row = [line for line in screen.splitlines() if buttons[0] in line][0]
                self.assertEqual(buttons, buttons_in(row))
                session.assert_focus(focus, [b for b in buttons if b != focus])
                session.send("F12")
                session.finish()

    def test_results_of_each_way_out(self):
        q = self.QUESTION
        cases = [
            ("Next >", ["choice", "T", q, "1", "0"], "Cancel", ["Enter"], "1"),
            ("F12", ["choice", "T", q, "1", "0"], "Cancel", ["F12"], "1"),
            ("Escape", ["choice", "T", q, "1", "0"], "Cancel", ["Escape"], "1"),
            ("Cancel without confirmation when def_btn is not 1", ["choice", "T", q, "0", "0"],
             "Cancel", ["Enter"], "0"),
            ("Next > when Cancel has the focus", ["choice", "T", q, "2", "0"], "Cancel",
             ["BTab", "Enter"], "1"),
            ("Retry", ["retry", "T", q, "1"], "Retry", ["Enter"], "1"),
            ("Retry by Escape", ["retry", "T", q, "1"], "Retry", ["Escape"], "1"),
            ("Retry by F12", ["retry", "T", q, "0"], "Retry", ["F12"], "1"),
            ("Retry's Cancel at once when def_btn is 0", ["retry", "T", q, "0"], "Retry",
             ["Tab", "Enter"], "0"),
            ("Next", ["nextskipcancel", "T", q, "1"], "Skip", ["Enter"], "2"),
            ("Skip", ["nextskipcancel", "T", q, "1"], "Skip", ["Tab", "Enter"], "1"),
            ("Cancel, never confirmed", ["nextskipcancel", "T", q, "1"], "Skip",
             ["Tab", "Tab", "Enter"], "0"),
            ("Escape counts as Next", ["nextskipcancel", "T", q, "1"], "Skip", ["Escape"], "2"),
            ("F12 counts as Next", ["nextskipcancel", "T", q, "1"], "Skip", ["F12"], "2"),
        ]
        self.cases(cases)

    def test_cancel_is_confirmed(self):
        for screen, first in (("choice", "Next >"), ("retry", "Retry")):
            with self.subTest(screen):
                args = [screen, "Question", self.QUESTION, "1"] + (["0"] if screen == "choice" else [])
                session = self.open(*args, wait="Cancel")
                question = session.first
                session.send("Tab", "Enter")
                warning = session.term.wait_for("Are you sure you want to cancel?")
                self.assertIn("┤ Warning ├", warning)
                self.assertIn("      Are you sure you want to cancel?", warning)
                session.assert_focus("No", ["Yes"])
                # " No ": the same question again, still open.
                session.send("Enter")
                session.term.wait_gone("Warning")
                again = session.settle()
                self.assertEqual([line.rstrip() for line in question.splitlines()],
                                 [line.rstrip() for line in again.splitlines()])
                # Cancel once more (it kept the focus), then " Yes ".
                session.send("Enter")
                session.term.wait_for("Warning")
                session.send("BTab", "Enter")
                self.assertEqual("0", session.result())

    def test_escape_at_the_confirmation_counts_as_yes(self):
        session = self.open("choice", "Question", self.QUESTION, "1", "0", wait="Cancel")
        session.send("Tab", "Enter")
        session.term.wait_for("Warning")
        self.assertEqual("0", session.result("Escape"))

    def test_long_texts_are_shown_whole(self):
        # Past the 4096 bytes a fixed copy would hold: the end still shows.
        title = "T" * 20
        text = "word " * 900 + "THE-END"
        session = self.open("choice", title, text, "1", "0", rows=120, cols=80, wait="THE-END")
        self.assertIn("┤ %s ├" % title, session.first)
        words = " ".join(window_text(session.first)).split()
        self.assertEqual(text.split(), [w for w in words if w in ("word", "THE-END")])
        self.assertEqual("1", session.result("Enter"))

    def test_narrow_screen(self):
        # The 60-column window on 50 columns is cut at both sides; the screen works.
        session = self.open("choice", "Welcome", self.QUESTION, "1", "0", cols=50, wait="Welcome")
        self.assertEqual("1", session.result("Enter"))


class ListScreens(ScreenTestCase):
    ACTIONS = ["1=Upgrade", "2=Remove"]

    def test_action_list_texts_preselection_and_results(self):
        cases = [
            # what, def, entries, keys, result
            ("Enter on the preselected first entry", "0", self.ACTIONS, ["Enter"], "1"),
            ("Enter on the preselected second entry", "1", self.ACTIONS, ["Enter"], "2"),
            ("moving down, then Enter", "0", self.ACTIONS, ["Down", "Enter"], "2"),
            ("Next >", "1", self.ACTIONS, ["Tab", "Enter"], "2"),
            ("F12 gives the current entry", "1", self.ACTIONS, ["F12"], "2"),
            ("Escape gives the current entry", "0", self.ACTIONS, ["Down", "Escape"], "2"),
            ("preselection by name: the last entry of that name", "0",
             ["7=Same", "8=Other", "9=Same"], ["Enter"], "9"),
            ("three entries scroll in two rows", "0", ["1=One", "2=Two", "3=Three"],
             ["Down", "Down", "Enter"], "3"),
            ("ids are returned, not indexes", "0", ["-5=Minus", "40=Forty"], ["Down", "Enter"],
             "40"),
        ]
        for what, default, entries, keys, expected in cases:
            with self.subTest(what):
                session = self.open("action", "Select action", "What now?", default, *entries,
                                    wait="Cancel")
                self.assertIn("┤ Select action ├", session.first)
                self.assertIn("What now?", session.first)
                self.assertIn("Next >", session.first)
                self.assertEqual(expected, session.result(*keys))

    def test_action_list_box_is_two_rows_high(self):
        session = self.open("action", "T", "Text", "0", "1=One", "2=Two", "3=Three", wait="Cancel")
        self.assertIn("One", session.first)
        self.assertIn("Two", session.first)
        self.assertNotIn("Three", session.first)
        session.send("Down", "Down")
        screen = session.term.wait_for("Three")
        self.assertNotIn("One", screen)
        session.send("F12")
        self.assertEqual("3", session.finish()["result"])

    def test_action_cancel_is_confirmed_and_keeps_the_selection(self):
        session = self.open("action", "T", "Text", "0", *self.ACTIONS, wait="Cancel")
        session.send("Down", "Tab", "Tab", "Enter")
        session.term.wait_for("Are you sure you want to cancel?")
        session.assert_focus("No", ["Yes"])
        session.send("Enter")
        session.term.wait_gone("Warning")
        self.assertEqual("2", session.result("F12"))

        session = self.open("action", "T", "Text", "0", *self.ACTIONS, wait="Cancel")
        session.send("Tab", "Tab", "Enter")
        session.term.wait_for("Warning")
        self.assertEqual("-1", session.result("BTab", "Enter"))

    def test_radio_list_results(self):
        entries = ["5=Alpha", "6=Beta", "7=Gamma"]
        cases = [
            # what, def, keys, result
            ("Next > with the preselected entry", "1", ["Enter"], "6"),
            ("Cancel at once, no confirmation", "0", ["Tab", "Enter"], "-1"),
            ("Escape gives the selected entry", "2", ["Escape"], "7"),
            ("F12 gives the selected entry", "0", ["F12"], "5"),
        ]
        for what, default, keys, expected in cases:
            with self.subTest(what):
                session = self.open("components", "Components", "Pick one:", default, *entries,
                                    wait="Cancel")
                self.assertIn("┤ Components ├", session.first)
                self.assertIn("Pick one:", session.first)
                session.assert_focus("Next >", ["Cancel"])
                marked = [line for line in session.first.splitlines() if "(*)" in line]
                self.assertEqual(1, len(marked))
                self.assertIn(entries[int(default)].split("=")[1], marked[0])
                self.assertEqual(expected, session.result(*keys))

    def test_radio_list_returns_the_entry_selected_by_the_user(self):
        session = self.open("components", "T", "Pick one:", "0", "5=Alpha", "6=Beta", "7=Gamma",
                            wait="Cancel")
        # From Next > over Cancel to the first radio button, down to the third.
        session.send("Tab", "Tab", "Down", "Down", "Space")
        session.term.wait_for("(*) Gamma")
        self.assertEqual("7", session.result("Tab", "Enter"))  # on to Next >

    def test_installation_type(self):
        session = self.open("insttype", "Installation type", wait="Cancel")
        self.assertIn("┤ Installation type ├", session.first)
        self.assertIn("Please select the installation type:", session.first)
        self.assertIn("(*) Express installation (use default settings)", session.first)
        self.assertIn("( ) Advanced installation", session.first)
        self.assertEqual("1", session.result("Enter"))

        session = self.open("insttype", "Installation type", wait="Cancel")
        session.send("Tab", "Tab", "Down", "Space")
        session.term.wait_for("(*) Advanced installation")
        self.assertEqual("0", session.result("F12"))

        session = self.open("insttype", "Installation type", wait="Cancel")
        self.assertEqual("-1", session.result("Tab", "Enter"))

    def test_additional_templates(self):
        cases = [
            # select the second choice first, keys that end the screen, result
            (False, ["Enter"], "2"),
            (False, ["Escape"], "2"),
            (True, ["Tab", "Enter"], "0"),
            (True, ["F12"], "0"),
        ]
        for second, keys, expected in cases:
            with self.subTest(second=second, keys=keys):
                session = self.open("choicecd", wait="Next")
                self.assertIn("┤ Install additional templates ├", session.first)
                self.assertEqual(["(*) Finish installation of additional templates",
                                  "( ) Install additional templates from optional CD"],
                                 box_content(session.first))
                session.assert_focus("Next")
                if second:
                    session.send("Tab", "Down", "Space")
                    session.term.wait_for("(*) Install additional templates")
                self.assertEqual(expected, session.result(*keys))

    def test_list_parts_with_a_scroll_bar(self):
        # Height below the number of entries: a scroll bar right of the list;
        # otherwise a blank.
        entries = ["1=Upgrade", "2=Remove", "3=Third"]
        for screen, height, bar in (("radiolist", "2", True), ("radiolist", "4", False),
                                    ("listbox", "2", True), ("listbox", "4", False)):
            with self.subTest(screen=screen, height=height):
                session = self.open(screen, height, "30", "Remove", *entries, wait="Next")
                lines = window_text(session.first)
                row = [line for line in lines if "Upgrade" in line][0]
                right = row[row.index("Upgrade") + len("Upgrade"):]
                self.assertEqual(bar, bool(set(right) & set("↑▮▒█")), session.first)
                self.assertEqual("2", session.result("F12"))


class LicenseScreen(ScreenTestCase):
    def write(self, name, content):
        path = os.path.join(self.tmp, name)
        with open(path, "wb") as f:
            f.write(content)
        return path

    def license(self, lines=100):
        return self.write("LICENSE", b"".join(b"License line %d.\n" % i for i in range(1, lines)))

    def test_labels_focus_and_results(self):
        path = self.license()
        cases = [
            # def_butt, mode, keys, result
            ("0", "0", ["Enter"], "0"),
            ("1", "0", ["Enter"], "1"),
            ("0", "0", ["BTab", "Enter"], "1"),
            ("0", "0", ["F12"], "1"),
            ("0", "0", ["Escape"], "1"),
            ("0", "1", ["Enter"], "0"),
            ("1", "7", ["Enter"], "1"),
            ("2", "1", ["Escape"], "1"),
        ]
        for default, mode, keys, expected in cases:
            with self.subTest(default=default, mode=mode, keys=keys):
                accept, decline = (" Accept ", " Decline ") if mode == "0" else (" Agree ",
                                                                               " Disagree ")
                session = self.open("agreement", "License Agreement", default, path, mode,
                                    wait=decline)
                self.assertIn("┤ License Agreement ├", session.first)
                self.assertIn("License line 1.", session.first)
                focused, other = (accept, decline) if default == "1" else (decline, accept)
                session.assert_focus(focused, [other])
                self.assertEqual(expected, session.result(*keys))

    def test_box_size_follows_the_screen(self):
        path = self.license()
        for cols, rows, height in ((80, 25, 11), (80, 24, 10), (100, 40, 26), (80, 15, 1),
                                   (80, 14, 1), (80, 10, 1)):
            with self.subTest(cols=cols, rows=rows):
                session = self.open("agreement", "L", "0", path, "0", cols=cols, rows=rows,
                                    wait="Decline")
                shown = box_content(session.first)
                self.assertEqual(["License line %d." % i for i in range(1, height + 1)], shown)
                self.assertEqual("0", session.result("Enter"))

    def test_box_width_is_the_screen_up_to_64(self):
        # Two-digit words three columns apart: a box w wide holds (w + 1) // 3
        # of them per row, and the words one row apart in one column differ by
        # that number, however much of the window the screen cuts off.
        path = self.write("LICENSE", " ".join("%02d" % i for i in range(1, 100)).encode() + b"\n")
        for cols, per_row in ((100, 21), (80, 21), (50, 17)):
            with self.subTest(cols=cols):
                session = self.open("agreement", "L", "0", path, "0", cols=cols, wait="Accept")
                rows = [{m.start(): int(m.group()) for m in re.finditer(r"(?<!\d)\d\d(?!\d)", line)}
                        for line in session.first.splitlines()]
                rows = [r for r in rows if len(r) > 3]
                steps = {below[c] - above[c] for above, below in zip(rows, rows[1:])
                         for c in above if c in below}
                self.assertEqual({per_row}, steps, session.first)
                session.send("Enter")
                session.finish()

    def test_long_file_shows_whole(self):
        # 70,004 bytes, past the 65,535 an older screen showed: paged to its
        # end, the box shows the file's last line.
        text = b"".join(b"line %05d\n" % i for i in range(1, 6365))
        path = self.write("LICENSE", text)
        session = self.open("agreement", "L", "1", path, "0", wait="line 00001")
        session.send("Tab", "Tab")  # from Accept over Decline to the text
        session.send("-N", "700", "NPage")
        screen = session.term.wait_for("line 06364")
        lines = window_text(screen)
        self.assertEqual("line 06363", lines[lines.index("line 06364") - 1])
        self.assertEqual("1", session.result("F12"))

    def test_content_edge_cases(self):
        cases = [
            ("a NUL byte ends the text", b"Before the NUL\0After the NUL\n", ["Before the NUL"]),
            ("an empty file gives an empty box", b"", []),
            ("bytes over 127 pass unchanged", "Übereinkunft für alle\n".encode(),
             ["Übereinkunft für alle"]),
        ]
        for what, content, shown in cases:
            with self.subTest(what):
                path = self.write("LICENSE", content)
                session = self.open("agreement", "L", "0", path, "0", wait="Decline")
                self.assertEqual(shown, box_content(session.first))
                self.assertEqual("1", session.result("BTab", "Enter"))

    def test_missing_or_too_large_file_ends_the_run(self):
        # The error dialog instead of the license: nothing to accept, exit
        # code 1, the message logged.  One byte over 1 MiB is too large.
        missing = os.path.join(self.tmp, "no-such-LICENSE")
        large = self.write("LICENSE", b"x" * 1048576 + b"\n")
        cases = [
            # what, file, message, what ends the logged message
            ("missing", missing, "Could not read %s: No such file or directory" % missing,
             "\n\n"),
            ("over the limit", large,
             "The license file %s was not shown: it is larger than 1048576 bytes, the largest "
             "license that the installer shows in full." % large, "\n"),
        ]
        for what, path, message, end in cases:
            with self.subTest(what):
                session = self.open("agreement", "L", "1", path, "0", wait="Exit", hold=False)
                self.assertIn("┤ Error ├", session.first)
                self.assertIn(message,
                              " ".join(line for line in window_text(session.first) if line))
                self.assertNotIn("Accept", session.first)
                session.send("Enter")
                self.assertEqual(1, session.term.wait_exit())
                with open(session.out) as f:
                    self.assertEqual("", f.read())  # nothing after the error
                self.assertRegex(session.log_text(), "^%sError: %s%s%sExiting with code 1\n$"
                                 % (STAMP, re.escape(message), end, STAMP))


class FinishScreens(ScreenTestCase):
    TEXT = "The product was installed.\nSee the log for details."

    def test_buttons_focus_and_results(self):
        cases = [
            # show_reboot, reboot_is_default, keys, result
            ("0", "0", ["Enter"], "0"),
            ("0", "1", ["Enter"], "0"),
            ("0", "0", ["Escape"], "0"),
            ("0", "0", ["F12"], "0"),
            ("1", "1", ["Enter"], "1"),
            ("1", "0", ["Enter"], "0"),
            ("1", "0", ["Tab", "Enter"], "1"),
            ("1", "1", ["Escape"], "0"),
            ("1", "1", ["F12"], "0"),
        ]
        for show, default, keys, expected in cases:
            with self.subTest(show_reboot=show, reboot_is_default=default, keys=keys):
                session = self.open("finished", "Finished", self.TEXT, show, default, wait="Exit")
                screen = session.first
                self.assertIn("┤ Finished ├", screen)
                self.assertIn("The product was installed.", screen)
                self.assertIn("See the log for details.", screen)
                row = [line for line in screen.splitlines() if " Exit " in line][0]
                buttons = buttons_in(row)
                if show == "1":
                    self.assertEqual([" Exit ", "Reboot"], buttons)
                    focused = "Reboot" if default == "1" else " Exit "
                    session.assert_focus(focused, [b for b in buttons if b != focused])
                else:
                    self.assertEqual([" Exit "], buttons)
                    session.assert_focus(" Exit ")
                self.assertEqual(expected, session.result(*keys))

    def test_check_box_state_is_carried_back(self):
        cases = [
            # checkbox_select, toggle it first, keys that end the screen, result, checkbox after
            ("1", False, ["Enter"], "0", "1"),
            ("0", False, ["Enter"], "0", "0"),
            ("7", False, ["Escape"], "0", "1"),
            ("1", True, ["Escape"], "0", "0"),
            ("0", True, ["Tab", "Tab", "Enter"], "1", "1"),
            ("0", True, ["F12"], "0", "1"),
        ]
        for select, toggle, keys, result, after in cases:
            with self.subTest(checkbox_select=select, toggle=toggle, keys=keys):
                session = self.open("finishedcb", "Removed", self.TEXT, "Remove all settings",
                                    select, "1", "0", wait="Reboot")
                ticked = select != "0"
                self.assertIn("┤ Removed ├", session.first)
                # The check box lies right under the text.
                self.assertEqual(["The product was installed.", "See the log for details.",
                                  "[%s] Remove all settings" % ("*" if ticked else " ")],
                                 box_content(session.first))
                session.assert_focus(" Exit ", ["Reboot"])
                if toggle:
                    session.send("BTab", "Space")  # from " Exit " back to the check box
                    session.term.wait_for("[%s] Remove" % (" " if ticked else "*"))
                session.send(*keys)
                results = session.finish()
                self.assertEqual((result, after), (results["result"], results["checkbox"]))


class MessageAndErrorDialogs(ScreenTestCase):
    def box_height(self, screen, title):
        """Rows of the message's text box: the window's title row, two rows,
        the box, a row, then the button's top."""
        lines = screen.splitlines()
        top = [i for i, line in enumerate(lines) if "┤ %s ├" % title in line][0]
        button = [i for i, line in enumerate(lines) if i > top and "┌" in line][0]
        return button - top - 4

    def test_error_dialog_ends_the_process_with_its_code(self):
        for code in ("1", "0"):
            with self.subTest(code=code):
                session = self.open("error", code, "The medium is broken.", wait="Exit",
                                    hold=False)
                self.assertIn("┤ Error ├", session.first)
                self.assertIn("The medium is broken.", session.first)
                self.assertIn(" Exit ", session.first)
                session.assert_focus(" Exit ")
                session.send("Enter")
                self.assertEqual(int(code), session.term.wait_exit())
                self.assertRegex(session.log_text(),
                                 "^%sError: The medium is broken.\n%sExiting with code %s\n$"
                                 % (STAMP, STAMP, code))

    def test_error_dialog_ends_the_process_on_a_hot_key(self):
        for key in ("Escape", "F12"):
            with self.subTest(key=key):
                session = self.open("error", "1", "Broken.", wait="Exit", hold=False)
                session.send(key)
                self.assertEqual(1, session.term.wait_exit())

    def test_long_error_arrives_whole(self):
        message = " ".join("word%03d" % i for i in range(200)) + " END"  # 1,603 bytes
        self.assertGreater(len(message), 1000)
        session = self.open("error", "1", message, wait="END", rows=60, hold=False)
        shown = " ".join(line for line in window_text(session.first) if line and "Exit" not in line
                         and "──" not in line)
        self.assertEqual(message, shown)
        session.send("Enter")
        self.assertEqual(1, session.term.wait_exit())
        self.assertRegex(session.log_text(), "^%sError: %s\n" % (STAMP, re.escape(message)))

        code, out, err, log = self.unattended("error", "1", message)
        self.assertEqual((1, "", message + "\n"), (code, out, err))
        self.assertRegex(log, "^%sError: %s\n%sExiting with code 1\n$"
                         % (STAMP, re.escape(message), STAMP))

    def test_cancel_question(self):
        cases = [
            # keys, result
            (["Enter"], "0"),
            (["BTab", "Enter"], "1"),
            (["Escape"], "1"),
            (["F12"], "1"),
        ]
        for keys, expected in cases:
            with self.subTest(keys=keys):
                session = self.open("cancel", wait="Are you sure")
                self.assertIn("┤ Warning ├", session.first)
                self.assertIn("│       Are you sure you want to cancel?", session.first)
                session.assert_focus("No", ["Yes"])
                self.assertEqual(expected, session.result(*keys))

    def test_base_dialog(self):
        cases = [
            # buttons, defbutton, keys, focused, result
            (["Only", "@null"], "0", ["Enter"], "Only", "0"),
            (["Only", "@null"], "0", ["Escape"], "Only", "0"),
            (["Only", "@null"], "0", ["F12"], "Only", "0"),
            (["First", "Second"], "1", ["Enter"], "Second", "1"),
            (["First", "Second"], "0", ["Enter"], "First", "0"),
            (["First", "Second"], "1", ["Escape"], "Second", "0"),
            (["First", "Second"], "0", ["Tab", "Enter"], "First", "1"),
        ]
        for buttons, default, keys, focused, expected in cases:
            with self.subTest(buttons=buttons, defbutton=default, keys=keys):
                session = self.open("basedialog", "Caption", "The first text.", "The second text.",
                                    buttons[0], buttons[1], default, "The component.",
                                    wait=buttons[0])
                lines = [line for line in window_text(session.first) if line]
                self.assertEqual(["The first text.", "The component.", "The second text."],
                                 lines[:3])
                session.assert_focus(focused)
                self.assertEqual(expected, session.result(*keys))

    def test_message_heights_and_scrolling(self):
        lines9 = "\\n".join(str(i) for i in range(1, 10))
        cases = [
            # screen arguments, title, box height
            (["message", "One short line.", "Ok"], "Message", 1),
            (["message2", "One short line.", "Ok", "Notice"], "Notice", 1),
            (["message2", "One short line.", "Ok", "@null"], "Message", 1),
            (["message", lines9, "Ok"], "Message", 6),
            (["message2", lines9, "Ok", "Notice"], "Notice", 6),
            (["strmessage", "One short line.", "Ok"], "Message", 2),
            (["strmessage", lines9, "Ok"], "Message", 7),
        ]
        for args, title, height in cases:
            with self.subTest(args=args):
                session = self.open(*args, wait="Ok")
                self.assertEqual(height, self.box_height(session.first, title), session.first)
                if args[1] == lines9:
                    # The text box scrolls: to it with Tab, then down to the end.
                    session.send("Tab", "Down", "Down", "Down", "Down", "Down")
                    screen = session.term.wait_for("│ 9")
                    self.assertNotIn("│ 1 ", screen)
                    session.send("Tab")
                self.assertEqual("done", session.result("Enter"))

    def test_strmessage_is_narrower_for_a_short_text(self):
        widths = {}
        for screen in ("message", "strmessage"):
            session = self.open(screen, "Short text.", "Ok", wait="Ok")
            top = [line for line in session.first.splitlines() if "┤ Message ├" in line][0]
            widths[screen] = top.index("┐") - top.index("┌")
            session.send("Enter")
            session.finish()
        self.assertLess(widths["strmessage"], widths["message"])


class WithoutTextUI(ScreenTestCase):
    """Unattended: each screen's fixed answer and exactly what it prints, with
    standard input empty and nothing waiting for it."""

    def test_fixed_answers_and_output(self):
        missing = os.path.join(self.tmp, "missing-LICENSE")
        cases = [
            # screen arguments, standard output
            (["choice", "T", "Go on?\\nSure.", "1", "0"], "result=1\n"),
            (["choice", "T", "Go on?\\nSure.", "1", "1"], "Go on?\nSure.\nresult=1\n"),
            (["choice", "T", "Go on?", "0", "1"], "Go on?\nresult=1\n"),
            (["choicelist", "T", "Install:", "- a\\n- b", "Now?", "1"], "result=1\n"),
            (["retry", "T", "Again?", "1"], "result=1\n"),
            (["nextskipcancel", "T", "Skip?", "1"], "result=1\n"),
            (["action", "T", "Which?", "1", "5=A", "6=B"], "result=1\n"),
            (["components", "T", "Which?", "1", "5=A", "6=B"], "result=1\n"),
            (["insttype", "T"], "result=1\n"),
            (["agreement", "T", "0", missing, "0"], "result=1\n"),
            (["finished", "Title", "All done.\\nBye.", "1", "1"], "All done.\nBye.\nresult=0\n"),
            (["finishedcb", "Title", "Removed.", "Box", "7", "1", "1"],
             "Removed.\nresult=0\ncheckbox=7\n"),
            (["finishedcb", "Title", "Removed.", "Box", "0", "0", "0"],
             "Removed.\nresult=0\ncheckbox=0\n"),
            (["message", "A message.", "Ok"], "A message.\nresult=done\n"),
            (["message2", "A message.", "Ok", "Title"], "A message.\nresult=done\n"),
            (["strmessage", "A message.", "Ok"], "A message.\nresult=done\n"),
        ]
        for args, stdout in cases:
            with self.subTest(args=args):
                code, out, err, log = self.unattended(*args)
                self.assertEqual((0, stdout, "", ""), (code, out, err, log))

    def test_error(self):
        for code in (1, 0, 10):
            with self.subTest(code=code):
                status, out, err, log = self.unattended("error", str(code), "Disk full: 100%")
                self.assertEqual((code, "", "Disk full: 100%\n"), (status, out, err))
                self.assertRegex(log, "^%sError: Disk full: 100%%\n%sExiting with code %d\n$"
                                 % (STAMP, STAMP, code))


if __name__ == "__main__":
    unittest.main()
