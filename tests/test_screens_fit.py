"""Screens whose text is taller than the terminal, through tools/screen_driver
and one whole installer run: the window stays on the screen with its title
and buttons, the text scrolls in the rows that are left, and the keys answer
the screen as they do for a short text."""

import re
import unittest

import test_toolkit_screens as toolkit
from harness import STAMP, Medium, TerminalTestCase, flatten

INTRO = "You need to install the following components before you can proceed:"
OUTRO = "Do you want to install them now?"
PACKAGES = ["package%03d" % i for i in range(1, 121)]
# The question of 120 missing packages as the installer builds it.
QUESTION = INTRO + "\\n" + "".join("- %s\\n" % p for p in PACKAGES) + OUTRO

# Terminal sizes and the rows a window may take on them: newt centres a
# window and, on an odd number of rows, keeps a row free above and below it.
SIZES = [
    # cols, rows, first and last row of the window
    (80, 25, 1, 23),
    (80, 24, 0, 23),
    (60, 15, 1, 13),
    (80, 12, 0, 11),
]


def lines(n, word="line"):
    return "\\n".join("%s %d" % (word, i) for i in range(1, n + 1))


def window_rows(screen, title):
    """The rows of the window titled `title`: its top row (the title) and its
    bottom frame row, also when the sides are cut off a narrow terminal;
    fails when either is not on the screen."""
    rows = screen.splitlines()
    tops = [i for i, row in enumerate(rows) if "┤ %s ├" % title in row]
    assert tops, "no title %r on the screen:\n%s" % (title, screen)
    for i in range(tops[0] + 1, len(rows)):
        frame = rows[i].strip()
        if len(frame) >= 20 and set(frame) <= set("└─┘"):
            return tops[0], i
    raise AssertionError("the bottom of %r is not on the screen:\n%s" % (title, screen))


def text_rows(screen, pattern):
    """The rows of the screen showing a line of the text, in order."""
    return [m.group() for m in (re.search(pattern, row) for row in screen.splitlines()) if m]


class TallTextTestCase(toolkit.ScreenTestCase):
    def assert_fits(self, screen, title, size, buttons):
        """The window titled `title` takes exactly the rows the terminal of
        `size` gives a window, and shows every one of `buttons`."""
        self.assertEqual(size[2:], window_rows(screen, title), screen)
        for label in buttons:
            self.assertIn(label, screen)

    def assert_no_button_focused(self, session, buttons):
        session.settle()
        attr = session.term.screen_with_attributes()
        for label in buttons:
            self.assertEqual(toolkit.BUTTON, toolkit.style_of(attr, label),
                             "%r drawn focused" % label)


