"""Commands that leave processes behind holding their output (a daemon
started by a package's script, `cmd &`, `setsid daemon &`), the installer
killed while the backend runs, output without a final newline, and a log
that cannot be written.

Every run here has a time limit of its own: a runner that waits for the end
of an output that never ends fails the test instead of hanging it."""

import os
import re
import signal
import subprocess
import time
import unittest

from harness import DEFAULT_LOG, STAMP, Medium, SandboxTestCase, TerminalTestCase, flatten
from test_reliability import CONSOLE, Fixture, group_members, pids_of, wait_until

PRODUCT = "Corvane Management Console"
WELCOME = "Welcome to %s Installer!" % PRODUCT
COMPLETED = "%s Installation Completed" % PRODUCT
LIMIT = 20  # seconds: a run that takes longer hangs
NOTICE = "Warning: could not write to the log %s: %s. The log of this run is incomplete."


def alive(pid):
    """Whether process `pid` exists and is not a zombie."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except (OSError, IndexError):
        return False


class Leftovers:
    """Processes that the fake scripts leave behind: each writes its pid to a
    file, and the test's cleanup kills those still running."""

    def track_leftovers(self):
        self.left_file = os.path.join(self.tmp, "left")
        self.addCleanup(self.kill_leftovers)

    def leave(self, how="sleep 1000"):
        """Shell text that starts `how` in the background, holding the
        script's output, and records its pid.  Its error output goes
        elsewhere: in an unattended run a script's error output is the
        installer's own, and the test's pipe reading that would wait for the
        process."""
        return "%s 2>/dev/null &\necho $! >> %s\n" % (how, self.left_file)

    def leftovers(self):
        try:
            with open(self.left_file) as f:
                return [int(line) for line in f.read().split()]
        except FileNotFoundError:
            return []

    def kill_leftovers(self):
        for pid in self.leftovers():
            try:
                with open("/proc/%d/cmdline" % pid, "rb") as f:
                    if not f.read().startswith(b"sleep"):
                        continue  # ended, and the pid taken by another process
                os.kill(pid, signal.SIGKILL)
            except OSError:
                pass

    def assertNamedInLog(self, log, pids):
        # Only writers hold the output open; a process that only reads it
        # (the command's watcher) is not named.
        self.assertNotIn("IFS= read", log)
        for pid in pids:
            self.assertRegex(log, r"has ended; not waiting for process %d, which still holds its "
                                  r"output open: sleep 1000\n" % pid)


class UnattendedRuns(SandboxTestCase, Leftovers):
    """A check script, the package-manager script and the backend each leave
    a process holding their output: the run goes on soon after the command
    ended, with the command's own status, and leaves the process running."""

    def setUp(self):
        super().setUp()
        self.track_leftovers()

    def test_each_command_that_leaves_a_process(self):
        cases = [
            # name, fake, behaviour (call: kwargs), exit code, text on stdout/stderr
            ("check script, not enough space", Medium.DISK,
             {1: dict(out="Need 5 MB in /usr.\n", code=2, script=self.leave())},
             10, "Need 5 MB in /usr."),
            ("package-manager script, both runs", Medium.PM,
             {1: dict(out="m gcc\n", script=self.leave("setsid sleep 1000")),
              2: dict(code=0, script=self.leave())},
             0, "Congratulations!"),
            ("backend that fails", Medium.BACKEND,
             {1: dict(out="[ 50%] half\n", code=3, script=self.leave("setsid sleep 1000"))},
             1, "Error during configuration"),
        ]
        for i, (name, fake, behaviour, code, text) in enumerate(cases):
            with self.subTest(name):
                self.medium = Medium(os.path.join(self.tmp, "medium%d" % i)).fake_all()
                for call, kwargs in behaviour.items():
                    self.medium.behave(fake, call=call, **kwargs)
                before = len(self.leftovers())
                result = self.install("-i", timeout=LIMIT)
                self.assertEqual(code, result.returncode, result)
                self.assertIn(text, result.stdout + result.stderr)
                left = self.leftovers()[before:]
                self.assertEqual(len(behaviour), len(left))
                self.assertTrue(all(alive(pid) for pid in left), left)  # not killed
                log = self.sandbox.log()
                self.assertNamedInLog(log, left)
                os.unlink(self.sandbox.host_path(DEFAULT_LOG))

    def test_output_without_a_final_newline(self):
        """The runners' entries after such output begin on a line of their
        own: the check script's output, and what the backend wrote into the
        log itself."""
        self.medium.fake_all()
        self.medium.behave(Medium.DISK, script="printf 'no newline at the end'\n")
        self.medium.behave(Medium.BACKEND, script=(
            'for a; do case $a in --logfile=*) log=${a#--logfile=} ;; esac; done\n'
            "printf 'backend wrote this' >> \"$log\"\n"
            "printf '[ 50%%] half'\n"))
        result = self.install("-i", timeout=LIMIT)
        self.assertEqual(0, result.returncode, result)
        log = self.sandbox.log()
        self.assertRegex(log, r"%sno newline at the end\n%sexecCmd: \./installer/"
                              r"check_disk_space\.sh 2>&1 \[0\]\n" % (STAMP, STAMP))
        self.assertRegex(log, r"backend wrote this\n%sexec_with_progress: \./installer-cli "
                              r".* 0\n" % STAMP)


