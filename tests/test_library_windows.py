"""The toolkit's package and download windows driven as another installer
drives them: a C client built against the installed package
(tests/clients/windows_client.c) runs a package engine through the window
record's dispatcher, collects a report in a temporary file for the
dependency dialog, lists missing packages and asks for a proxy login, in a
terminal and without one.  The windows themselves are tested one by one
through tools/screen_driver in test_package_progress_window and
test_package_and_proxy_dialogs."""

import os
import subprocess
import unittest

from harness import TempDirTestCase, Terminal, build_client

REPORT_FOLDED = ("libfoo >= 2.0 is needed by kestrix-base   \n"
                 "libbar conflicts with kestrix-tools \n")


class WindowsClient(TempDirTestCase):
    client = None

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.client = build_client("windows_client.c")

    def setUp(self):
        super().setUp()
        self.out = os.path.join(self.tmp, "out")

    def unattended(self, *args):
        proc = subprocess.run([self.client] + list(args), stdin=subprocess.DEVNULL,
                              capture_output=True, text=True, timeout=20)
        self.assertEqual(0, proc.returncode, proc.stderr)
        return proc.stdout, proc.stderr

    def test_without_a_terminal(self):
        cases = [
            # arguments, standard output, standard error
            (["engine"],
             "Installing packages\nPreparing to install\nkestrix-base-5.0\nkestrix-tools-5.0\n"
             "kestrix-docs-5.0\nengine=done\n", ""),
            # The report goes to standard output, the dialog's answer is to go on.
            (["report"], REPORT_FOLDED + "result=0\nretry=0\n", ""),
            (["missing", "libfoo", "libbar"], "missing=done\n",
             "missedPackages[0]:libfoo\nmissedPackages[1]:libbar\n"),
            (["login"], "login=-1\nuser=none\npassword=none\nproceed=1\n",
             "Your proxy server requires authentication.\n"),
        ]
        for args, out, err in cases:
            with self.subTest(args=args):
                self.assertEqual((out, err), self.unattended(*args))

    def run_in_terminal(self, args, wait, keys, results):
        with Terminal(self.tmp, 80, 25) as term:
            term.start([self.client, "--out", self.out] + args)
            for text in wait:
                screen = term.wait_for(text)
            term.send(*keys)
            self.assertEqual(0, term.wait_exit(10), term.screen())
        self.assertEqual(results, self.results())
        return screen

    def results(self):
        with open(self.out) as f:
            return f.read().splitlines()

    def test_in_a_terminal(self):
        cases = [
            # arguments, texts to wait for in turn, keys, results, texts on the screen
            (["engine"], ["kestrix-docs-5.0", "Package progress" + " " * 40 + "100%"], ["Enter"],
             ["engine=done"],
             ["Name:    kestrix-docs-5.0", "Size:    800 KB", "Summary: Manual pages",
              "Package progress                                        100%",
              "Overall progress                                        100%"]),
            (["report"], ["Abort"], ["BTab", "Enter"], ["result=0", "retry=1"],
             ["libfoo >= 2.0 is needed by kestrix-base", "libbar conflicts with kestrix-tools"]),
            (["missing", "libfoo", "libbar"], ["libbar"], ["Enter"], ["missing=done"],
             ["libfoo", "libbar", "Exit"]),
        ]
        for args, wait, keys, results, texts in cases:
            with self.subTest(args=args):
                screen = self.run_in_terminal(args, wait, keys, results)
                for text in texts:
                    self.assertIn(text, screen)

    def test_login_in_a_terminal(self):
        with Terminal(self.tmp, 80, 25) as term:
            term.start([self.client, "--out", self.out, "login"])
            term.wait_for("Password:")
            term.type("admin")
            term.send("Tab")
            term.type("s3cret")
            term.send("Enter")
            term.wait_for("You entered an invalid name or password.")
            term.send("Enter")  # the focus starts on " No "
            self.assertEqual(0, term.wait_exit(10), term.screen())
        self.assertEqual(["login=0", "user=admin", "password=s3cret", "proceed=0"],
                         self.results())


if __name__ == "__main__":
    unittest.main()