class Questions(TallTextTestCase):
    def test_package_list_question_keeps_title_and_buttons(self):
        for size in SIZES:
            cols, rows, top, bottom = size
            with self.subTest(size="%dx%d" % (cols, rows)):
                session = self.open("choice", "Component Installation", QUESTION, "1", "0",
                                    cols=cols, rows=rows, wait="Cancel")
                screen = session.first
                self.assert_fits(screen, "Component Installation", size, ["Next >", "Cancel"])
                # The text fills the rows the frame, the blank rows and the
                # button row (8 in all) leave, from its first line on.
                shown = text_rows(screen, r"You need to install|can proceed:|package\d+")
                self.assertEqual(bottom - top + 1 - 8, len(shown), screen)
                self.assertEqual("You need to install", shown[0])
                session.assert_focus("Next >", ["Cancel"])
                self.assertEqual("1", session.result("Enter"))

    def test_text_scrolls_and_the_buttons_answer(self):
        session = self.open("choice", "Component Installation", QUESTION, "1", "0", wait="Cancel")
        # Shift+Tab from "Next >" to the text, page down to its end.
        session.send("BTab")
        session.send(*["NPage"] * 10)
        screen = session.term.wait_for(OUTRO)
        self.assertIn("package120", screen)
        self.assertNotIn("package001", screen)
        self.assertEqual((1, 23), window_rows(screen, "Component Installation"))
        session.send("Up")
        screen = session.term.wait_gone(OUTRO)
        self.assertIn("package120", screen)
        # Enter in the text does not answer; Tab goes on to "Next >".
        session.send("Enter", "Tab")
        session.assert_focus("Next >", ["Cancel"])
        self.assertEqual("1", session.result("Enter"))

    def test_other_answers_of_a_tall_question(self):
        cases = [
            # what, screen arguments, keys, result
            ("Cancel at once when def_btn is 0", ["choice", "T", QUESTION, "0", "0"], ["Enter"],
             "0"),
            ("Escape goes on", ["choice", "T", QUESTION, "1", "0"], ["Escape"], "1"),
            ("Retry", ["retry", "T", QUESTION, "1"], ["Enter"], "1"),
            ("Retry's Cancel at once", ["retry", "T", QUESTION, "0"], ["Tab", "Enter"], "0"),
            ("Next", ["nextskipcancel", "T", QUESTION, "0"], ["Enter"], "2"),
            ("Skip", ["nextskipcancel", "T", QUESTION, "0"], ["Tab", "Enter"], "1"),
        ]
        for what, args, keys, expected in cases:
            with self.subTest(what):
                session = self.open(*args, rows=12, wait="Cancel")
                self.assertEqual((0, 11), window_rows(session.first, "T"))
                self.assertEqual(expected, session.result(*keys))

    def test_cancel_confirmation_over_a_tall_question(self):
        # The tall text scrolls whole (scrChoise) or only its list scrolls
        # (scrChoiseList): " No " at the confirmation gives the question
        # back as it was, " Yes " cancels.
        for args in (["choice", "Question", QUESTION, "1", "0"],
                     ["choicelist", "Question", INTRO, PackageQuestion.LIST, OUTRO, "1"]):
            with self.subTest(screen=args[0]):
                session = self.open(*args, wait="Cancel")
                question = session.first
                session.send("Tab", "Enter")
                session.term.wait_for("Are you sure you want to cancel?")
                session.send("Enter")  # " No ": the question again, as it was
                session.term.wait_gone("Warning")
                self.assertEqual(question.splitlines(), session.settle().splitlines())
                session.send("Enter")
                session.term.wait_for("Warning")
                self.assertEqual("0", session.result("BTab", "Enter"))

    def test_largest_text_that_fits_is_shown_whole(self):
        # The frame, the blank rows and the button row take 8 rows: 15 text
        # rows fit 25 terminal rows and 16 fit 24; one more row scrolls in
        # the same rows.
        for rows, fits in ((25, 15), (24, 16)):
            for count in (fits, fits + 1):
                with self.subTest(rows=rows, lines=count):
                    session = self.open("choice", "T", lines(count), "1", "0", rows=rows,
                                        wait="Cancel")
                    shown = text_rows(session.first, r"line \d+")
                    self.assertEqual(["line %d" % i for i in range(1, fits + 1)], shown)
                    top, bottom = window_rows(session.first, "T")
                    self.assertEqual(fits + 8, bottom - top + 1)
                    # Tab twice from "Next >": back to it over "Cancel" when
                    # the text is a plain one, into the text when it scrolls.
                    session.send("Tab", "Tab")
                    if count == fits:
                        session.assert_focus("Next >", ["Cancel"])
                    else:
                        self.assert_no_button_focused(session, ["Next >", "Cancel"])
                    self.assertEqual("1", session.result("F12"))


