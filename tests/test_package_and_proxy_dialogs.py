"""The package problem dialogs, the proxy login windows, the password entry
filter, compact button rows and the console prompt, through
tools/screen_driver: texts, layout, where the focus starts, the result of
every way out, scrolling, and what each one prints without the text UI."""

import os
import subprocess
import unittest

from harness import flatten
from test_toolkit_screens import DRIVER, ScreenTestCase, buttons_in, parse_results, window_text

NARROW = (70, 24)  # the widest of these windows (69 columns) still fits

EXPLANATION = ("Installing Kestrix Containers on your system will cause dependency conflicts "
               "listed below. This happens when installing Kestrix Containers on unsupported "
               "Linux distribution.")
MISSING = ("The packages listed below are required for Kestrix Containers installation but are "
           "omitted from your installation media. Please ensure that you have received your "
           "installation packages from Corvane and restart installation.")
HEADING = "Your proxy server requires authentication."
WRONG_CREDENTIALS = [
    "You entered an invalid name or password.",
    "Do you want to proceed without downloading a more recent version?",
    "",
    "To download a more recent version, click No and check the name and password you entered.",
]

LONG_CONFLICT = ("pkg-e-1.2 conflicts with every one of libfoo-3.1 libbar-2.0 libbaz-7.7 "
                 "libqux-0.9 and libquux-4.4 shipped by this distribution")
# A dependency report as a package manager writes it: indented lines, empty
# and blank-only lines, one line too long for a row, more lines than the box
# shows, the last one without a newline.
REPORT = ("  pkg-a-1.0 conflicts with pkg-b-2.0\n"
          "\tpkg-c requires libd >= 3\n"
          "\n"
          " \t \n"
          "    " + LONG_CONFLICT + "\n"
          + "".join("\t  line-%d\n" % i for i in range(6, 10))
          + "the-last-line")
REPORT_ROWS_START = ["pkg-a-1.0 conflicts with pkg-b-2.0", "pkg-c requires libd >= 3"]


def interior(screen):
    """The rows inside the outermost window frame, unstripped (columns
    count from the column right of the left frame)."""
    return [line[line.index("│") + 1:line.rindex("│")] for line in screen.splitlines()
            if line.count("│") >= 2]


def blocks(screen):
    """The window's rows in blocks separated by blank rows, each row with
    its trailing blanks removed."""
    found, block = [], []
    for row in interior(screen):
        if row.strip():
            block.append(row.rstrip())
        elif block:
            found.append(block)
            block = []
    if block:
        found.append(block)
    return found


def play(session, steps):
    """Types the strings of `steps` and sends its lists as tmux keys."""
    for step in steps:
        if isinstance(step, str):
            session.term.type(step)
        else:
            session.send(*step)


class DialogTestCase(ScreenTestCase):
    def write(self, name, content):
        path = os.path.join(self.tmp, name)
        with open(path, "w") as f:
            f.write(content)
        return path

    def assert_whole(self, screen, title, texts=(), buttons=()):
        """The window titled `title` is on the screen with all four corners,
        and shows `texts` (wrapped or not) and the `buttons`."""
        rows = screen.splitlines()
        tops = [row for row in rows if "┤ %s ├" % title in row]
        self.assertTrue(tops, "no window %r:\n%s" % (title, screen))
        left, right = tops[0].find("┌"), tops[0].find("┐")
        self.assertTrue(0 <= left < right, screen)
        bottoms = [row for row in rows if row[left:left + 1] == "└" and row[right:right + 1] == "┘"]
        self.assertTrue(bottoms, "the bottom of %r is cut off:\n%s" % (title, screen))
        for text in texts:
            self.assertIn(flatten(text), flatten(screen))
        for label in buttons:
            self.assertIn("│ %s │" % label, screen)

    def without_ui(self, *args, stdin=None):
        """Runs the screen with --no-newt and the results in a file: (exit
        status, standard output, standard error, results).  Without `stdin`,
        standard input is a pipe that stays open, so a screen that reads it
        hangs and fails on the time limit."""
        out = os.path.join(self.tmp, "results")
        argv = [DRIVER, "--no-newt", "--out", out] + list(args)
        if stdin is None:
            read_end, write_end = os.pipe()
            try:
                proc = subprocess.run(argv, stdin=read_end, capture_output=True, timeout=10)
            finally:
                os.close(read_end)
                os.close(write_end)
        else:
            proc = subprocess.run(argv, input=stdin.encode(), capture_output=True, timeout=10)
        with open(out) as f:
            results = parse_results(f.read())
        return proc.returncode, proc.stdout.decode(), proc.stderr.decode(), results