class InteractiveRun(TerminalTestCase, Leftovers):
    """The same in the wizard: the busy indicator of the package installation
    and the progress bar of the backend end, and the finish screen comes."""

    def setUp(self):
        super().setUp()
        self.track_leftovers()
        self.medium.fake_all()

    def test_scripts_and_backend_that_leave_processes(self):
        self.medium.behave(Medium.PM, out="m gcc\n", call=1, script=self.leave("setsid sleep 1000"))
        self.medium.behave(Medium.PM, code=0, call=2,
                           script=self.leave() + "sleep 0.5; printf noise >&2\n")
        self.medium.behave(Medium.BACKEND, script=(
            self.leave("setsid sleep 1000") + "printf '[ 50%%] half\\n'; sleep 0.5\n"))
        self.start_install()
        self.term.wait_for(WELCOME)
        self.term.send("Enter")
        self.term.wait_for(" Accept ")
        self.term.send("BTab", "Enter")
        self.term.wait_for("Component Installation", timeout=LIMIT)
        self.term.send("Enter")
        self.term.wait_for("Please wait while downloading is in progress", timeout=LIMIT)
        self.term.wait_for("50%", timeout=LIMIT)
        screen = self.term.wait_for(COMPLETED, timeout=LIMIT)
        self.assertNotIn("Please wait", screen)  # indicator and bar have ended
        self.assertNotIn("50%", screen)
        self.term.send("Enter")
        self.assertEqual(0, self.term.wait_exit())

        left = self.leftovers()
        self.assertEqual(3, len(left))
        self.assertTrue(all(alive(pid) for pid in left), left)
        log = self.sandbox.log()
        self.assertNamedInLog(log, left)
        # The script's error output went into the log, without a newline.
        self.assertRegex(log, r"noise\n%scommand \./installer/pm\.sh --install cmc " % STAMP)