class PackageQuestion(TallTextTestCase):
    """scrChoiseList: only the list scrolls; the intro, the question, the
    number of lines and the buttons stay on the screen."""

    LIST = "\\n".join("- %s" % p for p in PACKAGES)
    # Rows of the list on each of SIZES: what the frame (4), the intro (2),
    # the count (1), the question (1) and the button row (4) leave; on 12
    # rows the blank row above the buttons gives the list its row.
    LIST_ROWS = {(80, 25): 11, (80, 24): 12, (60, 15): 1, (80, 12): 1}

    def test_long_list_scrolls_alone(self):
        for size in SIZES:
            cols, rows, top, bottom = size
            with self.subTest(size="%dx%d" % (cols, rows)):
                session = self.open("choicelist", "Component Installation", INTRO, self.LIST,
                                    OUTRO, "1", cols=cols, rows=rows, wait="Cancel")
                screen = session.first
                self.assert_fits(screen, "Component Installation", size, ["Next >", "Cancel"])
                self.assertIn(INTRO, flatten(screen))
                self.assertIn(OUTRO, screen)
                self.assertIn("Components: 120", screen)
                shown = self.LIST_ROWS[cols, rows]
                self.assertEqual(["package%03d" % i for i in range(1, shown + 1)],
                                 text_rows(screen, r"package\d+"))
                session.assert_focus("Next >", ["Cancel"])
                # Shift+Tab from "Next >" to the list, page down to its end.
                session.send("BTab")
                session.send("-N", "130", "NPage")
                screen = session.term.wait_for("package120")
                self.assertEqual(size[2:], window_rows(screen, "Component Installation"))
                self.assertNotIn("package001", screen)
                for text in (OUTRO, "Components: 120", "Next >", "Cancel"):
                    self.assertIn(text, screen)
                self.assertIn(INTRO, flatten(screen))
                # Enter in the list does not answer; Tab goes on to "Next >".
                session.send("Enter", "Tab")
                session.assert_focus("Next >", ["Cancel"])
                self.assertEqual("1", session.result("Enter"))

    def test_list_that_fits_looks_as_the_whole_text(self):
        # 12 packages are the most that fit 80x25 with the intro and the
        # question: the screen is the scrChoise screen of the joined text.
        for count in (2, 12):
            with self.subTest(packages=count):
                listed = "\\n".join("- %s" % p for p in PACKAGES[:count])
                screens = []
                for args in (["choicelist", "T", INTRO, listed, OUTRO, "1"],
                             ["choice", "T", "\\n".join((INTRO, listed, OUTRO)), "1", "0"]):
                    session = self.open(*args, wait="Cancel")
                    screens.append(session.first.splitlines())
                    session.assert_focus("Next >", ["Cancel"])
                    self.assertEqual("1", session.result("F12"))
                self.assertEqual(screens[1], screens[0])
                self.assertNotIn("Components:", "\n".join(screens[0]))
                self.assertIn("package%03d" % count, "\n".join(screens[0]))

    def test_answers(self):
        cases = [
            # what, def_btn, keys, result
            ("Cancel at once when def_btn is 0", "0", ["Enter"], "0"),
            ("Escape goes on", "1", ["Escape"], "1"),
            ("Next > after the list", "0", ["Tab", "Tab", "Enter"], "1"),
        ]
        for what, default, keys, expected in cases:
            with self.subTest(what):
                session = self.open("choicelist", "T", INTRO, self.LIST, OUTRO, default,
                                    rows=12, wait="Cancel")
                self.assertEqual(expected, session.result(*keys))


class Messages(TallTextTestCase):
    def test_long_error_keeps_title_and_button(self):
        message = " ".join("word%03d" % i for i in range(600)) + " END"
        for size in (SIZES[0], SIZES[3]):
            cols, rows, top, bottom = size
            with self.subTest(size="%dx%d" % (cols, rows)):
                session = self.open("error", "1", message, cols=cols, rows=rows, wait="Exit",
                                    hold=False)
                self.assert_fits(session.first, "Error", size, [" Exit "])
                self.assertIn("word000", session.first)
                self.assertNotIn("END", session.first)
                session.assert_focus(" Exit ")
                session.send("Enter")
                self.assertEqual(1, session.term.wait_exit())
                self.assertRegex(session.log_text(),
                                 "^%sError: %s\n" % (STAMP, re.escape(message)))

    def test_error_text_scrolls_to_its_end(self):
        message = lines(60, "row")
        session = self.open("error", "1", message, rows=12, wait="Exit", hold=False)
        self.assertEqual(["row 1", "row 2", "row 3"], text_rows(session.first, r"row \d+"))
        session.send("Tab")  # from " Exit " to the text
        session.send(*["NPage"] * 20)
        screen = session.term.wait_for("row 60")
        self.assertEqual(["row 58", "row 59", "row 60"], text_rows(screen, r"row \d+"))
        self.assertEqual((0, 11), window_rows(screen, "Error"))
        session.send("Tab", "Enter")
        self.assertEqual(1, session.term.wait_exit())

    def test_message_boxes_keep_at_most_six_rows_and_fit_small_screens(self):
        # A message box scrolls past 6 rows (7 for show_strmessage, whose box
        # has a blank row under the text) or past what the screen leaves
        # beside the 10 rows of frame, blank rows and button.
        cases = [
            # screen arguments, title, rows, rows of text shown
            (["message", lines(40), "Ok"], "Message", 25, 6),
            (["message", lines(40), "Ok"], "Message", 15, 3),
            (["message", lines(40), "Ok"], "Message", 12, 2),
            (["message2", lines(40), "Ok", "Notice"], "Notice", 12, 2),
            (["strmessage", lines(40), "Ok"], "Message", 25, 7),
            (["strmessage", lines(40), "Ok"], "Message", 12, 2),
            (["message", lines(2), "Ok"], "Message", 12, 2),
        ]
        for args, title, rows, shown in cases:
            with self.subTest(args=args[0], rows=rows):
                session = self.open(*args, rows=rows, wait="Ok")
                self.assertEqual(["line %d" % i for i in range(1, shown + 1)],
                                 text_rows(session.first, r"line \d+"))
                window_rows(session.first, title)  # title and bottom on the screen
                self.assertIn("Ok", session.first)
                if args[1] == lines(40):
                    session.send("Tab", *["NPage"] * 20)
                    session.term.wait_for("line 40")
                    session.send("Tab")
                self.assertEqual("done", session.result("Enter"))

    def test_base_dialog_texts_share_the_rows(self):
        # The two texts and the component between them on 80x25: frame and
        # blank rows 4, the component and its blank row 2, the blank row of
        # the second text 1, the button row 5 leave 11 rows for the texts.
        cases = [
            # label, label1, rows of each shown
            (lines(30, "first"), lines(30, "second"), 5, 6),
            (lines(30, "first"), lines(2, "second"), 9, 2),
            (lines(2, "first"), lines(30, "second"), 2, 9),
        ]
        for label, label1, first, second in cases:
            with self.subTest(first=first, second=second):
                session = self.open("basedialog", "Caption", label, label1, "First", "Second",
                                    "1", "The component.", wait="Second")
                screen = session.first
                self.assertEqual((1, 23), window_rows(screen, "Caption"))
                self.assertEqual(["first %d" % i for i in range(1, first + 1)],
                                 text_rows(screen, r"first \d+"))
                self.assertEqual(["second %d" % i for i in range(1, second + 1)],
                                 text_rows(screen, r"second \d+"))
                self.assertIn("The component.", screen)
                session.assert_focus("Second", ["First"])
                self.assertEqual("1", session.result("Enter"))


