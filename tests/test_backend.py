"""The sample medium's backend installer-cli, run as the installer runs it,
in a sandbox: installation, reinstallation, upgrade, removal and failures,
with the files it leaves, its progress lines, its log lines and exit status."""

import os
import stat
import unittest

from harness import INSTALLED_MANIFEST, STAMP, Medium, Sandbox, TempDirTestCase

PRODUCT = "Corvane Management Console"
VERSION = "5.0.13253.694417"
LOG = "/var/log/cvn-backend-test.log"
TMP = "/var/log/tmp"
CONFIG = "/etc/corvane-management-console/cmc.conf"
PRODUCT_DIRS = ("/usr/share/corvane-management-console", "/etc/corvane-management-console")

# The backend's options, as the installer passes them for each kind of run.
INSTALL = "-i Manifest"
REMOVE = "-e " + INSTALLED_MANIFEST
REMOVE_KEEP_CONFIG = "-e --skip-sections config " + INSTALLED_MANIFEST


def manifest_entries(path):
    """The (kind, mode, target, source) entries of a manifest."""
    entries = []
    with open(path) as f:
        for line in f:
            words = line.split()
            if words and words[0] in ("dir", "file", "conf"):
                entries.append((words[0], int(words[1], 8), words[2],
                                words[3] if len(words) > 3 else None))
    return entries


class BackendTestCase(TempDirTestCase):
    """A sandbox with /usr and /etc overlaid and a copy of the sample medium."""

    def setUp(self):
        super().setUp()
        self.sandbox = Sandbox(os.path.join(self.tmp, "sandbox"))
        self.medium = Medium(os.path.join(self.tmp, "medium")).copy_sample()
        self.entries = manifest_entries(self.medium.path("Manifest"))

    def backend(self, options, force=False, before=None, logfile=LOG):
        """Runs the backend with the installer's command line (empty slots
        included) from the medium's top; `before` is shell run first in the
        same sandbox. Standard error stays apart so it can be checked."""
        command = ('./installer-cli --verbose --logfile=%s --progress '
                   '--define="kversion=$(uname -r)"    %s %s' % (logfile, "--force" if force else "",
                                                                  options))
        # The backend's temporary files go where the test can see them.
        command = "mkdir -p %s && export TMPDIR=%s && %s" % (TMP, TMP, command)
        if before:
            command = before + " && " + command
        result = self.sandbox.run(["sh", "-c", command], cwd=self.medium.root)
        self.assertEqual([], os.listdir(self.sandbox.host_path(TMP)), "temporary files left")
        return result

    def real(self, path):
        return self.sandbox.host_path(path)

    def read(self, path):
        with open(self.real(path)) as f:
            return f.read()

    def source(self, relative):
        with open(self.medium.path(relative)) as f:
            return f.read()

    # -- checks
    def assert_progress(self, stdout, complete=True):
        """Every progress line in the protocol's layout, percentages rising
        from 0 (to 100 for a complete run); returns the percentages."""
        lines = [l for l in stdout.splitlines() if l.startswith("[")]
        self.assertTrue(lines, stdout)
        values = []
        for line in lines:
            # "[", the percentage right-aligned in bytes 1-3 without a leading
            # zero (which the installer would read as octal), "%] ", message.
            self.assertRegex(line, r"^\[(  \d| [1-9]\d|100)%\] \S", line)
            values.append(int(line[1:4]))
        self.assertEqual(0, values[0], stdout)
        self.assertEqual(sorted(values), values, stdout)
        if complete:
            self.assertEqual(100, values[-1], stdout)
        else:
            self.assertLess(values[-1], 100, stdout)
        return values

    def log_lines(self):
        text = self.sandbox.log(LOG)
        lines = text.splitlines()
        for line in lines:
            self.assertRegex(line, "^%sinstaller-cli: " % STAMP, text)
        return lines

    def assert_installed(self, config=None):
        for kind, mode, target, source in self.entries:
            with self.subTest(target=target):
                info = os.lstat(self.real(target))
                self.assertEqual(mode, stat.S_IMODE(info.st_mode))
                if kind == "dir":
                    self.assertTrue(stat.S_ISDIR(info.st_mode))
                elif target == CONFIG and config is not None:
                    self.assertEqual(config, self.read(target))
                else:
                    self.assertEqual(self.source(source), self.read(target))
        self.assertEqual(self.source("Manifest"), self.read(INSTALLED_MANIFEST))

    def assert_nothing_left(self):
        """No file of the product remains, and the overlays hold nothing but
        directories that the host has anyway."""
        upper = os.path.join(self.sandbox.root, "upper")
        for top, dirs, files in os.walk(upper):
            self.assertEqual([], files, "left in %s" % top)
            host_dir = "/" + os.path.relpath(top, upper)
            self.assertTrue(os.path.isdir(host_dir), "created and left: %s" % host_dir)


