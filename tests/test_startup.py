"""Start-up of the installer as scripts see it: options, exit codes, exact
standard output and error, and what the log holds."""

import os
import re
import unittest

from harness import DEFAULT_LOG, STAMP, SandboxTestCase

PRODUCT = "Corvane Management Console"
VERSION = "5.0.13253.694417"

VERSION_LINE = "%s installation %s\n" % (PRODUCT, VERSION)
USAGE = (
    "%s installer %s\n" % (PRODUCT, VERSION)
    + "Usage: install [OPTION]\n"
    + "       -i,--install                automatic (unattended) installation or upgrade \n"
    + "       -r,--remove                 automatic (unattended) removal \n"
    + "       -f,--force                  forced removing mode: skip errors and try to do as much as possible \n"
    + "       -h,--help                   display this help text\n"
    + "       -v,--version                report version\n"
)


class CommandLine(SandboxTestCase):
    """Every way of starting the program that ends before the run proper."""

    def test_exit_codes_and_texts(self):
        prog = self.medium.program
        simultaneous = ("%s: unattended installing and unattended removal cannot be performed "
                        "simultaneosly.\n" % prog)
        cases = [
            # arguments, exit code, standard error
            (["-v"], 0, VERSION_LINE),
            (["--version"], 0, VERSION_LINE),
            (["-h"], 0, USAGE),
            (["--help"], 0, USAGE),
            (["-h", "-v"], 0, VERSION_LINE),
            (["-i", "-r"], 2, simultaneous),
            (["-v", "-i", "-r"], 2, simultaneous),
            (["--install", "--remove", "-h"], 2, simultaneous),
            (["--bogus"], 2, "%s: bad argument --bogus: unknown option\n" % prog + USAGE),
            (["-x"], 2, "%s: bad argument -x: unknown option\n" % prog + USAGE),
            (["--log-path"], 2, "%s: bad argument --log-path: missing argument\n" % prog + USAGE),
            (["-i", "first", "second"], 2, "%s: bad argument first\n" % prog + USAGE),
        ]
        for args, code, stderr in cases:
            with self.subTest(args=args):
                result = self.install(*args)
                self.assertEqual(code, result.returncode, result)
                self.assertEqual("", result.stdout)
                self.assertEqual(stderr, result.stderr)
        # None of these knows the log yet: nothing was written.
        self.assertEqual([], os.listdir(self.sandbox.host_path("/var/log")))

    def test_version_and_help_work_for_any_user(self):
        for args, stderr in ((["-v"], VERSION_LINE), (["-h"], USAGE), (["-v", "-h"], VERSION_LINE)):
            with self.subTest(args=args):
                result = self.install(*args, user="65534")
                self.assertEqual((0, "", stderr), (result.returncode, result.stdout, result.stderr))
        self.assertEqual([], os.listdir(self.sandbox.host_path("/var/log")))

    def test_user_other_than_root_is_refused(self):
        # A log directory the user may write to shows what insExit logs.
        os.chmod(self.sandbox.host_path("/var/log"), 0o1777)
        for args in ([], ["-i"], ["-r"]):
            with self.subTest(args=args):
                result = self.install(*args, user="65534")
                self.assertEqual(2, result.returncode)
                self.assertEqual("", result.stdout)
                self.assertEqual("%s can be run only as root\n" % self.medium.program,
                                 result.stderr)
        log = self.sandbox.log()
        self.assertEqual(3, len(re.findall("^%sExiting with code 2\n" % STAMP, log, re.M)), log)
        self.assertNotIn("Installer started", log)


class LogAndStart(SandboxTestCase):
    """What a run that passes the start-up writes, and where."""

    def setUp(self):
        super().setUp()
        self.medium.fake_all()

    def test_unattended_start_is_logged_and_printk_untouched(self):
        self.sandbox.set_printk("7 4 1 7")
        result = self.install("-i")
        self.assertEqual(0, result.returncode, result)
        log = self.sandbox.log()
        self.assertRegex(
            log, r"^%s\n\n%s %s Installer started\.\n%sUnattended install mode\.\n"
            % (STAMP, PRODUCT, re.escape(VERSION), STAMP))
        self.assertNotIn("Exiting with code", log)  # the normal end writes no exit line
        self.assertNotIn("printk", log)
        self.assertEqual([7, 4, 1, 7], self.sandbox.printk())

    def test_log_path_as_next_word_and_after_equals_sign(self):
        for args, path in ((["--log-path", "/var/log/a.log"], "/var/log/a.log"),
                           (["--log-path=/var/log/b.log"], "/var/log/b.log")):
            with self.subTest(args=args):
                result = self.install("-i", *args)
                self.assertEqual(0, result.returncode, result)
                self.assertIn("Installer started.", self.sandbox.log(path))
        self.assertFalse(self.sandbox.exists(DEFAULT_LOG))

    def test_existing_log_is_appended_to(self):
        self.sandbox.put(DEFAULT_LOG, "an earlier run\n")
        self.install("-i")
        self.install("-r")
        log = self.sandbox.log()
        self.assertTrue(log.startswith("an earlier run\n"), log)
        self.assertEqual(2, log.count("Installer started."), log)

    def test_log_in_missing_directory_changes_nothing_else(self):
        result = self.install("-i", "--log-path=/var/log/no-such-dir/x.log")
        self.assertEqual(0, result.returncode, result)
        # The run goes on and says once that its log is missing.
        self.assertEqual("Warning: could not write to the log /var/log/no-such-dir/x.log: No such "
                         "file or directory. The log of this run is incomplete.\n", result.stderr)
        self.assertFalse(self.sandbox.exists("/var/log/no-such-dir"))

    def test_working_directory_is_the_parent_of_the_program_directory(self):
        # A relative log path lands in the working directory: the medium's
        # top, also when the program is started through a link elsewhere or
        # by a relative name from another directory.
        elsewhere = os.path.join(self.tmp, "elsewhere", "deeper")
        os.makedirs(elsewhere)
        link = os.path.join(elsewhere, "install-link")
        os.symlink(self.medium.program, link)
        starts = [
            ([link], None),
            (["./bin/install"], self.medium.root),
            (["../bin/install"], os.path.join(self.medium.root, "installer")),
        ]
        for index, (argv, cwd) in enumerate(starts):
            with self.subTest(argv=argv):
                name = "relative-%d.log" % index
                result = self.sandbox.run(argv + ["-i", "--log-path", name], cwd=cwd)
                self.assertEqual(0, result.returncode, result)
                self.assertTrue(os.path.exists(os.path.join(self.medium.root, name)))
        self.assertFalse(os.path.exists(os.path.join(elsewhere, "relative-0.log")))


if __name__ == "__main__":
    unittest.main()
