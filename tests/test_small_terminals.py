"""Terminals smaller than the screens need: the wizard refuses to start on
one, runs whole on the smallest it accepts, and a screen whose terminal is
made too small while it waits asks for room and takes no answer until it
has it again."""

import os
import re
import unittest

import test_toolkit_screens as toolkit
from harness import DEFAULT_LOG, TerminalTestCase, flatten

CONSOLE = [4, 4, 1, 7]
WELCOME = "Welcome to Corvane Management Console Installer!"
TOO_SMALL = "The terminal is too small for the installer's screens"


def assert_whole_window(test, screen, title):
    """The window titled `title` shows its title row and, below it, its
    bottom frame with both corners (the help line may show at its left)."""
    rows = screen.splitlines()
    tops = [i for i, row in enumerate(rows) if "┤ %s ├" % title in row]
    test.assertTrue(tops, screen)
    bottoms = [row for row in rows[tops[0] + 1:] if re.search("└─{20,}┘", row)]
    test.assertTrue(bottoms, screen)


class TooSmallToStart(TerminalTestCase):
    def setUp(self):
        super().setUp()
        self.medium.fake_all()

    def test_the_wizard_ends_before_changing_anything(self):
        # The smallest accepted terminal is 70x14: one column or row less is
        # refused as firmly as a tiny one.
        for cols, rows in ((40, 10), (20, 5), (69, 14), (70, 13)):
            with self.subTest(size="%dx%d" % (cols, rows)):
                self.term.cols, self.term.rows = cols, rows
                self.start_install()
                self.assertEqual(1, self.term.wait_exit())
                self.assertEqual([], self.medium.calls())
                self.assertEqual(CONSOLE, self.sandbox.printk())
                log = flatten(self.sandbox.log())
                self.assertIn("the terminal has %d columns and %d rows, and the screens need at "
                              "least 70 columns and 14 rows" % (cols, rows), log)
                self.assertIn("-i installs or upgrades, -r removes", log)
                self.assertTrue(log.endswith("Exiting with code 1"), log)
                self.term.close()
                os.unlink(self.sandbox.host_path(DEFAULT_LOG))

    def test_unattended_runs_take_any_terminal(self):
        self.term.cols, self.term.rows = 20, 5
        self.start_install("-i")
        self.assertEqual(0, self.term.wait_exit())
        self.assertEqual(1, len(self.medium.calls("installer-cli")))


class SmallestTerminal(TerminalTestCase):
    cols, rows = 70, 14

    def test_every_screen_of_an_installation_shows_whole(self):
        self.medium.fake_all()
        self.medium.behave(self.medium.PM, out="m gcc\no make\n", call=1)
        self.start_install()
        # Each screen: its title and bottom frame on the screen, its go-on
        # button, and the keys that answer it.
        steps = [
            ("Corvane Management Console Installer", WELCOME, "Next >", ["Enter"]),
            ("License Agreement", " Accept ", " Decline ", ["BTab", "Enter"]),
            ("Component Installation", "- make", "Cancel", ["Enter"]),
            # The fake script's install call prints the list again: the
            # packages left uninstalled, shown after the backend ran.
            ("Components installation", "- make", " Ok ", ["Enter"]),
        ]
        for title, text, button, keys in steps:
            with self.subTest(title=title):
                screen = self.term.wait_for(button)
                self.term.wait_for(text)
                assert_whole_window(self, screen, title)
                self.term.send(*keys)
        screen = self.term.wait_for(" Exit ", timeout=20)
        self.assertNotIn(TOO_SMALL, screen)
        self.term.send("Enter")
        self.assertEqual(0, self.term.wait_exit())
        self.assertEqual(1, len(self.medium.calls("installer-cli")))


class ResizedWhileAScreenWaits(toolkit.ScreenTestCase):
    QUESTION = "Do you want to go on?"

    def test_too_small_asks_for_room_and_takes_no_answer(self):
        session = self.open("choice", "Question", self.QUESTION, "0", "0", wait="Cancel")
        for cols, rows in ((40, 10), (20, 5)):
            session.term.resize(cols, rows)
            screen = session.term.wait_for("too small")
            self.assertNotIn("Cancel", screen)
            if cols == 40:
                self.assertIn("40 columns and 10 rows", flatten(screen))
                self.assertIn("at least 70 columns and 14 rows", flatten(screen))
            # Keys that would answer the question answer nothing.
            session.send("Tab", "Enter", "F12", "Escape")
        session.term.resize(80, 25)
        session.term.wait_gone("too small")
        self.assertEqual(session.first.splitlines(), session.settle().splitlines())
        session.assert_focus("Cancel", ["Next >"])
        self.assertEqual("0", session.result("Enter"))

    def test_a_resize_that_leaves_room_keeps_the_screen_answering(self):
        session = self.open("choice", "Question", self.QUESTION, "1", "0", wait="Cancel")
        session.term.resize(100, 30)
        session.term.resize(70, 14)
        session.settle()
        self.assertNotIn("too small", session.screen())
        self.assertEqual("1", session.result("Enter"))


class ResizedDuringTheWizard(TerminalTestCase):
    def test_the_license_cannot_be_accepted_on_a_tiny_terminal(self):
        self.medium.fake_all()
        self.start_install()
        self.term.wait_for(WELCOME)
        self.term.send("Enter")
        self.term.wait_for(" Decline ")
        self.term.resize(20, 5)
        self.term.wait_for("too small")
        self.term.send("BTab", "Enter")  # would accept the license
        self.term.send("Enter")
        self.term.resize(80, 25)
        self.term.wait_gone("too small")
        self.term.wait_for(" Decline ")
        self.assertEqual([], self.medium.calls())
        self.term.send("Enter")  # the focus is still on " Decline "
        self.assertEqual(10, self.term.wait_exit())
        self.assertEqual([], self.medium.calls())
        self.assertEqual(CONSOLE, self.sandbox.printk())


if __name__ == "__main__":
    unittest.main()
