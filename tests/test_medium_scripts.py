"""The sample medium's scripts, run in a sandbox as the installer runs them:
the package-manager script pm.sh (against this host's real dpkg, with a
recording apt-get in place of the real one), check_selinux.sh and
check_disk_space.sh (with fake tools on PATH or fake files)."""

import os
import re
import shlex
import shutil
import unittest

from harness import STAMP, Medium, Sandbox, TempDirTestCase

LOG = "/var/log/pm-test.log"
# Packages that no distribution has, so that a test can never install them.
ABSENT_M = "cvn-test-absent-mandatory"
ABSENT_O = "cvn-test-absent-optional"
APT_OPTIONS = ["install", "-y", "-q", "-o", "DPkg::Lock::Timeout=0",
               "-o", "Dpkg::Options::=--force-confdef", "-o", "Dpkg::Options::=--force-confold"]

# Holds dpkg's front-end lock the way apt and dpkg take it (an fcntl lock),
# on the sandbox's overlaid /var/lib/dpkg, until the shell that started it ends.
LOCK_HOLDER = r"""
import fcntl, os, sys, time
fd = os.open("/var/lib/dpkg/lock-frontend", os.O_RDWR | os.O_CREAT, 0o640)
fcntl.lockf(fd, fcntl.LOCK_EX | fcntl.LOCK_NB)
open("/var/log/locked", "w").close()
while os.getppid() == int(sys.argv[1]):
    time.sleep(0.05)
"""


def without_package_managers(directory):
    """A directory of links to the host's programs, less dpkg's and rpm's."""
    os.makedirs(directory)
    for bindir in ("/usr/local/bin", "/usr/bin", "/bin", "/usr/sbin", "/sbin"):
        if not os.path.isdir(bindir):
            continue
        for name in os.listdir(bindir):
            if name.startswith(("dpkg", "rpm", "apt")):
                continue
            link = os.path.join(directory, name)
            if not os.path.lexists(link):
                os.symlink(os.path.join(bindir, name), link)
    return directory


class ScriptTestCase(TempDirTestCase):
    """A sandbox and a copy of the sample medium; `fakebin` comes first on PATH."""

    overlays = ("/usr", "/etc")

    def setUp(self):
        super().setUp()
        self.sandbox = Sandbox(os.path.join(self.tmp, "sandbox"), overlays=self.overlays)
        self.medium = Medium(os.path.join(self.tmp, "medium")).copy_sample()
        self.fakebin = self.medium.path("fakebin")
        os.makedirs(self.fakebin)

    def run_script(self, command, path=None, before=None):
        """Runs a shell command line from the medium's top in the sandbox."""
        path = path or "%s:%s" % (self.fakebin, os.environ.get("PATH", "/usr/bin:/bin"))
        line = "export PATH=%s; %s%s" % (shlex.quote(path), before + "; " if before else "",
                                         command)
        return self.sandbox.run(["sh", "-c", line], cwd=self.medium.root)