class Install(BackendTestCase):

    def test_fresh_installation(self):
        result = self.backend(INSTALL)
        self.assertEqual(0, result.returncode, result)
        self.assertEqual("", result.stderr)
        self.assert_progress(result.stdout)
        self.assert_installed()
        lines = self.log_lines()
        kernel = os.uname().release
        self.assertIn("kernel release " + kernel, "\n".join(lines))
        self.assertTrue(lines[-1].endswith("installation finished"), lines)
        # The installed starter works.
        run = self.sandbox.run(["cmc-standalone"])
        self.assertEqual(0, run.returncode, run)
        self.assertIn("%s %s" % (PRODUCT, VERSION), run.stdout)

    def test_installer_command_line_with_joined_output(self):
        # Exactly as the installer runs it: error output joined, blanks of the
        # empty slots kept; everything printed is a progress line.
        command = ('./installer-cli --verbose --logfile=%s --progress '
                   '--define="kversion=$(uname -r)"     -i Manifest 2>&1' % LOG)
        result = self.sandbox.run(["sh", "-c", command], cwd=self.medium.root)
        self.assertEqual(0, result.returncode, result)
        self.assertEqual(len(result.stdout.splitlines()), len(self.assert_progress(result.stdout)))

    def test_reinstall_restores_files_and_keeps_configuration(self):
        self.assertEqual(0, self.backend(INSTALL).returncode)
        edited = self.read(CONFIG) + "port=9000\n"
        self.sandbox.put(CONFIG, edited)
        self.sandbox.put("/usr/share/corvane-management-console/VERSION", "damaged\n")
        result = self.backend(INSTALL)
        self.assertEqual(0, result.returncode, result)
        self.assert_progress(result.stdout)
        self.assert_installed(config=edited)
        self.assertTrue(any(l.endswith("kept configuration file " + CONFIG)
                            for l in self.log_lines()))

    def test_unwritable_log_is_no_failure(self):
        result = self.backend(INSTALL, logfile="/var/log/missing-dir/x.log")
        self.assertEqual(0, result.returncode, result)
        self.assertEqual("", result.stderr)
        self.assert_installed()

    def test_sections(self):
        cases = [
            # options, targets present afterwards, targets absent
            ("-s core -i Manifest", ["/usr/bin/cmc-standalone"],
             ["/usr/share/corvane-management-console/templates", CONFIG]),
            ("-s core,config -i Manifest", ["/usr/bin/cmc-standalone", CONFIG],
             ["/usr/share/corvane-management-console/templates"]),
            ("--skip-sections config -i Manifest",
             ["/usr/bin/cmc-standalone",
              "/usr/share/corvane-management-console/templates/login.tmpl"],
             ["/etc/corvane-management-console"]),
        ]
        for i, (options, present, absent) in enumerate(cases):
            with self.subTest(options=options):
                self.sandbox = Sandbox(os.path.join(self.tmp, "sandbox-%d" % i))
                result = self.backend(options)
                self.assertEqual(0, result.returncode, result)
                self.assert_progress(result.stdout)
                for path in present + [INSTALLED_MANIFEST]:
                    self.assertTrue(self.sandbox.exists(path), path)
                for path in absent:
                    self.assertFalse(self.sandbox.exists(path), path)