class StoppedRuns(SandboxTestCase, Fixture, Leftovers):
    """A stop signal ends what commands left behind, whatever their process
    group or session; a SIGKILL of the installer sends SIGTERM to the
    running backend."""

    def setUp(self):
        super().setUp()
        self.track_leftovers()
        self.medium.fake_all()

    def stop_during_the_backend(self):
        self.gated_backend()
        proc = self.start("-i")
        self.wait_for_backend()
        started = time.monotonic()
        os.kill(self.installer_pid(), signal.SIGTERM)
        proc.communicate(timeout=LIMIT)
        self.assertEqual(143, proc.returncode)
        return time.monotonic() - started

    def assertEndedAndNamed(self, log):
        left = self.leftovers()
        self.assertTrue(left)
        for pid in left:
            self.assertFalse(alive(pid), pid)
            self.assertIn("Sent SIGTERM to process %d (sleep 1000), left behind by a command\n"
                          % pid, log)

    def test_sigterm_ends_what_earlier_commands_left(self):
        self.medium.behave(Medium.PM, script=self.leave("setsid sleep 1000") + self.leave())
        self.stop_during_the_backend()
        log = self.sandbox.log()
        self.assertStoppedBy(signal.SIGTERM, log)
        self.assertEndedAndNamed(log)

    def test_a_leftover_that_ignores_the_signal_is_killed_after_the_grace_time(self):
        self.medium.behave(Medium.PM, script=self.leave(
            "setsid sh -c 'trap \"\" TERM; exec sleep 1000'"))
        took = self.stop_during_the_backend()
        self.assertGreaterEqual(took, 9.5)
        log = self.sandbox.log()
        self.assertEndedAndNamed(log)
        self.assertIn("Process %d did not end within 10 seconds and was killed\n"
                      % self.leftovers()[0], log)
        self.assertTrue(log.endswith("Exiting with code 143\n"))

    def test_sigkill_of_the_installer_sends_sigterm_to_the_backend(self):
        got = os.path.join(self.tmp, "backend-got")
        self.gated_backend(extra="trap 'echo TERM > %s; exit 1' TERM\n" % got)
        proc = self.start("-i")
        group = self.wait_for_backend()
        self.addCleanup(lambda: group_members(group) and os.killpg(group, signal.SIGKILL))
        os.kill(self.installer_pid(), signal.SIGKILL)
        proc.communicate(timeout=LIMIT)
        wait_until(lambda: os.path.exists(got), 5, "the backend's trap")
        with open(got) as f:
            self.assertEqual("TERM\n", f.read())
        wait_until(lambda: group_members(group) == [], 5, "the backend's end")


class UnwritableLog(SandboxTestCase):
    """A log that cannot be written: the run goes on and says so once on
    standard error."""

    def setUp(self):
        super().setUp()
        self.medium.fake_all()

    def test_missing_directory_or_read_only_log_directory(self):
        program = self.medium.program
        cases = [
            ("missing directory", [program, "-i", "--log-path", "/var/log/missing/install.log"],
             NOTICE % ("/var/log/missing/install.log", "No such file or directory")),
            ("read-only /var/log",
             ["sh", "-c", 'mount -o remount,bind,ro /var/log && exec "$@"', "sh", program, "-i"],
             NOTICE % (DEFAULT_LOG, "Read-only file system")),
        ]
        for name, argv, notice in cases:
            with self.subTest(name):
                result = self.sandbox.run(argv, timeout=LIMIT)
                self.assertEqual(0, result.returncode, result)
                self.assertEqual(1, result.stderr.count(notice), result.stderr)
                self.assertIn("Congratulations!", result.stdout)
                self.assertEqual("", self.sandbox.log())


class UnwritableLogInTheWizard(TerminalTestCase):
    """In the wizard the notice never lands on the screens: the finish screen
    shows it, and standard error gets it once the text UI has ended."""

    def setUp(self):
        super().setUp()
        self.medium.fake_all()

    def test_finish_screen_then_standard_error(self):
        path = "/var/log/missing/install.log"
        notice = NOTICE % (path, "No such file or directory")
        self.start_install("--log-path", path)
        screen = self.term.wait_for(WELCOME)
        self.assertNotIn("Warning", screen)
        self.term.send("Enter")
        self.term.wait_for(" Accept ")
        self.term.send("BTab", "Enter")
        screen = self.term.wait_for(COMPLETED, timeout=LIMIT)
        self.assertIn(flatten(notice), flatten(screen))
        self.term.send("Enter")
        self.assertEqual(0, self.term.wait_exit())
        after = self.pane_text()
        self.assertEqual(1, after.count(notice), after)
        self.assertEqual(CONSOLE, self.sandbox.printk())

    def test_a_stop_signal_says_it_too(self):
        path = "/var/log/missing/install.log"
        self.start_install("--log-path", path)
        self.term.wait_for(WELCOME)
        os.kill(pids_of(self.medium.program)[0], signal.SIGTERM)
        self.assertEqual(143, self.term.wait_exit())
        self.assertIn("Installation stopped by signal: SIGTERM " +
                      NOTICE % (path, "No such file or directory"), self.pane_text())

    def pane_text(self):
        """What the program left in the terminal, its history included, as
        words: lines the terminal wrapped are joined."""
        text = self.term._tmux("capture-pane", "-p", "-J", "-S", "-50").stdout
        return re.sub(r"\s+", " ", text)


if __name__ == "__main__":
    unittest.main()
