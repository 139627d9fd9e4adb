"""Unattended runs (-i, -r) as scripts see them: the exact commands the
medium's scripts and backend receive and their order, exit codes, standard
output and error, and the log.  The medium is made of recording fakes."""

import os
import re
import subprocess
import unittest

from harness import DEFAULT_LOG, INSTALLED_MANIFEST, STAMP, Medium, SandboxTestCase

PRODUCT = "Corvane Management Console"
KVERSION = subprocess.run(["uname", "-r"], capture_output=True, text=True).stdout.strip()

INSTALL_FINISH = (
    "Congratulations!\n\nYou have successfully completed installing Corvane Management Console "
    "for Linux.\nTo run Corvane Management Console, enter 'cmc-standalone' in the command line "
    "or use the appropriate menu item.\n\n")
UPGRADE_FINISH = ("Congratulations!\n\nYou have successfully completed updating Corvane "
                  "Management Console for Linux.\n\n")
REMOVE_FINISH = ("Congratulations!\n\nYou have successfully removed Corvane Management Console "
                 "for Linux.\n\n\n")


def backend_args(options, manifest, log=DEFAULT_LOG, force=False):
    """The backend's argument vector as the shell hands it over."""
    args = ["--verbose", "--logfile=" + log, "--progress", "--define=kversion=" + KVERSION]
    if force:
        args.append("--force")
    return args + options.split() + [manifest]


class WizardTestCase(SandboxTestCase):
    def setUp(self):
        super().setUp()
        self.medium.fake_all()

    def installed(self):
        """Makes the product count as installed in the sandbox."""
        self.sandbox.put(INSTALLED_MANIFEST, "name=sample\n")

    def calls(self):
        """(program, arguments) of every recorded call, in order."""
        return [(c.name, c.args) for c in self.medium.calls()]

    def assertRun(self, result, code, stdout=None, stderr=""):
        self.assertEqual(code, result.returncode, result)
        if stdout is not None:
            self.assertEqual(stdout, result.stdout)
        if stderr is not None:
            self.assertEqual(stderr, result.stderr)


