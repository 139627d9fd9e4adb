"""The release files of the dist target: the medium as a .tar.gz, as a
self-extracting .run archive, and SHA256SUMS, used as an administrator uses
them: unpacked, verified, and run in the sandbox with the installer's exit
codes coming through and nothing left in the temporary directory."""

import os
import re
import signal
import subprocess
import tarfile
import time
import unittest

from harness import (BUILD_DIR, DISK_MESSAGE, DIST_DIR, ENGLISH, FULL_DISK, INSTALLED_MANIFEST,
                     SAMPLE_MEDIUM, SOURCE_DIR, Medium, Sandbox, TempDirTestCase, TerminalTestCase,
                     damaged, dist_file, pack, packed_variant, tree)

VERSION = "5.0.13253.694417"
NAME = "corvane-mc-%s-linux-x86_64" % VERSION

class ReleaseFiles(TempDirTestCase):
    """The files as built: their names, their content and their bytes."""

    def test_names_and_checksums(self):
        self.assertEqual(sorted([NAME + ".run", NAME + ".tar.gz", "SHA256SUMS"]),
                         sorted(f for f in os.listdir(DIST_DIR) if not f.startswith(".")))
        proc = subprocess.run(["sha256sum", "--check", "--strict", "SHA256SUMS"], cwd=DIST_DIR,
                              capture_output=True, text=True)
        self.assertEqual(0, proc.returncode, proc.stdout + proc.stderr)
        self.assertEqual("%s.tar.gz: OK\n%s.run: OK\n" % (NAME, NAME), proc.stdout)

    def test_tarball_is_the_medium_under_its_name(self):
        with tarfile.open(dist_file(".tar.gz")) as archive:
            members = archive.getmembers()
            archive.extractall(self.tmp)
        self.assertEqual(NAME, members[0].name)
        self.assertEqual({(0, 0)}, {(m.uid, m.gid) for m in members})
        self.assertEqual(1, len({m.mtime for m in members}), "one time stamp for every file")
        self.assertEqual(tree(SAMPLE_MEDIUM), tree(os.path.join(self.tmp, NAME)))

    def test_run_with_target_and_noexec_only_unpacks(self):
        target = os.path.join(self.tmp, "unpacked")
        proc = subprocess.run(["sh", dist_file(".run"), "--quiet", "--target", target,
                               "--noexec"], capture_output=True, text=True, timeout=60)
        self.assertEqual(0, proc.returncode, proc.stderr)
        self.assertEqual("", proc.stdout)
        self.assertEqual(tree(SAMPLE_MEDIUM), tree(target))

    def test_packing_again_gives_the_same_bytes(self):
        """A copy of the medium elsewhere, with other times and group
        permissions, packs to the same bytes."""
        copy = Medium(os.path.join(self.tmp, "elsewhere", "medium")).copy_sample().root
        for top, dirs, files in os.walk(copy):
            for entry in dirs + files:
                path = os.path.join(top, entry)
                os.utime(path, (1e9, 1e9))
                os.chmod(path, os.stat(path).st_mode | 0o020)
        pack(copy, os.path.join(self.tmp, "out"))
        for name in (NAME + ".run", NAME + ".tar.gz", "SHA256SUMS"):
            with open(os.path.join(DIST_DIR, name), "rb") as a, \
                    open(os.path.join(self.tmp, "out", name), "rb") as b:
                self.assertTrue(a.read() == b.read(), name + " differs")

    def test_a_second_build_gives_the_same_bytes(self):
        """The same source built in another directory: the program and both
        archives are the same bytes."""
        with open(os.path.join(BUILD_DIR, "CMakeCache.txt")) as f:
            cache = f.read()
        if re.search(r"^CVN_SANITIZE:STRING=.+$", cache, re.M) or \
                re.search(r"^CVN_FUZZ:BOOL=ON$", cache, re.M):
            self.skipTest("the normal build compares two builds")
        build_type = re.search(r"^CMAKE_BUILD_TYPE:STRING=(.*)$", cache, re.M).group(1)
        second = os.path.join(self.tmp, "second-build")
        for argv in (["cmake", "-S", SOURCE_DIR, "-B", second, "-G", "Ninja",
                      "-DCMAKE_BUILD_TYPE=" + build_type],
                     ["cmake", "--build", second, "--target", "dist"]):
            proc = subprocess.run(argv, capture_output=True, text=True, timeout=600)
            self.assertEqual(0, proc.returncode, proc.stdout[-3000:] + proc.stderr)
        with open(os.path.join(DIST_DIR, "SHA256SUMS")) as a, \
                open(os.path.join(second, "dist", "SHA256SUMS")) as b:
            self.assertEqual(a.read(), b.read())