class PackageManagerScript(ScriptTestCase):

    def packages(self, *lines):
        self.medium.write("installer/packages.tst", "".join(l + "\n" for l in lines))

    def pm_install(self, **kwargs):
        return self.run_script("./installer/pm.sh --install tst --logfile " + LOG, **kwargs)

    def apt_calls(self):
        return [c.args for c in self.medium.calls("apt-get")]

    def test_check_against_dpkg(self):
        cases = [
            # package list, output
            (["m coreutils", "o tar"], ""),
            (["o %s" % ABSENT_O, "m coreutils", "# a comment", "", "m %s" % ABSENT_M, "o tar"],
             "m %s\no %s\n" % (ABSENT_M, ABSENT_O)),
            (["o %s" % ABSENT_O, "o gzip"], "o %s\n" % ABSENT_O),
        ]
        for lines, output in cases:
            with self.subTest(lines=lines):
                self.packages(*lines)
                result = self.run_script("./installer/pm.sh --check tst")
                self.assertEqual((0, output, ""), (result.returncode, result.stdout, result.stderr))

    def test_only_configured_packages_count_as_installed(self):
        # Package states this host may not have at hand, from a fake dpkg-query.
        states = {"a": "install ok installed", "b": "hold ok installed",
                  "c": "deinstall ok config-files", "d": "install ok half-configured",
                  "e": "install reinstreq half-installed", "f": "unknown ok not-installed"}
        script = "#!/bin/sh\nfor p; do :; done\ncase $p in\n%s*) exit 1 ;;\nesac\n" % "".join(
            "%s) echo '%s' ;;\n" % item for item in states.items())
        self.medium.write("fakebin/dpkg-query", script, 0o755)
        self.packages(*("m " + p for p in sorted(states)))
        result = self.run_script("./installer/pm.sh --check tst")
        self.assertEqual((0, "m c\nm d\nm e\nm f\n"), (result.returncode, result.stdout), result)

    def test_sample_product_needs_nothing_on_debian(self):
        result = self.run_script("./installer/pm.sh --check cmc")
        self.assertEqual((0, ""), (result.returncode, result.stdout), result)

    def test_bad_calls(self):
        self.packages("m coreutils", "x tar")
        cases = [
            # arguments, part of the message
            ("", "Usage: pm.sh"),
            ("--check", "Usage: pm.sh"),
            ("--check nosuch", "no package list for 'nosuch'"),
            ("--check ../cmc", "bad product code name '../cmc'"),
            ("--check tst", "mark 'x' is neither m nor o"),
        ]
        for args, message in cases:
            with self.subTest(args=args):
                result = self.run_script("./installer/pm.sh " + args)
                self.assertEqual(2, result.returncode, result)
                self.assertEqual("", result.stdout)
                self.assertIn(message, result.stderr)
        self.packages("m -rf")
        self.assertIn("bad package name '-rf'",
                      self.run_script("./installer/pm.sh --check tst").stderr)

    def test_no_package_manager(self):
        self.packages("o gzip", "m coreutils", "m %s" % ABSENT_M)
        path = without_package_managers(os.path.join(self.tmp, "bin"))
        for call in ("--check tst", "--install tst --logfile " + LOG):
            with self.subTest(call=call):
                result = self.run_script("./installer/pm.sh " + call, path=path)
                self.assertEqual(124, result.returncode, result)
                self.assertEqual("m coreutils\nm %s\no gzip\n" % ABSENT_M, result.stdout)

    def test_install_with_apt_get(self):
        unknown = "E: Unable to locate package %s\n" % ABSENT_M
        cases = [
            # name, package list, what apt-get does on each call (output, code),
            # the calls' arguments, exit code, output
            ("nothing missing", ["m coreutils", "o tar"], [], [], 0, ""),
            ("optional left out", ["m coreutils", "o %s" % ABSENT_O],
             [("Setting up nothing.\n", 0)], [APT_OPTIONS + [ABSENT_O]], 0, "o %s\n" % ABSENT_O),
            ("mandatory ones first", ["o %s" % ABSENT_O, "m %s" % ABSENT_M],
             [("E: Sub-process /usr/bin/dpkg returned an error code (1)\n", 100)],
             [APT_OPTIONS + [ABSENT_M, ABSENT_O], APT_OPTIONS + [ABSENT_M]], 1,
             "m %s\no %s\n" % (ABSENT_M, ABSENT_O)),
            ("stale lists are refreshed once", ["m %s" % ABSENT_M],
             [(unknown, 100), ("Hit: lists\n", 0), (unknown, 100)],
             [APT_OPTIONS + [ABSENT_M], ["update", "-q", "-o", "DPkg::Lock::Timeout=0"],
              APT_OPTIONS + [ABSENT_M]], 1, "m %s\n" % ABSENT_M),
            ("lock held", ["m %s" % ABSENT_M],
             [("E: Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 7\n",
               100)], [APT_OPTIONS + [ABSENT_M]], 123, ""),
        ]
        for i, (name, lines, behaviour, calls, code, output) in enumerate(cases):
            with self.subTest(name):
                self.sandbox = Sandbox(os.path.join(self.tmp, "sandbox-%d" % i))
                self.medium = Medium(os.path.join(self.tmp, "medium-%d" % i)).copy_sample()
                self.fakebin = self.medium.path("fakebin")
                self.medium.fake("fakebin/apt-get")
                for call, (out, status) in enumerate(behaviour, 1):
                    self.medium.behave("fakebin/apt-get", out=out, code=status, call=call)
                self.packages(*lines)
                result = self.pm_install()
                self.assertEqual((code, output), (result.returncode, result.stdout), result)
                self.assertEqual("", result.stderr)
                self.assertEqual(calls, self.apt_calls())
                for call in self.medium.calls("apt-get"):
                    self.assertEqual("noninteractive", call.env.get("DEBIAN_FRONTEND"))
                log = self.sandbox.log(LOG)
                for line in log.splitlines():
                    self.assertRegex(line, "^%spm.sh: " % STAMP)
                for out, _ in behaviour:
                    self.assertIn(": pm.sh: " + out, log)

    def test_held_dpkg_lock_gives_123(self):
        # The real apt-get against a lock held on the sandbox's own dpkg
        # directory; the package does not exist, so nothing can be installed.
        self.sandbox = Sandbox(os.path.join(self.tmp, "locked"),
                               overlays=("/usr", "/etc", "/var/lib/dpkg", "/var/lib/apt",
                                         "/var/cache/apt"))
        self.packages("m " + ABSENT_M)
        holder = ("python3 -c %s $$ & i=0; while [ ! -e /var/log/locked ] && [ $i -lt 100 ]; "
                  "do sleep 0.05; i=$((i + 1)); done" % shlex.quote(LOCK_HOLDER))
        result = self.pm_install(before=holder)
        self.assertEqual((123, ""), (result.returncode, result.stdout), result)
        self.assertRegex(self.sandbox.log(LOG),
                         "%spm.sh: E: Could not get lock /var/lib/dpkg/lock-frontend" % STAMP)