class DependencyConflict(DialogTestCase):
    BUTTONS = ["Skip  ", "Try again", "Abort"]

    def open_report(self, content, **size):
        path = self.write("report", content)
        return self.open("depdialog", path, "7", wait="Abort", **size)

    def test_layout(self):
        cases = [
            # report, size, rows of the report box (None: no box)
            (REPORT, (80, 25), 6),
            (REPORT, NARROW, 6),
            ("  pkg-a-1.0 conflicts with pkg-b-2.0\n\n\tpkg-c requires libd >= 3\n", (80, 25), 2),
            ("", (80, 25), None),
        ]
        for content, (cols, rows), box_rows in cases:
            with self.subTest(report=content[:20], cols=cols):
                session = self.open_report(content, cols=cols, rows=rows)
                screen = session.first
                self.assert_whole(screen, "Dependency conflict", [EXPLANATION], self.BUTTONS)
                parts = blocks(screen)
                explanation = [row.strip() for row in parts[0]]
                self.assertEqual(EXPLANATION, " ".join(explanation))
                self.assertGreater(len(explanation), 1)
                self.assertLessEqual(max(map(len, explanation)), 65, explanation)
                self.assertGreater(max(map(len, explanation)), 55, explanation)
                if box_rows is None:
                    self.assertEqual(2, len(parts), screen)  # the text and the buttons
                else:
                    report = parts[1]
                    self.assertEqual(box_rows, len(report), screen)
                    self.assertEqual(REPORT_ROWS_START, [row.strip() for row in report[:2]])
                    # Leading blanks and tabs are gone: the rows share one
                    # left edge, and each fits 65 columns.
                    self.assertEqual(1, len({len(row) - len(row.lstrip()) for row in report}),
                                     report)
                    self.assertLessEqual(max(len(row.strip()) for row in report), 65, report)
                row = [line for line in screen.splitlines() if "Try again" in line][0]
                self.assertEqual(self.BUTTONS, buttons_in(row))
                session.assert_focus("Abort", ["Skip  ", "Try again"])
                self.assertEqual("1", session.result("Enter"))

    def test_long_report_scrolls_by_keys(self):
        session = self.open_report(REPORT)
        first = blocks(session.first)[1]
        self.assertNotIn("the-last-line", session.first)
        # The long line wraps onto the rows after it, in full.
        wrapped = [row.strip() for row in first[2:]]
        self.assertEqual(LONG_CONFLICT, " ".join(wrapped)[:len(LONG_CONFLICT)], first)
        # Tab takes the focus from Abort into the report; PgDn, then after
        # PgUp back to the top, Down (more than enough times) show the end.
        for keys in (["Tab", "NPage"], ["Down"] * 6):
            with self.subTest(keys=keys):
                session.send(*keys)
                screen = session.term.wait_for("the-last-line")
                shown = [row.strip() for row in blocks(screen)[1]]
                self.assertEqual(6, len(shown), screen)
                self.assertEqual(["line-6", "line-7", "line-8", "line-9", "the-last-line"],
                                 shown[-5:])
                self.assertNotIn("pkg-a-1.0", screen)
                session.send("PPage")
                screen = session.term.wait_for("pkg-a-1.0")
                self.assertNotIn("the-last-line", screen)
        # From the report over Skip and Try again to Abort.
        self.assertEqual("1", session.result("Tab", "Tab", "Tab", "Enter"))

    def test_results(self):
        short = "pkg-a-1.0 conflicts with pkg-b-2.0\n"
        cases = [
            # what, report, keys, result, retry afterwards
            ("Abort has the focus", short, ["Enter"], "1", "7"),
            ("Try again", short, ["BTab", "Enter"], "0", "1"),
            ("Skip", short, ["BTab", "BTab", "Enter"], "0", "7"),
            ("Skip after Abort, the short report takes no focus", short, ["Tab", "Enter"], "0",
             "7"),
            ("Skip after Abort and the scrolling report", REPORT, ["Tab", "Tab", "Enter"], "0",
             "7"),
            ("Try again from the scrolling report", REPORT, ["Tab", "Tab", "Tab", "Enter"], "0",
             "1"),
            ("F12", short, ["F12"], "0", "7"),
            ("Escape", short, ["Escape"], "0", "7"),
            # First letters are no hot keys: Enter still presses Abort.
            ("s, t and a do nothing", short, ["s", "t", "a", "Enter"], "1", "7"),
        ]
        for what, content, keys, result, retry in cases:
            with self.subTest(what):
                session = self.open_report(content)
                session.send(*keys)
                results = session.finish()
                self.assertEqual((result, retry), (results["result"], results["retry"]))