class RunningTheArchive(TempDirTestCase):
    """`sh FILE.run -- ARGS` in the sandbox: the installer's exit code and
    output come through, and the temporary directory (TMPDIR) is empty
    afterwards, whatever the way out."""

    def setUp(self):
        super().setUp()
        self.tmpdir = os.path.join(self.tmp, "tmpdir")
        os.makedirs(self.tmpdir)
        self.sandboxes = 0

    def variant(self, name, **files):
        return packed_variant(os.path.join(self.tmp, name), **files)

    def sandbox(self):
        self.sandboxes += 1
        return Sandbox(os.path.join(self.tmp, "sandbox%d" % self.sandboxes))

    def run_archive(self, sandbox, run_file, *args):
        return sandbox.run(["sh", run_file] + list(args), env={"TMPDIR": self.tmpdir}, timeout=120)

    def assertNothingLeft(self):
        self.assertEqual([], os.listdir(self.tmpdir), "left in the temporary directory")

    def test_exit_codes_and_output_come_through(self):
        sample = dist_file(".run")
        full_disk = self.variant("full-disk", **{Medium.DISK: FULL_DISK})
        cases = [
            # (what, archive, installer's arguments, code, stream, text)
            ("version", sample, ["-v"], 0, "stderr", VERSION),
            ("installation", sample, ["-i"], 0, "stdout",
             "You have successfully completed installing"),
            ("error", sample, ["-r"], 1, "stderr",
             "Corvane Management Console is not installed"),
            ("usage", sample, ["-i", "-r"], 2, "stderr", "cannot be performed simultaneosly"),
            ("check stopped the run", full_disk, ["-i"], 10, "stdout", DISK_MESSAGE),
        ]
        for what, run_file, args, code, stream, text in cases:
            with self.subTest(what):
                sandbox = self.sandbox()
                result = self.run_archive(sandbox, run_file, "--", *args)
                self.assertEqual(code, result.returncode, result)
                self.assertIn(text, getattr(result, stream))
                self.assertEqual(what == "installation", sandbox.exists(INSTALLED_MANIFEST))
                self.assertNothingLeft()

    def test_damaged_archive_is_refused_before_anything_runs(self):
        cases = [
            ("flipped", "Error in SHA256 checksums"),
            ("truncated", "Unexpected archive size"),
        ]
        for how, message in cases:
            run_file = damaged(dist_file(".run"), os.path.join(self.tmp, how + ".run"), how)
            target = os.path.join(self.tmp, how + "-target")
            for args in (["--", "-i"], ["--target", target, "--noexec"]):
                with self.subTest(how=how, args=args):
                    sandbox = self.sandbox()
                    result = self.run_archive(sandbox, run_file, *args)
                    self.assertNotEqual(0, result.returncode, result)
                    self.assertIn(message, result.stderr)
                    self.assertFalse(os.path.exists(target), "unpacked into --target")
                    self.assertEqual("", sandbox.log(), "the installer ran")
                    self.assertNothingLeft()

    def test_a_signal_stops_the_run_and_removes_the_temporary_directory(self):
        started = os.path.join(self.tmp, "backend-started")
        run_file = self.variant("slow-backend", **{
            Medium.BACKEND: "#!/bin/sh\ntouch %s\nexec sleep 60\n" % started})
        cases = [
            # (what, signal to the whole process group, as a service manager
            #  stopping the run or Ctrl-C send it; whether the reader of the
            #  output has gone, as `tee` after Ctrl-C)
            ("SIGTERM", signal.SIGTERM, False),
            ("Ctrl-C into a pipe whose reader has gone", signal.SIGINT, True),
        ]
        for what, signum, reader_gone in cases:
            with self.subTest(what):
                if os.path.exists(started):
                    os.unlink(started)
                sandbox = self.sandbox()
                env = dict(os.environ, TMPDIR=self.tmpdir, **ENGLISH)
                proc = subprocess.Popen(sandbox.command(["sh", run_file, "--", "-i"]), env=env,
                                        stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                        stderr=subprocess.STDOUT, start_new_session=True)
                output = None
                try:
                    deadline = time.monotonic() + 60
                    while not os.path.exists(started) and proc.poll() is None:
                        self.assertLess(time.monotonic(), deadline, "the backend did not start")
                        time.sleep(0.05)
                    if reader_gone:
                        proc.stdout.close()
                    os.killpg(proc.pid, signum)
                    if reader_gone:
                        proc.wait(timeout=30)
                    else:
                        output, _ = proc.communicate(timeout=30)
                finally:
                    if proc.poll() is None:
                        os.killpg(proc.pid, signal.SIGKILL)
                        proc.wait()
                self.assertEqual(15, proc.returncode, output)
                if output is not None:
                    self.assertIn(b"Installation stopped by signal: SIGTERM", output)
                    self.assertIn("Exiting with code 143", sandbox.log())
                self.assertNothingLeft()

    def test_a_name_made_in_advance_changes_nothing(self):
        """Links in TMPDIR under names a run could be expected to use (the
        shell's PID, small in a PID namespace of its own) neither stop it
        nor lead it elsewhere."""
        victim = os.path.join(self.tmp, "victim")
        os.makedirs(victim)
        names = sorted("selfgz%d" % pid for pid in range(1, 65))
        for name in names:
            os.symlink(victim, os.path.join(self.tmpdir, name))
        result = self.sandbox().run(["unshare", "--pid", "--fork", "sh", dist_file(".run"),
                                     "--quiet", "--", "-v"], env={"TMPDIR": self.tmpdir})
        self.assertEqual(0, result.returncode, result)
        self.assertEqual(names, sorted(os.listdir(self.tmpdir)))
        self.assertEqual([], os.listdir(victim))