class SelinuxCheck(ScriptTestCase):

    def test_outcomes(self):
        cases = [
            # what getenforce prints (None: no getenforce), files under /sys/fs, exit code
            ("Enforcing\n", None, 0),
            ("Permissive\n", None, 0),
            ("Disabled\n", "selinux/enforce", 1),
            (None, "selinux/enforce", 0),
            (None, None, 1),
            ("garbage\n", "selinux/enforce", 0),
        ]
        for i, (getenforce, sysfile, code) in enumerate(cases):
            with self.subTest(getenforce=getenforce, sysfile=sysfile):
                fakebin = self.medium.path("fakebin-%d" % i)
                path = "%s:/usr/bin:/bin:/usr/sbin:/sbin" % fakebin
                if getenforce is None and shutil.which("getenforce", path=path):
                    self.skipTest("this host has getenforce")
                if getenforce is not None:
                    self.medium.write("fakebin-%d/getenforce" % i,
                                      "#!/bin/sh\nprintf %s\n" % shlex.quote(getenforce), 0o755)
                # A private /sys/fs shows SELinux's file system, or nothing.
                before = "mount -t tmpfs tmpfs /sys/fs"
                if sysfile:
                    before += " && mkdir -p /sys/fs/%s && echo 1 > /sys/fs/%s" % (
                        os.path.dirname(sysfile), sysfile)
                result = self.run_script("./installer/check_selinux.sh 2>&1", path=path,
                                         before=before)
                self.assertEqual(code, result.returncode, result)
                self.assertEqual(1, len(result.stdout.splitlines()), result)


FAKE_DF = r"""#!/bin/sh
# df -Pk DIR: /etc is a file system of its own with FREE_ETC KB free,
# everything else lies on / with FREE_ROOT KB free; FAIL makes it fail.
[ -z "${FAIL:-}" ] || exit 1
for dir; do :; done
echo "Filesystem     1024-blocks      Used Available Capacity Mounted on"
case $dir in
  /etc | /etc/*) echo "/dev/etc           1000000    999000 $FREE_ETC      99% /etc" ;;
  *) echo "/dev/root          9000000   1000000 $FREE_ROOT      11% /" ;;
esac
"""


class DiskSpaceCheck(ScriptTestCase):

    def setUp(self):
        super().setUp()
        self.medium.write("fakebin/df", FAKE_DF, 0o755)

    def check(self, free_root, free_etc, fail=""):
        return self.run_script("FREE_ROOT=%d FREE_ETC=%d FAIL=%s ./installer/check_disk_space.sh 2>&1"
                               % (free_root, free_etc, fail))

    def needed(self, output, place):
        match = re.search(r"^Not enough disk space for %s \(file system mounted on \S+\): "
                          r"(\d+) KB needed, \d+ KB free\.$" % re.escape(place), output, re.M)
        self.assertIsNotNone(match, output)
        return int(match.group(1))

    def test_outcomes(self):
        plenty = 10 ** 7
        enough = self.check(plenty, plenty)
        self.assertEqual((0, ""), (enough.returncode, enough.stdout), enough)

        short = self.check(plenty, 10)
        self.assertEqual(2, short.returncode, short)
        self.assertEqual(
            "Not enough disk space for /etc/corvane-management-console (file system mounted on "
            "/etc): %d KB needed, 10 KB free.\n" % self.needed(short.stdout,
                                                               "/etc/corvane-management-console"),
            short.stdout)

        both = self.check(10, 10)
        self.assertEqual(2, both.returncode, both)
        self.assertEqual(2, len(both.stdout.splitlines()), both)
        self.needed(both.stdout, "/usr/share/corvane-management-console, /usr/bin, "
                                 "/usr/share/corvane-management-console/templates")

        failed = self.check(plenty, plenty, fail="1")
        self.assertEqual(1, failed.returncode, failed)
        self.assertIn("Cannot check the disk space", failed.stdout)

    def test_space_needed_follows_the_payload(self):
        place = "/etc/corvane-management-console"
        needed = self.needed(self.check(10 ** 7, 0).stdout, place)
        # Exactly enough passes; a kilobyte less does not.
        self.assertEqual(0, self.check(10 ** 7, needed).returncode)
        self.assertEqual(2, self.check(10 ** 7, needed - 1).returncode)
        # A bigger payload needs more.
        self.medium.write("payload/etc/big", "x" * (2 * 1024 * 1024))
        with open(self.medium.path("Manifest"), "a") as f:
            f.write("file 0644 %s/big payload/etc/big\n" % place)
        self.assertGreaterEqual(self.needed(self.check(10 ** 7, 0).stdout, place),
                                needed + 2048)


if __name__ == "__main__":
    unittest.main()