class Actions(WizardTestCase):
    """The commands of an installation, an upgrade and a removal."""

    def test_installation(self):
        result = self.install("-i")
        self.assertRun(result, 0, "Please wait while installing is in progress\n" + INSTALL_FINISH)
        self.assertEqual([
            ("check_selinux.sh", []),
            ("check_disk_space.sh", []),
            ("pm.sh", ["--check", "cmc"]),
            ("installer-cli", backend_args("-i", "Manifest")),
        ], self.calls())

    def test_upgrade_runs_the_backend_twice(self):
        self.installed()
        result = self.install("-i")
        self.assertRun(result, 0, "Please wait while upgrading is in progress\n" + UPGRADE_FINISH)
        self.assertEqual([
            ("check_selinux.sh", []),
            ("check_disk_space.sh", []),
            ("pm.sh", ["--check", "cmc"]),
            ("installer-cli", backend_args("-e --skip-sections config", INSTALLED_MANIFEST)),
            ("installer-cli", backend_args("-i", "Manifest")),
        ], self.calls())

    def test_removal_runs_only_the_backend(self):
        self.installed()
        result = self.install("-r")
        self.assertRun(result, 0, "Please wait while removing is in progress\n" + REMOVE_FINISH)
        self.assertEqual([("installer-cli", backend_args("-e", INSTALLED_MANIFEST))], self.calls())

    def test_removal_of_a_product_not_installed(self):
        result = self.install("-r")
        self.assertRun(result, 1, "", "%s is not installed\n" % PRODUCT)
        self.assertEqual([], self.calls())
        self.assertIn("Error: %s is not installed\n" % PRODUCT, self.sandbox.log())
        self.assertIn("Exiting with code 1\n", self.sandbox.log())

    def test_force_reaches_every_backend_run(self):
        for args, setup, runs in (
                (["-i", "-f"], None, [("-i", "Manifest")]),
                (["-i", "--force"], self.installed,
                 [("-e --skip-sections config", INSTALLED_MANIFEST), ("-i", "Manifest")]),
                (["-r", "-f"], self.installed, [("-e", INSTALLED_MANIFEST)])):
            with self.subTest(args=args):
                self.setUp()
                if setup:
                    setup()
                self.assertRun(self.install(*args), 0)
                self.assertEqual([backend_args(o, m, force=True) for o, m in runs],
                                 [c.args for c in self.medium.calls("installer-cli")])

    def test_log_path_reaches_the_scripts_and_the_backend(self):
        for args in (["--log-path", "/var/log/other.log"], ["--log-path=/var/log/other.log"]):
            with self.subTest(args=args):
                self.setUp()
                self.medium.behave(Medium.PM, out="m gcc\n")
                self.medium.behave(Medium.BACKEND, code=1)
                result = self.install("-i", *args)
                self.assertRun(result, 1, stderr="Error during configuration %s. Look at "
                               "/var/log/other.log for more information.\n" % PRODUCT)
                self.assertEqual(["--install", "cmc", "--logfile", "/var/log/other.log"],
                                 self.medium.calls("pm.sh")[1].args)
                self.assertEqual(backend_args("-i", "Manifest", log="/var/log/other.log"),
                                 self.medium.calls("installer-cli")[0].args)
                self.assertIn("Installer started.", self.sandbox.log("/var/log/other.log"))
                self.assertFalse(self.sandbox.exists(DEFAULT_LOG))

    def test_log_path_with_blanks_and_shell_characters_stays_one_argument(self):
        self.medium.behave(Medium.PM, out="m gcc\n", call=1)
        self.medium.behave(Medium.PM, code=0, call=2)
        path = "/var/log/my logs;$(touch injected).log"
        self.assertRun(self.install("-i", "--log-path", path), 0)
        self.assertEqual(["--install", "cmc", "--logfile", path], self.medium.calls("pm.sh")[1].args)
        self.assertEqual(backend_args("-i", "Manifest", log=path),
                         self.medium.calls("installer-cli")[0].args)
        self.assertIn("Installer started.", self.sandbox.log(path))
        self.assertFalse(os.path.exists(self.medium.path("injected")))

    def test_every_program_sees_the_variable_set_and_empty_in_the_medium(self):
        self.installed()
        self.medium.behave(Medium.PM, out="m gcc\n")
        result = self.install("-i", env={"CVN_WRAPPER_LIBREPO": "from-the-caller"})
        self.assertRun(result, 0)
        calls = self.medium.calls()
        self.assertEqual(6, len(calls), calls)
        for call in calls:
            self.assertEqual("", call.env.get("CVN_WRAPPER_LIBREPO"), call)
            self.assertEqual(self.medium.root, call.cwd, call)

    def test_log_of_a_complete_installation(self):
        self.medium.behave(Medium.PM, out="m gcc\n", call=1)
        self.medium.behave(Medium.PM, code=0, call=2)
        self.medium.behave(Medium.BACKEND, out="[ 50%] half\nnot a progress line\n")
        self.assertRun(self.install("-i"), 0)
        log = self.sandbox.log()
        expected = [
            r"%s\n\n%s 5\.0\.13253\.694417 Installer started\.\n" % (STAMP, PRODUCT),
            r"%sUnattended install mode\.\n" % STAMP,
            r"%sexecCmd: \./installer/check_selinux\.sh 2>&1 \[1\]\n" % STAMP,
            r"%sexecCmd: \./installer/check_disk_space\.sh 2>&1 \[0\]\n" % STAMP,
            r"%sm gcc\n%sexecCmd: \./installer/pm\.sh --check cmc \[0\]\n" % (STAMP, STAMP),
            r"%sexecCmd: \./installer/pm\.sh --install cmc --logfile %s \[0\]\n"
            % (STAMP, DEFAULT_LOG),
            r"%sexec_with_progress: \./installer-cli --verbose --logfile=%s --progress "
            r"--define=\"kversion=\$\(uname -r\)\"     -i Manifest 2>&1 0\n" % (STAMP, DEFAULT_LOG),
        ]
        self.assertRegex(log, "^" + "".join(expected) + "$")


