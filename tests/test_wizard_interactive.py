"""The interactive wizard in a real terminal (tmux, 80x25), on a medium of
recording fakes: every screen of an installation, an upgrade and a removal,
the questions that stop the run, and the console level around the text UI."""

import os
import time
import unittest

from harness import DEFAULT_LOG, INSTALLED_MANIFEST, Medium, TerminalTestCase, flatten

PRODUCT = "Corvane Management Console"
WELCOME = "Welcome to %s Installer!" % PRODUCT
CONFIRM = "Are you sure you want to cancel?"

# A backend that reports 0, 50 and 100 percent, slowly enough to be seen.
SLOW_BACKEND = "for p in 0 50 100; do printf '[%3d%%] step %d\\n' $p $p; sleep 0.6; done\n"


class Wizard(TerminalTestCase):
    def setUp(self):
        super().setUp()
        self.medium.fake_all()

    def start(self, *args):
        self.start_install(*args)
        return self.term.wait_for(WELCOME)

    def next(self, text):
        """Waits for `text`, then presses Enter (the focus starts on the go-on button)."""
        screen = self.term.wait_for(text)
        self.term.send("Enter")
        return screen

    def accept_license(self):
        self.term.wait_for(" Accept ")
        self.term.send("BTab", "Enter")  # the focus starts on " Decline "

    def finish(self, title):
        """Waits for the finish screen titled `title`, leaves it, returns
        the screen and the exit code."""
        screen = self.term.wait_for(title, timeout=20)
        self.assertIn(" Exit ", screen)
        self.assertNotIn("Reboot", screen)
        self.term.send("Enter")
        return screen, self.term.wait_exit()

    def wait_until(self, condition, timeout=10.0):
        deadline = time.monotonic() + timeout
        while not condition():
            if time.monotonic() > deadline:
                self.fail("still waiting after %.1fs; screen:\n%s" % (timeout, self.term.screen()))
            time.sleep(0.05)

    def assertConsoleRestored(self, levels=(4, 4, 1, 7)):
        self.assertEqual(list(levels), self.sandbox.printk())


class Installation(Wizard):
    def test_every_screen_of_a_fresh_installation(self):
        self.medium.behave(Medium.SELINUX, code=0)
        self.medium.behave(Medium.DISK, out="Need 5 MB in /usr.\n", code=2, call=1)
        self.medium.behave(Medium.DISK, code=0, call=3)
        self.medium.behave(Medium.PM, out="m gcc\no make\n", call=1)
        self.medium.behave(Medium.PM, code=123, call=2)
        self.medium.behave(Medium.PM, code=0, call=3, script="sleep 1.5\n")
        self.medium.behave(Medium.BACKEND, script=SLOW_BACKEND)

        self.start()
        self.assertEqual([3, 4, 1, 7], self.sandbox.printk())  # lowered while the UI is up
        self.term.send("Enter")
        self.accept_license()
        screen = self.next("SELinux detected. It can block proper work of this software.")
        self.assertIn("SELinux detected", screen)
        for count in (1, 2):  # the disk-space script says no twice, then yes
            screen = self.next("Not enough disk space")
            self.assertEqual(count, len(self.medium.calls(Medium.DISK)))
            self.assertIn("Need 5 MB in /usr.", screen)
            self.wait_until(lambda: len(self.medium.calls(Medium.DISK)) > count)
        screen = self.next("Component Installation")
        self.assertIn("- gcc", screen)
        self.assertIn("- make", screen)
        self.assertIn("Do you want to install them now?", screen)
        screen = self.next("another instance of")
        self.assertIn(" Retry ", screen)
        screen = self.term.wait_for("Please wait while downloading is in progress")
        screen = self.term.wait_for("installing", timeout=10)
        self.term.wait_for("50%")
        self.term.wait_for("100%")
        screen, code = self.finish("%s Installation Completed" % PRODUCT)
        self.assertIn("cmc-standalone", screen)
        self.assertEqual(0, code)
        self.assertConsoleRestored()
        self.assertEqual(3, len(self.medium.calls(Medium.DISK)))
        self.assertEqual(3, len(self.medium.calls(Medium.PM)))
        self.assertEqual(1, len(self.medium.calls(Medium.BACKEND)))
        self.assertNotIn("Exiting with code", self.sandbox.log())

    def test_console_level_while_the_text_ui_is_up(self):
        cases = [
            # before, while the text UI is up
            ("7 4 5 7", [5, 4, 5, 7]),  # the minimum level wins over 3
            ("1 4 1 7", [3, 4, 1, 7]),  # a level below 3 is raised
            ("0 4 1 7", [3, 4, 1, 7]),  # and 0 is put back afterwards too
        ]
        for before, during in cases:
            with self.subTest(before=before):
                self.term.close()
                self.sandbox.set_printk(before)
                self.start()
                self.assertEqual(during, self.sandbox.printk())
                self.term.send("Tab", "Enter")
                self.term.wait_for(CONFIRM)
                self.term.send("BTab", "Enter")
                self.assertEqual(10, self.term.wait_exit())
                self.assertConsoleRestored([int(v) for v in before.split()])

    def test_unreadable_console_level_is_logged_and_left_alone(self):
        self.sandbox.set_printk("not a level")
        self.start()
        self.term.send("Enter")
        self.term.wait_for(" Decline ")
        self.term.send("Enter")
        self.assertEqual(10, self.term.wait_exit())
        with open(self.sandbox.root + "/printk") as f:
            self.assertEqual("not a level\n", f.read())
        self.assertIn("Failed to setup console printk level.\n", self.sandbox.log())