class Lists(TallTextTestCase):
    ENTRIES = ["%d=Entry %d" % (i, i) for i in range(1, 31)]

    def test_action_list_with_a_tall_text_and_many_entries(self):
        for size in (SIZES[0], SIZES[3]):
            cols, rows, top, bottom = size
            with self.subTest(size="%dx%d" % (cols, rows)):
                session = self.open("action", "Select action", QUESTION, "0", *self.ENTRIES,
                                    cols=cols, rows=rows, wait="Cancel")
                self.assert_fits(session.first, "Select action", size, ["Next >", "Cancel"])
                self.assertIn("You need to install", session.first)
                # The list box keeps its 2 rows; the focus starts in it.
                self.assertEqual(["Entry 1", "Entry 2"],
                                 text_rows(session.first, r"Entry \d+"))
                session.send("Down", "Down")
                screen = session.term.wait_for("Entry 3")
                self.assertEqual(["Entry 2", "Entry 3"], text_rows(screen, r"Entry \d+"))
                self.assertEqual("3", session.result("Enter"))

    def test_action_list_text_scrolls(self):
        session = self.open("action", "Select action", QUESTION, "1", *self.ENTRIES[:2],
                            wait="Cancel")
        session.send("BTab")  # from the list back to the text
        session.send(*["NPage"] * 10)
        screen = session.term.wait_for(OUTRO)
        self.assertEqual((1, 23), window_rows(screen, "Select action"))
        self.assertEqual("2", session.result("Tab", "F12"))

    def test_many_radio_buttons_scroll_beside_a_bar(self):
        for size in (SIZES[0], SIZES[3]):
            cols, rows, top, bottom = size
            with self.subTest(size="%dx%d" % (cols, rows)):
                session = self.open("components", "Components", "Pick one:", "0",
                                    *self.ENTRIES, cols=cols, rows=rows, wait="Cancel")
                self.assert_fits(session.first, "Components", size, ["Next >", "Cancel"])
                # The label (1 row) and the list share what is left; the
                # list scrolls beside a bar.
                shown = text_rows(session.first, r"\(.\) Entry \d+")
                self.assertEqual(bottom - top + 1 - 9, len(shown))
                self.assertEqual("(*) Entry 1", shown[0])
                self.assertTrue(set("↑↓") <= set(session.first), session.first)
                session.assert_focus("Next >", ["Cancel"])
                # From "Next >" over "Cancel" to the first entry, down to the last.
                session.send("Tab", "Tab", *["Down"] * 29)
                session.send("Space")
                screen = session.term.wait_for("(*) Entry 30")
                self.assertNotIn("Entry 1 ", screen)
                self.assertEqual("30", session.result("F12"))