class MissingPackages(DialogTestCase):
    PACKAGES = ["alpha-lib", "beta-tools", "gamma", "delta-2.1", "epsilon", "zeta", "eta-last"]

    def test_layout_and_exit(self):
        cases = [
            # entries, size, rows shown, scroll bar
            (self.PACKAGES[:3], (80, 25), 3, False),
            (self.PACKAGES, (80, 25), 6, True),
            (self.PACKAGES, NARROW, 6, True),
            ([], (80, 25), 0, False),
        ]
        for entries, (cols, rows), shown, bar in cases:
            with self.subTest(entries=len(entries), cols=cols):
                session = self.open("missed", *entries, wait="Exit", cols=cols, rows=rows)
                screen = session.first
                self.assert_whole(screen, "Error", [MISSING], ["Exit"])
                parts = blocks(screen)
                self.assertEqual(MISSING, " ".join(row.strip() for row in parts[0]))
                if shown:
                    rows_shown = parts[1]
                    names = [row.rstrip("↑↓▮▒█ ").strip() for row in rows_shown]
                    self.assertEqual(entries[:shown], names, screen)
                    marks = set("".join(rows_shown)) & set("↑↓▮▒█")
                    self.assertEqual(bar, bool(marks), screen)
                else:
                    self.assertEqual(2, len(parts), screen)  # the text and the button
                session.assert_focus("Exit")
                if bar:
                    # The list scrolls to the entry that did not fit.
                    session.send("Tab", *["Down"] * 6)
                    screen = session.term.wait_for(entries[-1])
                    self.assertNotIn(entries[0], screen)
                    session.send("Tab")
                self.assertEqual("done", session.result("Enter"))