class Failures(WizardTestCase):
    """Every way a check, the package script or the backend stops the run."""

    def test_medium_checks(self):
        cases = [
            # what is wrong, arguments, exit code, stdout, stderr
            ("backend missing", lambda: os.unlink(self.medium.path("installer-cli")), ["-i"], 1,
             "", "An error occurred when checking archives: \nfile 'installer-cli': No such "
             "file or directory\n"),
            ("license missing", lambda: os.unlink(self.medium.path("LICENSE")), ["-i"], 1,
             "", "License agreement file 'LICENSE' cannot be found\n"),
            ("short of space", lambda: self.medium.behave(
                Medium.DISK, out="Need 5 MB in /usr, 1 MB free.\n", code=2), ["-i"], 10,
             "Need 5 MB in /usr, 1 MB free.\n\n", ""),
            ("short of space, no text", lambda: self.medium.behave(Medium.DISK, code=2), ["-i"],
             10, "There is not enough space on the disk.\n", ""),
        ]
        for what, breakage, args, code, stdout, stderr in cases:
            with self.subTest(what):
                self.setUp()
                breakage()
                result = self.install(*args, env={"LANG": "C.UTF-8"})
                self.assertRun(result, code, stdout, stderr)
                self.assertEqual([], self.medium.calls("pm.sh"))
                self.assertEqual([], self.medium.calls("installer-cli"))
                self.assertIn("Exiting with code %d\n" % code, self.sandbox.log())

    def test_checks_that_let_the_run_go_on(self):
        cases = [
            ("SELinux active", lambda: self.medium.behave(Medium.SELINUX, code=0, out="on\n")),
            ("space script missing", lambda: os.unlink(self.medium.path(Medium.DISK))),
            ("space check fails otherwise", lambda: self.medium.behave(Medium.DISK, code=1)),
        ]
        for what, change in cases:
            with self.subTest(what):
                self.setUp()
                change()
                result = self.install("-i")
                self.assertRun(result, 0,
                               "Please wait while installing is in progress\n" + INSTALL_FINISH)
                self.assertEqual(1, len(self.medium.calls("installer-cli")))

    def test_long_disk_space_message_is_cut_at_4095_bytes(self):
        self.medium.behave(Medium.DISK, out="x" * 5000, code=2)
        result = self.install("-i")
        self.assertRun(result, 10, "x" * 4095 + "\n")

    def test_package_script(self):
        cases = [
            # check's output and code, install's outputs and codes, exit code, stdout end, stderr
            ("only blanks missing", ("  \n\n", 0), [], 0, INSTALL_FINISH, ""),
            ("no manager, optional first", ("o make\nm gcc\n", 124), [], 0, INSTALL_FINISH, ""),
            ("no manager, mandatory", ("m gcc\no make\n", 124), [], 1, "",
             "Installer cannot detect package manager on your system. Install the following "
             "packages and rerun Corvane Server installation:\n- gcc\n- make\n\n"),
            ("percent in a name", ("m lib%s%n\n", 124), [], 1, "",
             "Installer cannot detect package manager on your system. Install the following "
             "packages and rerun Corvane Server installation:\n- lib%s%n\n\n"),
            ("check fails", ("", 3), [], 1, "", "Unable to identify the missing components. "
             "Please contact the Corvane support team for assistance.\n"),
            ("busy four times", ("m gcc\n", 0), [("", 123)] * 4 + [("", 0)], 0, INSTALL_FINISH,
             ""),
            ("busy five times", ("m gcc\n", 0), [("busy\n", 123)] * 5, 1, "",
             "An unknown error occurred while installing the required packages.\n"),
            ("busy, then mandatory failed", ("m gcc\n", 0), [("", 123)] * 4 + [("m gcc\n", 123)],
             1, "", "An error occurred while installing the following packages:\n- gcc\n\n"
             "Install these packages manually and start the Corvane Server installation again.\n"),
            ("install fails", ("m gcc\n", 0), [("m gcc\no make\n", 100)], 1, "",
             "An error occurred while installing the following packages:\n- gcc\n- make\n\n"
             "Install these packages manually and start the Corvane Server installation again.\n"),
            ("optional left out", ("m gcc\no make\n", 0), [("o make\n", 0)], 0,
             "Corvane Server was successfully installed, but we recommend you to install the "
             "following packages as well:\n- make\n\n" + INSTALL_FINISH, ""),
        ]
        for what, check, installs, code, stdout_end, stderr in cases:
            with self.subTest(what):
                self.setUp()
                self.medium.behave(Medium.PM, out=check[0], code=check[1], call=1)
                for number, (out, status) in enumerate(installs, start=2):
                    self.medium.behave(Medium.PM, out=out, code=status, call=number)
                result = self.install("-i")
                self.assertRun(result, code, stderr=stderr)
                self.assertTrue(result.stdout.endswith(stdout_end), result.stdout)
                pm = self.medium.calls("pm.sh")
                self.assertEqual(1 + len(installs), len(pm), pm)
                for call in pm[1:]:
                    self.assertEqual(["--install", "cmc", "--logfile", DEFAULT_LOG], call.args)
                self.assertEqual(1 if code == 0 else 0, len(self.medium.calls("installer-cli")))

    def test_optional_packages_recommended_after_the_backend(self):
        self.medium.behave(Medium.PM, out="m gcc\n", call=1)
        self.medium.behave(Medium.PM, out="o make\n", call=2)
        result = self.install("-i")
        self.assertRun(result, 0)
        recommendation = result.stdout.index("we recommend")
        self.assertLess(result.stdout.index("Please wait"), recommendation)
        self.assertLess(recommendation, result.stdout.index("Congratulations"))

    def test_a_later_silent_attempt_leaves_no_recommendation(self):
        self.medium.behave(Medium.PM, out="m gcc\n", call=1)
        self.medium.behave(Medium.PM, out="o busy\n", code=123, call=2)
        self.medium.behave(Medium.PM, out=None, code=0, call=3)
        result = self.install("-i")
        self.assertRun(result, 0)
        self.assertNotIn("recommend", result.stdout)

    def test_backend_failures(self):
        error = ("Error during configuration %s. Look at %s for more information.\n"
                 % (PRODUCT, DEFAULT_LOG))
        cases = [
            ("exit 1 at 60 percent", None, dict(out="[ 60%] copying\n", code=1), 1),
            ("killed", None, dict(script="kill -9 $$\n"), 1),
            ("upgrade, removal part fails", self.installed, dict(code=2), 1),
        ]
        for what, setup, behaviour, runs in cases:
            with self.subTest(what):
                self.setUp()
                if setup:
                    setup()
                self.medium.behave(Medium.BACKEND, **behaviour)
                result = self.install("-i")
                self.assertRun(result, 1, stderr=error)
                self.assertEqual(runs, len(self.medium.calls("installer-cli")))
                self.assertNotIn("Congratulations", result.stdout)
                self.assertIn("Error: " + error, self.sandbox.log())


if __name__ == "__main__":
    unittest.main()