class Remove(BackendTestCase):

    def test_removal_leaves_nothing(self):
        self.assertEqual(0, self.backend(INSTALL).returncode)
        self.sandbox.put(CONFIG, "port=1\n")  # an edited configuration goes too
        result = self.backend(REMOVE)
        self.assertEqual(0, result.returncode, result)
        self.assertEqual("", result.stderr)
        self.assert_progress(result.stdout)
        self.assertFalse(self.sandbox.exists(INSTALLED_MANIFEST))
        self.assert_nothing_left()
        self.assertTrue(self.log_lines()[-1].endswith("removal finished"))

    def test_removal_of_a_damaged_installation(self):
        # Files already gone are no error; a directory holding something
        # that is not the product's stays, with its content.
        self.assertEqual(0, self.backend(INSTALL).returncode)
        stray = "/usr/share/corvane-management-console/templates/mine.tmpl"
        result = self.backend(REMOVE, before="rm /usr/bin/cmc-standalone && echo x > " + stray)
        self.assertEqual(0, result.returncode, result)
        self.assert_progress(result.stdout)
        self.assertFalse(self.sandbox.exists(INSTALLED_MANIFEST))
        self.assertEqual("x\n", self.read(stray))
        self.assertEqual(["mine.tmpl"],
                         os.listdir(self.real("/usr/share/corvane-management-console/templates")))
        self.assertFalse(self.sandbox.exists("/etc/corvane-management-console"))

    def test_removal_keeping_configuration_then_install_is_an_upgrade(self):
        self.assertEqual(0, self.backend(INSTALL).returncode)
        edited = self.read(CONFIG) + "listen=0.0.0.0\n"
        self.sandbox.put(CONFIG, edited)

        first = self.backend(REMOVE_KEEP_CONFIG)
        self.assertEqual(0, first.returncode, first)
        self.assert_progress(first.stdout)
        self.assertFalse(self.sandbox.exists(INSTALLED_MANIFEST))
        self.assertFalse(self.sandbox.exists("/usr/share/corvane-management-console"))
        self.assertFalse(self.sandbox.exists("/usr/bin/cmc-standalone"))
        self.assertEqual(edited, self.read(CONFIG))

        second = self.backend(INSTALL)
        self.assertEqual(0, second.returncode, second)
        self.assert_progress(second.stdout)
        self.assert_installed(config=edited)