class Stops(Wizard):
    """Questions answered with a cancel or a refusal end the run with 10."""

    def test_welcome_cancel_asks_first(self):
        self.start()
        self.term.send("Tab", "Enter")  # Cancel
        screen = self.term.wait_for(CONFIRM)
        self.term.send("Enter")  # " No " has the focus
        self.term.wait_gone(CONFIRM)
        self.term.wait_for(WELCOME)
        self.term.send("Enter")  # the focus is still on Cancel
        self.term.wait_for(CONFIRM)
        self.term.send("BTab", "Enter")  # " Yes "
        self.assertEqual(10, self.term.wait_exit())
        self.assertEqual([], self.medium.calls())
        self.assertConsoleRestored()
        self.assertTrue(self.sandbox.log().endswith("Exiting with code 10\n"))
        self.assertIn(" Yes ", screen)

    def test_cancel_at_each_question_of_the_checks(self):
        cases = [
            # question, what brings it up, package script calls made
            ("SELinux detected", lambda: self.medium.behave(Medium.SELINUX, code=0), 0),
            ("Not enough disk space", lambda: self.medium.behave(Medium.DISK, code=2), 0),
            ("Component Installation",
             lambda: self.medium.behave(Medium.PM, out="m gcc\n", call=1), 1),
            ("another instance of package manager", lambda: (
                self.medium.behave(Medium.PM, out="m gcc\n", call=1),
                self.medium.behave(Medium.PM, code=123, call=2)), 2),
        ]
        for question, setup, pm_calls in cases:
            with self.subTest(question):
                self.setUp()
                setup()
                self.start()
                self.term.send("Enter")
                self.accept_license()
                for step in ("Component Installation",) if pm_calls == 2 else ():
                    self.next(step)
                self.term.wait_for(question)
                self.term.send("Tab", "Enter")  # Cancel
                self.term.wait_for(CONFIRM)
                self.term.send("BTab", "Enter")  # " Yes "
                self.assertEqual(10, self.term.wait_exit())
                self.assertEqual(pm_calls, len(self.medium.calls(Medium.PM)))
                self.assertEqual([], self.medium.calls(Medium.BACKEND))
                self.assertConsoleRestored()
                self.term.close()

    def test_license_declined(self):
        self.start()
        self.term.send("Enter")
        self.term.wait_for(" Decline ")
        self.term.send("Enter")
        self.assertEqual(10, self.term.wait_exit())
        self.assertEqual([], self.medium.calls())
        self.assertConsoleRestored()

    def test_license_over_the_limit_ends_the_run(self):
        # One byte over 1 MiB: an error, no license to accept, nothing installed.
        self.medium.fake_all(license_text="x" * 1048576 + "\n")
        self.start()
        self.term.send("Enter")
        screen = self.term.wait_for("was not shown")
        self.assertIn(" Exit ", screen)
        self.assertNotIn(" Accept ", screen)
        self.term.send("Enter")
        self.assertEqual(1, self.term.wait_exit())
        self.assertConsoleRestored()
        self.assertRegex(self.sandbox.log(),
                         r"Error: The license file \S*LICENSE was not shown: it is larger than "
                         r"1048576 bytes, the largest license that the installer shows in full\.\n")
        self.assertEqual([], self.medium.calls(Medium.PM))
        self.assertEqual([], self.medium.calls(Medium.BACKEND))

    def test_error_dialog_ends_the_run(self):
        os.unlink(self.medium.path("installer-cli"))
        self.start()
        self.term.send("Enter")
        screen = self.term.wait_for("An error occurred when checking archives")
        self.assertIn("file 'installer-cli': No such file or directory", screen)
        self.assertIn(" Exit ", screen)
        self.term.send("Enter")
        self.assertEqual(1, self.term.wait_exit())
        self.assertConsoleRestored()
        log = self.sandbox.log()
        self.assertIn("Error: An error occurred when checking archives", log)
        self.assertTrue(log.endswith("Exiting with code 1\n"), log)

    def test_backend_failure_shows_the_error_over_the_progress_window(self):
        self.medium.behave(Medium.BACKEND, code=1,
                           script="printf '[ 60%%] copying\\n'; sleep 0.5\n")
        self.start()
        self.term.send("Enter")
        self.accept_license()
        screen = self.term.wait_for("Error during configuration", timeout=10)
        self.assertIn("Look at %s for more information." % DEFAULT_LOG, flatten(screen))
        self.term.send("Enter")
        self.assertEqual(1, self.term.wait_exit())
        self.assertConsoleRestored()