class FinishScreens(TallTextTestCase):
    def test_tall_final_text(self):
        cases = [
            # screen arguments, buttons, keys, results
            (["finished", "Finished", QUESTION, "1", "1"], ["Exit", "Reboot"], ["Enter"],
             {"result": "1"}),
            (["finished", "Finished", QUESTION, "0", "0"], ["Exit"], ["Enter"], {"result": "0"}),
            (["finishedcb", "Finished", QUESTION, "Remove all settings", "0", "1", "0"],
             ["Exit", "Reboot"], ["BTab", "Space", "Tab", "Enter"],
             {"result": "0", "checkbox": "1"}),
        ]
        for args, buttons, keys, results in cases:
            for size in (SIZES[0], SIZES[3]):
                cols, rows, top, bottom = size
                with self.subTest(args=args[0], buttons=buttons, size="%dx%d" % (cols, rows)):
                    session = self.open(*args, cols=cols, rows=rows, wait="Exit")
                    self.assert_fits(session.first, "Finished", size, buttons)
                    self.assertIn("You need to install", session.first)
                    if args[0] == "finishedcb":
                        self.assertIn("[ ] Remove all settings", session.first)
                    session.send(*keys)
                    self.assertEqual(results, session.finish())


class WholeInstaller(TerminalTestCase):
    """The real questions of the installer, with the package-manager script
    reporting 150 missing packages."""

    PRODUCT = "Corvane Management Console"
    LIST = "".join("m package%03d\n" % i for i in range(1, 151))

    def setUp(self):
        super().setUp()
        self.medium.fake_all()
        self.medium.behave(Medium.PM, out=self.LIST, call=1)

    def reach_packages_question(self):
        self.start_install()
        self.term.wait_for("Welcome to %s Installer!" % self.PRODUCT)
        self.term.send("Enter")
        self.term.wait_for(" Accept ")
        self.term.send("BTab", "Enter")
        screen = self.term.wait_for("Component Installation")
        self.assertEqual((1, 23), window_rows(screen, "Component Installation"))
        # The list scrolls between the intro and the question, which stay.
        self.assertIn(INTRO, flatten(screen))
        self.assertIn("- package001", screen)
        self.assertIn("Components: 150", screen)
        self.assertIn(OUTRO, screen)
        self.assertIn("Next >", screen)
        self.assertIn("Cancel", screen)
        return screen

    def test_packages_question_of_150_packages(self):
        # The installation leaves the 150 packages out as optional ones: the
        # installer recommends them in a message after the backend ran.
        self.medium.behave(Medium.PM, out=self.LIST.replace("m ", "o "), call=2)
        self.reach_packages_question()
        # The end of the list is reached by scrolling; "Next >" installs.
        self.term.send("BTab", *["NPage"] * 15)
        screen = self.term.wait_for("- package150")
        self.assertIn(OUTRO, screen)
        self.assertIn("Components: 150", screen)
        self.term.send("Tab", "Enter")
        screen = self.term.wait_for("recommend you to install", timeout=20)
        # A message keeps to 6 rows of text: 16 rows in all.
        top, bottom = window_rows(screen, "Components installation")
        self.assertEqual(16, bottom - top + 1, screen)
        self.assertIn("Ok", screen)
        self.term.send("Enter")
        self.term.wait_for("%s Installation Completed" % self.PRODUCT, timeout=20)
        self.term.send("Enter")
        self.assertEqual(0, self.term.wait_exit())
        calls = self.medium.calls(Medium.PM)
        self.assertEqual([["--check", "cmc"], ["--install", "cmc"]], [c.args[:2] for c in calls])

    def test_failed_installation_of_150_packages_ends_in_an_error(self):
        self.medium.behave(Medium.PM, out=self.LIST, code=1, call=2)
        self.reach_packages_question()
        self.term.send("Enter")
        screen = self.term.wait_for("An error occurred while installing", timeout=20)
        self.assertEqual((1, 23), window_rows(screen, "Error"))
        self.assertIn(" Exit ", screen)
        self.term.send("Enter")
        self.assertEqual(1, self.term.wait_exit())
        self.assertIn("- package150", flatten(self.sandbox.log()))


if __name__ == "__main__":
    unittest.main()