class ProxyLogin(DialogTestCase):
    def test_layout(self):
        for cols, rows in ((80, 25), NARROW):
            with self.subTest(cols=cols):
                session = self.open("proxy", "Proxy login", wait="Cancel", cols=cols, rows=rows)
                screen = session.first
                self.assert_whole(screen, "Proxy login", [HEADING], ["OK", "Cancel"])
                inside = interior(screen)
                self.assertIn(HEADING, [row.strip() for row in inside])
                name = [row for row in inside if "User Name:" in row][0]
                password = [row for row in inside if "Password:" in row][0]
                left = name.index("User Name:")
                self.assertEqual(left, password.index("Password:"))
                for row in (name, password):
                    self.assertEqual("_" * 20 + " ", row[left + 12:left + 33], row)
                # OK and Cancel set against the right edge of a 50-column
                # row: 30 columns of pad, the first frame 2 columns further.
                buttons = [row for row in screen.splitlines() if "│ OK │" in row][0]
                self.assertEqual(["OK", "Cancel"], buttons_in(buttons))
                self.assertEqual(32, buttons.index("│ OK") - buttons.index("│"))
                # The focus starts on the name; the password shows in clear.
                play(session, ["alice", ["Tab"], "pw-secret"])
                screen = session.term.wait_for("pw-secret")
                self.assertIn("User Name:  alice", screen)
                self.assertIn("Password:   pw-secret", screen)
                session.send("Enter")
                results = session.finish()
                self.assertEqual(("0", "alice", "pw-secret"),
                                 (results["result"], results["userName"], results["userPassword"]))

    def test_results(self):
        long_name = "domain\\a-rather-long-user-name"  # 30 characters
        long_password = "p%s %d-" * 6 + "end"
        cases = [
            # what, steps, result, user name, password
            ("Enter in the name at once", ["alice", ["Enter"]], "0", "alice", ""),
            ("nothing typed", [["Enter"]], "0", "", ""),
            ("Enter in the password", ["alice", ["Tab"], "pw", ["Enter"]], "0", "alice", "pw"),
            ("OK", ["alice", ["Tab"], "pw", ["Tab", "Enter"]], "0", "alice", "pw"),
            ("Cancel", [["Tab", "Tab", "Tab", "Enter"]], "-1", "untouched", "untouched"),
            ("Cancel after typing", ["alice", ["Tab"], "pw", ["Tab", "Tab", "Enter"]], "-1",
             "untouched", "untouched"),
            ("Escape", ["alice", ["Escape"]], "0", "alice", ""),
            ("F12", ["alice", ["Tab"], "pw", ["F12"]], "0", "alice", "pw"),
            ("values longer than the entries", [long_name, ["Tab"], long_password, ["Enter"]],
             "0", long_name, long_password),
        ]
        for what, steps, result, name, password in cases:
            with self.subTest(what):
                session = self.open("proxy", "Proxy login", wait="Cancel")
                play(session, steps)
                results = session.finish()
                self.assertEqual((result, name, password),
                                 (results["result"], results["userName"], results["userPassword"]))

    def test_long_values_scroll_within_their_entries(self):
        session = self.open("proxy", "Proxy login", wait="Cancel")
        play(session, ["n" * 25 + "NAME-END"])
        screen = session.term.wait_for("NAME-END")
        row = [line for line in screen.splitlines() if "User Name:" in line][0]
        shown = row[row.index("User Name:") + 12:].split("│")[0].rstrip()
        self.assertLessEqual(len(shown), 20, row)
        self.assertTrue(shown.rstrip("_").endswith("NAME-END"), row)
        self.assertIn("Password:   " + "_" * 20, screen)  # the next entry is untouched
        results = session.result("Enter")
        self.assertEqual("0", results)


class WrongCredentials(DialogTestCase):
    def test_layout(self):
        for cols, rows in ((80, 25), NARROW):
            with self.subTest(cols=cols):
                session = self.open("wrongproxy", wait="  No  ", cols=cols, rows=rows)
                screen = session.first
                self.assert_whole(screen, "Warning", WRONG_CREDENTIALS, [" Yes ", " No "])
                lines = window_text(screen)
                # The line breaks of the text stay; its last paragraph wraps.
                self.assertEqual(WRONG_CREDENTIALS[:3], lines[1:4])
                end = lines.index("", 4)
                self.assertEqual(WRONG_CREDENTIALS[3], " ".join(lines[4:end]))
                row = [line for line in screen.splitlines() if "  Yes  " in line][0]
                self.assertEqual([" Yes ", " No "], buttons_in(row))
                session.assert_focus("  No  ", ["  Yes  "])
                self.assertEqual("0", session.result("Enter"))

    def test_results(self):
        cases = [
            # keys, result
            (["Enter"], "0"),
            (["BTab", "Enter"], "1"),
            (["Tab", "Enter"], "1"),
            (["Escape"], "1"),
            (["F12"], "1"),
        ]
        for keys, expected in cases:
            with self.subTest(keys=keys):
                session = self.open("wrongproxy", wait="  No  ")
                self.assertEqual(expected, session.result(*keys))