class InstalledProduct(Wizard):
    def setUp(self):
        super().setUp()
        self.sandbox.put(INSTALLED_MANIFEST, "name=sample\n")
        self.medium.behave(Medium.BACKEND, script=SLOW_BACKEND)

    def choose(self, entry_keys):
        self.term.send("Enter")
        screen = self.term.wait_for("Upgrade components")
        self.assertIn("Please select action to perform:", screen)
        self.assertIn("Upgrade", screen)
        self.assertIn("Remove", screen)
        self.term.send(*entry_keys)

    def test_upgrade_runs_two_backend_runs_under_one_bar(self):
        self.start()
        self.choose(["Enter"])
        self.accept_license()
        self.term.wait_for("upgrading", timeout=10)
        self.term.wait_for(" 50%")
        # The second run starts at 50 and ends at 100 in the same window.
        self.term.wait_for(" 75%")
        self.term.wait_for("100%")
        screen, code = self.finish("%s Updating Completed" % PRODUCT)
        self.assertIn("You have successfully completed updating", screen)
        self.assertEqual(0, code)
        first, second = self.medium.calls(Medium.BACKEND)
        self.assertEqual(["-e", "--skip-sections", "config", INSTALLED_MANIFEST], first.args[-4:])
        self.assertEqual(["-i", "Manifest"], second.args[-2:])

    def test_removal_skips_license_and_checks(self):
        self.start()
        self.choose(["Down", "Enter"])
        self.term.wait_for("removing", timeout=10)
        screen, code = self.finish("%s Installation Completed" % PRODUCT)
        self.assertIn("You have successfully removed", screen)
        self.assertEqual(0, code)
        self.assertEqual([Medium.BACKEND], [c.name for c in self.medium.calls()])
        self.assertEqual(["-e", INSTALLED_MANIFEST],
                         self.medium.calls(Medium.BACKEND)[0].args[-2:])

    def test_cancelled_action_list(self):
        self.start()
        self.choose(["Tab", "Tab", "Enter"])  # list -> Next > -> Cancel
        self.term.wait_for(CONFIRM)
        self.term.send("Enter")  # " No ": back to the list, selection kept
        self.term.wait_gone(CONFIRM)
        self.term.wait_for("Upgrade components")
        self.term.send("Enter")
        self.term.wait_for(CONFIRM)
        self.term.send("BTab", "Enter")
        self.assertEqual(10, self.term.wait_exit())
        self.assertEqual([], self.medium.calls())


if __name__ == "__main__":
    unittest.main()