class Failures(BackendTestCase):

    def test_failing_file_operation(self):
        # /etc turns read-only: the configuration's directory cannot be made.
        result = self.backend(INSTALL, before="mount -o remount,ro /etc")
        self.assertEqual(1, result.returncode, result)
        message = ("installer-cli: error: cannot create /etc/corvane-management-console: "
                   "mkdir: cannot create directory '/etc/corvane-management-console': "
                   "Read-only file system\n")
        self.assertEqual(message, result.stderr)
        self.assert_progress(result.stdout, complete=False)
        lines = self.log_lines()
        self.assertTrue(lines[-2].endswith("installer-cli: error: " + message.split(": ", 2)[2]
                                           .rstrip("\n")), lines)
        self.assertTrue(lines[-1].endswith("failed, exit status 1"), lines)
        # What was done stays, with the installed manifest, so that the
        # product can be removed or repaired by the next run.
        self.assertTrue(self.sandbox.exists("/usr/bin/cmc-standalone"))
        self.assertTrue(self.sandbox.exists(INSTALLED_MANIFEST))
        repair = self.backend(REMOVE)
        self.assertEqual(0, repair.returncode, repair)
        self.assert_nothing_left()

    def test_force_goes_past_errors(self):
        result = self.backend(INSTALL, force=True, before="mount -o remount,ro /etc")
        self.assertEqual(0, result.returncode, result)
        self.assert_progress(result.stdout)
        self.assertIn("cannot create /etc/corvane-management-console", result.stderr)
        self.assertIn("directory /etc/corvane-management-console does not exist", result.stderr)
        self.assertTrue(result.stderr.endswith(
            "installer-cli: 2 error(s) passed over because of --force\n"), result.stderr)
        self.assertTrue(self.log_lines()[-1].endswith(
            "installation finished with 2 error(s) passed over because of --force"))
        self.assertTrue(self.sandbox.exists(
            "/usr/share/corvane-management-console/templates/login.tmpl"))

    def test_removal_failure_keeps_the_product_registered(self):
        self.assertEqual(0, self.backend(INSTALL).returncode)
        result = self.backend(REMOVE, before="mount -o remount,ro /etc")
        self.assertEqual(1, result.returncode, result)
        self.assertIn("cannot remove " + CONFIG, result.stderr)
        self.assertIn("Read-only file system", result.stderr)
        self.assertTrue(self.sandbox.exists(INSTALLED_MANIFEST))
        # Forced, the removal finishes and unregisters the product.
        forced = self.backend(REMOVE, force=True, before="mount -o remount,ro /etc")
        self.assertEqual(0, forced.returncode, forced)
        self.assertFalse(self.sandbox.exists(INSTALLED_MANIFEST))
        self.assertFalse(self.sandbox.exists("/usr/share/corvane-management-console"))

    def test_interrupted_run_leaves_no_temporary_files(self):
        # A slow cp keeps a half-copied file pending when the signal comes.
        self.medium.write("slow/cp", '#!/bin/sh\nsleep 0.5\nexec /bin/cp "$@"\n', 0o755)
        run = ('mkdir -p {tmp} && export TMPDIR={tmp} PATH={slow}:$PATH && '
               './installer-cli --logfile={log} --progress -i Manifest & '
               'sleep 0.7; kill -TERM $!; wait $!; echo status $?').format(
                   tmp=TMP, slow=self.medium.path("slow"), log=LOG)
        result = self.sandbox.run(["sh", "-c", run], cwd=self.medium.root)
        self.assertIn("status 143\n", result.stdout)
        self.assertEqual([], os.listdir(self.sandbox.host_path(TMP)))
        self.assert_progress(result.stdout.replace("status 143\n", ""), complete=False)
        self.assertTrue(self.log_lines()[-1].endswith("interrupted by signal 15"))
        left = [os.path.join(top, name) for top, _, files in
                os.walk(os.path.join(self.sandbox.root, "upper")) for name in files
                if name.endswith(".cvn-new")]
        self.assertEqual([], left)

    def test_bad_manifests_change_nothing(self):
        head = "name Sample\nversion 1\nsection core\n"
        cases = [
            # manifest text, exit code, part of the error message
            (head + "file 0644 usr/bin/x payload/VERSION\n", 2, "bad target path 'usr/bin/x'"),
            (head + "file 0644 /usr/bin/../sbin/x payload/VERSION\n", 2, "bad target path"),
            (head + "file 0644 /usr/bin/x ../x\n", 2, "bad source path '../x'"),
            (head + "file 0644 /usr/bin/x /etc/shadow\n", 2, "bad source path"),
            (head + "file 0644 /usr/bin/x\n", 2, "file needs MODE TARGET SOURCE"),
            (head + "file 999 /usr/bin/x payload/VERSION\n", 2, "bad mode '999'"),
            (head + "link /usr/bin/x\n", 2, "unknown keyword 'link'"),
            ("name Sample\nversion 1\ndir 0755 /usr/x\n", 2, "'dir' before the first section"),
            (head + "dir 0755 /usr/x\ndir 0755 /usr/x\n", 2, "'/usr/x' is listed twice"),
            (head + "file 0644 %s payload/VERSION\n" % INSTALLED_MANIFEST, 2,
             "kept by the installer itself"),
            ("version 1\nsection core\n", 2, "no product name"),
            (head + "file 0644 /usr/bin/x payload/missing\n", 1,
             "source file ./payload/missing is missing"),
            (head + "file 0644 /usr/no-such-dir/x payload/VERSION\n", 1,
             "directory /usr/no-such-dir does not exist"),
            (head + "dir 0755 /usr/share\nfile 0644 /usr/share/x payload/VERSION\n"
             "file 0644 /usr/share/x/y payload/VERSION\n", 1,
             "directory /usr/share/x does not exist"),
        ]
        self.medium.write("payload/VERSION", "1\n")
        for i, (text, code, message) in enumerate(cases):
            with self.subTest(manifest=text):
                self.sandbox = Sandbox(os.path.join(self.tmp, "sandbox-%d" % i))
                self.medium.write("Manifest", text)
                result = self.backend(INSTALL)
                self.assertEqual(code, result.returncode, result)
                self.assertIn(message, result.stderr)
                self.assertFalse(self.sandbox.exists(INSTALLED_MANIFEST))
                self.assert_nothing_left()

    def test_bad_command_lines(self):
        cases = [
            # arguments, part of the message
            ([], "say -i (install) or -e (remove)"),
            (["-i"], "no manifest given"),
            (["-i", "-e", "Manifest"], "-i and -e exclude each other"),
            (["-i", "Manifest", "Other"], "more than one manifest"),
            (["--bogus", "-i", "Manifest"], "unknown option '--bogus'"),
            (["--define=1x=2", "-i", "Manifest"], "--define needs KEY=VALUE"),
            (["-s", "-i", "Manifest"], "option -s needs a section list"),
            (["-s", "a/b", "-i", "Manifest"], "bad section list"),
            (["-s", "nosuch", "-i", "Manifest"], "Manifest has no section 'nosuch'"),
            (["-e", INSTALLED_MANIFEST], "cannot read manifest " + INSTALLED_MANIFEST),
        ]
        for args, message in cases:
            with self.subTest(args=args):
                result = self.sandbox.run(["./installer-cli"] + args, cwd=self.medium.root)
                self.assertEqual(2, result.returncode, result)
                self.assertIn(message, result.stderr)
                self.assertEqual("", result.stdout)
        self.assert_nothing_left()


if __name__ == "__main__":
    unittest.main()