# Runs the archive in the sandbox with TMPDIR, /tmp, /var/tmp and the
# archive's directory each on a tmpfs of its own, mounted with the options the
# case gives.  The test's directory is bound on /mnt first, since it lies
# under /tmp.  What the run leaves in the four directories is written to
# /mnt/left.
WHERE_SCRIPT = r"""
set -e
mount --bind "$CASE_DIR" /mnt
mkdir -p /mnt/tmpdir /mnt/archive
mount -t tmpfs -o "$OPT_TMPDIR" tmpfs /mnt/tmpdir
mount -t tmpfs -o "$OPT_TMP" tmpfs /tmp
mount -t tmpfs -o "$OPT_VARTMP" tmpfs /var/tmp
mount -t tmpfs -o "$OPT_ARCHIVE" tmpfs /mnt/archive
cp /mnt/where.run /mnt/archive/where.run
if [ "$SET_TMPDIR" = y ]; then export TMPDIR=/mnt/tmpdir; else unset TMPDIR; fi
set +e
sh /mnt/archive/where.run "$@"
code=$?
rm /mnt/archive/where.run
find /mnt/tmpdir /tmp /var/tmp /mnt/archive -mindepth 1 >/mnt/left
exit $code
"""


class WhereTheArchiveUnpacks(TempDirTestCase):
    """The archive unpacks where programs can run and the medium fits:
    TMPDIR, else /tmp, /var/tmp or the archive's own directory; where none
    does, it ends with its own exit code and a message that says why.
    Standard output carries only the installer's output."""

    def test_candidates_in_turn(self):
        # The installer prints where it runs, its arguments and the signals
        # it ignores (a mask, as /proc shows it).
        where_run = packed_variant(os.path.join(self.tmp, "where"), **{
            "bin/install": '#!/bin/sh\npwd -P\necho "$@"\n'
                           'sed -n "s/^SigIgn:[[:space:]]*//p" /proc/$$/status\n'})
        os.rename(where_run, os.path.join(self.tmp, "where.run"))
        names = {"TMPDIR": "/mnt/tmpdir", "/tmp": "/tmp", "/var/tmp": "/var/tmp",
                 "archive": "/mnt/archive"}
        everything = tuple(names)
        cases = [
            # (what, TMPDIR set, mounted noexec, too small, --quiet, where it unpacks)
            ("TMPDIR", True, (), (), False, "TMPDIR"),
            ("TMPDIR noexec", True, ("TMPDIR",), (), False, "/tmp"),
            ("TMPDIR noexec, quiet", True, ("TMPDIR",), (), True, "/tmp"),
            ("TMPDIR too small", True, (), ("TMPDIR",), False, "/tmp"),
            ("no TMPDIR, /tmp noexec", False, ("/tmp",), (), True, "/var/tmp"),
            ("only the archive's directory", True, everything[:3], (), False, "archive"),
            ("none", True, everything, (), True, None),
        ]
        for number, (what, set_tmpdir, noexec, small, quiet, where) in enumerate(cases):
            with self.subTest(what):
                env = {"CASE_DIR": self.tmp, "SET_TMPDIR": "y" if set_tmpdir else "n"}
                for key, name in (("OPT_TMPDIR", "TMPDIR"), ("OPT_TMP", "/tmp"),
                                  ("OPT_VARTMP", "/var/tmp"), ("OPT_ARCHIVE", "archive")):
                    env[key] = ("noexec" if name in noexec else "exec") + \
                        (",size=64k" if name in small else "")
                args = (["--quiet"] if quiet else []) + ["--", "-i"]
                sandbox = Sandbox(os.path.join(self.tmp, "sandbox%d" % number))
                result = sandbox.run(["sh", "-c", WHERE_SCRIPT, "sh"] + args, env=env,
                                     timeout=60)
                if where is None:
                    self.assertEqual(3, result.returncode, result)
                    self.assertEqual("", result.stdout)
                    for text in ["noexec", "TMPDIR"] + list(names.values()):
                        self.assertIn(text, result.stderr)
                else:
                    self.assertEqual(0, result.returncode, result)
                    self.assertRegex(result.stdout,
                                     r"\A%s/corvane-mc\.[A-Za-z0-9]{10}\n-i\n[0-9a-f]+\n\Z"
                                     % re.escape(names[where]))
                    ignored = int(result.stdout.split()[-1], 16)
                    for signum in (signal.SIGHUP, signal.SIGINT, signal.SIGQUIT, signal.SIGPIPE,
                                   signal.SIGTERM):
                        self.assertFalse(ignored & (1 << (signum - 1)),
                                         "the installer inherited %s ignored" % signum.name)
                    if quiet:
                        self.assertEqual("", result.stderr)
                    else:
                        self.assertIn("Verifying archive integrity", result.stderr)
                        self.assertEqual(where != "TMPDIR", "Not unpacking in" in result.stderr)
                        self.assertEqual(bool(noexec), "(mounted noexec?)" in result.stderr)
                        self.assertEqual(bool(small), "KB needed" in result.stderr)
                with open(os.path.join(self.tmp, "left")) as f:
                    self.assertEqual("", f.read(), "left behind")


class WizardFromTheArchive(TerminalTestCase):
    """`sh FILE.run` in a terminal: the archive's messages, then the wizard,
    through to the finish screen."""

    def test_installation_in_the_wizard(self):
        tmpdir = os.path.join(self.tmp, "tmpdir")
        os.makedirs(tmpdir)
        self.term.start(self.sandbox.command(["sh", dist_file(".run")]), env={"TMPDIR": tmpdir})
        steps = [
            ("Welcome to Corvane Management Console Installer!", ["Enter"]),
            ("Decline", ["BTab", "Enter"]),
            ("Installation Completed", ["Enter"]),
        ]
        for expected, keys in steps:
            self.term.wait_for(expected, timeout=30)
            self.term.send(*keys)
        self.assertEqual(0, self.term.wait_exit(timeout=30))
        self.assertTrue(self.sandbox.exists(INSTALLED_MANIFEST))
        self.assertEqual([], os.listdir(tmpdir))


if __name__ == "__main__":
    unittest.main()
