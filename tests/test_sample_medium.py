"""Whole runs of the real sample medium in the sandbox: an installation, an
upgrade and a removal, unattended and in the interactive wizard, ending with
the (sandboxed) host as it was."""

import os
import unittest

from harness import DEFAULT_LOG, INSTALLED_MANIFEST, TerminalTestCase

PRODUCT_FILES = [
    INSTALLED_MANIFEST,
    "/usr/bin/cmc-standalone",
    "/usr/share/corvane-management-console/VERSION",
    "/etc/corvane-management-console/cmc.conf",
]
CONFIG = "/etc/corvane-management-console/cmc.conf"


class SampleMedium(TerminalTestCase):
    def setUp(self):
        super().setUp()
        self.medium.copy_sample()

    def assertInstalled(self):
        for path in PRODUCT_FILES:
            self.assertTrue(self.sandbox.exists(path), path)

    def assertHostAsItWas(self):
        """Nothing is left in the overlays but directories the host has anyway."""
        upper = os.path.join(self.sandbox.root, "upper")
        for top, dirs, files in os.walk(upper):
            self.assertEqual([], files, top)
            for d in dirs:
                host_dir = os.path.join(top, d)[len(upper):]
                self.assertTrue(os.path.isdir(host_dir), host_dir)

    def edit_config(self):
        path = self.sandbox.host_path(CONFIG)
        with open(path, "a") as f:
            f.write("# changed by the administrator\n")

    def config_text(self):
        with open(self.sandbox.host_path(CONFIG)) as f:
            return f.read()

    def test_unattended_install_upgrade_remove(self):
        result = self.install("-i")
        self.assertEqual(0, result.returncode, result)
        self.assertIn("You have successfully completed installing", result.stdout)
        self.assertInstalled()

        self.edit_config()
        result = self.install("-i")
        self.assertEqual(0, result.returncode, result)
        self.assertIn("You have successfully completed updating", result.stdout)
        self.assertInstalled()
        self.assertIn("# changed by the administrator", self.config_text())

        result = self.install("-r")
        self.assertEqual(0, result.returncode, result)
        self.assertIn("You have successfully removed", result.stdout)
        self.assertHostAsItWas()

        result = self.install("-r")
        self.assertEqual(1, result.returncode, result)
        self.assertEqual("Corvane Management Console is not installed\n", result.stderr)

        log = self.sandbox.log()
        self.assertEqual(4, log.count("Installer started."))
        self.assertEqual(4, log.count("exec_with_progress: ./installer-cli"))  # 1 + 2 + 1 runs
        self.assertIn("installer-cli: ", log)  # the backend's own lines in the same file

    def test_interactive_install_upgrade_remove(self):
        def run(*steps):
            self.term.close()
            self.start_install()
            for expected, keys in steps:
                self.term.wait_for(expected, timeout=20)
                self.term.send(*keys)
            return self.term.wait_exit(timeout=20)

        license_accepted = ("Decline", ["BTab", "Enter"])
        welcome = ("Welcome to Corvane Management Console Installer!", ["Enter"])
        self.assertEqual(0, run(welcome, license_accepted,
                                ("Installation Completed", ["Enter"])))
        self.assertInstalled()
        self.assertEqual(0, run(welcome, ("Upgrade components", ["Enter"]), license_accepted,
                                ("Updating Completed", ["Enter"])))
        self.assertInstalled()
        self.assertEqual(0, run(welcome, ("Upgrade components", ["Down", "Enter"]),
                                ("You have successfully removed", ["Enter"])))
        self.assertHostAsItWas()
        self.assertEqual([4, 4, 1, 7], self.sandbox.printk())
        self.assertNotIn("Exiting with code", self.sandbox.log(DEFAULT_LOG))


if __name__ == "__main__":
    unittest.main()