class PasswordFilter(DialogTestCase):
    def test_masked_and_stored(self):
        typed36 = "abcdefghijklmnopqrstuvwxyz0123456789"
        cases = [
            # typed, masked prefix on the screen, result
            ("s3cr3t! ~x", "*" * 10, "s3cr3t! ~x"),
            # Only the first 31 characters are kept.
            (typed36, "*" * 31, typed36[:31]),
        ]
        for typed, masked, stored in cases:
            with self.subTest(typed=typed):
                session = self.open("passwdentry", wait="Password")
                session.term.type(typed)
                screen = session.term.wait_for("*" * len(masked))
                self.assertNotIn(typed[:8], screen)
                row = [line for line in screen.splitlines() if "*" in line][0]
                self.assertIn("│ " + masked, row)
                self.assertEqual(stored, session.result("Enter"))

    def test_stored_password_follows_the_entry(self):
        # The buffer follows the entry's editing, and keys past the 31st are
        # refused rather than shown in clear.
        wrong = []
        for steps, stored in ((["abcd", ["BSpace"]], "abc"), (["abc", ["Left"], "X"], "abXc"),
                              (["abcdef", ["Home"], ["DC"]], "bcdef"),
                              (["abcdef", ["Left", "Left"], ["C-u"]], "ef")):
            session = self.open("passwdentry", wait="Password")
            play(session, steps)
            got = session.result("Enter")
            if got != stored:
                wrong.append("%r stored %r" % (steps, got))
        session = self.open("passwdentry", wait="Password")
        session.term.type("abcdefghijklmnopqrstuvwxyz0123456789")
        session.term.wait_for("*" * 31)
        if "56789" in session.settle():
            wrong.append("keys past the 31st shown in clear")
        if session.result("Enter") != "abcdefghijklmnopqrstuvwxyz01234":
            wrong.append("not the first 31 keys kept")
        self.assertEqual([], wrong)


class CompactButtons(DialogTestCase):
    def test_row_and_results(self):
        four = ["One", "Two", "Three", "Four"]
        cases = [
            # labels, keys, result
            (four, ["Enter"], "0"),
            (four, ["Tab", "Enter"], "1"),
            (four, ["Tab", "Tab", "Enter"], "2"),
            (four, ["BTab", "Enter"], "3"),
            (["Only"], ["Enter"], "0"),
        ]
        for labels, keys, expected in cases:
            with self.subTest(labels=labels, keys=keys):
                session = self.open("compactbar", *labels, wait="<%s>" % labels[-1])
                row = [r for r in interior(session.first) if "<" in r][0].rstrip()
                # Each button one column right of the one before it; newt
                # draws a compact button one column into its cell.
                self.assertEqual(" " + "".join("  <%s>" % label for label in labels), row)
                self.assertEqual(expected, session.result(*keys))


class WithoutTextUI(DialogTestCase):
    """Unattended: standard output, standard error and the results, with
    nothing waiting for input."""

    def test_dialogs(self):
        f1 = self.write("f1", "  a\n\tb\n")
        f2 = self.write("f2", "  a\n\n \t \nb")
        empty = self.write("empty", "")
        cases = [
            # screen arguments, standard output, standard error, results
            (["depdialog", f1, "3"], "a \nb \n", "", {"result": "0", "retry": "3"}),
            # Empty lines leave their blanks on the line before; the last
            # line has no newline, so no blank either.
            (["depdialog", f2, "3"], "a     \nb\n", "", {"result": "0", "retry": "3"}),
            (["depdialog", empty, "0"], "", "", {"result": "0", "retry": "0"}),
            (["missed", "a", "b"], "", "missedPackages[0]:a\nmissedPackages[1]:b\n",
             {"result": "done"}),
            (["missed"], "", "", {"result": "done"}),
            (["proxy", "Proxy login"], "", HEADING + "\n",
             {"result": "-1", "userName": "untouched", "userPassword": "untouched"}),
            (["wrongproxy"], "", "", {"result": "1"}),
        ]
        for args, stdout, stderr, results in cases:
            with self.subTest(args=args):
                self.assertEqual((0, stdout, stderr, results), self.without_ui(*args))

    def test_read_stdin(self):
        cases = [
            # message, standard input, standard output, result
            ("Name? ", "abc\n", "Name? ", "abc"),
            ("Name? ", "\n", "Name? ", ""),
            ("Name? ", "", "Name? ", ""),
            ("Name? ", "last", "Name? ", "last"),
            ("Name? ", "first\nsecond\n", "Name? ", "first"),
            ("100%s %d done?\\n", "x y\n", "100%s %d done?\n", "x y"),
        ]
        for message, stdin, stdout, result in cases:
            with self.subTest(message=message, stdin=stdin):
                self.assertEqual((0, stdout, "", {"result": result}),
                                 self.without_ui("readstdin", message, stdin=stdin))


if __name__ == "__main__":
    unittest.main()
