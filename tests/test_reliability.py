"""The installer where the terminal or the process itself is disturbed: no
terminal, stop signals at a screen and during a backend run, a second
installer beside the first, and scripts that write to their error output
while the screens are up."""

import os
import signal
import subprocess
import time
import unittest

from harness import DEFAULT_LOG, ENGLISH, Medium, SandboxTestCase, TerminalTestCase

PRODUCT = "Corvane Management Console"
WELCOME = "Welcome to %s Installer!" % PRODUCT
CONSOLE = [4, 4, 1, 7]  # the sandbox's console level before every run


def pids_of(program):
    """The processes running the executable `program`."""
    real = os.path.realpath(program)
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            if os.readlink("/proc/%s/exe" % entry) == real:
                found.append(int(entry))
        except OSError:
            pass
    return found


def group_members(pgid):
    """The live processes of process group `pgid` (zombies excluded)."""
    members = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        if fields[0] != "Z" and int(fields[2]) == pgid:
            members.append(int(entry))
    return members


def wait_until(condition, timeout=10.0, what="the condition"):
    deadline = time.monotonic() + timeout
    while not condition():
        if time.monotonic() > deadline:
            raise AssertionError("%s not reached within %.1fs" % (what, timeout))
        time.sleep(0.05)


class Fixture:
    """Shared by the test cases: a gated backend and its traces."""

    def gated_backend(self, extra=""):
        """The fake backend records its process group, reports a step and
        then waits for the gate file (or for ever when there is none)."""
        self.gate = os.path.join(self.tmp, "gate")
        self.backend_group = os.path.join(self.tmp, "backend.pgid")
        self.medium.behave(Medium.BACKEND, script=(
            "%s"
            "cut -d' ' -f5 /proc/$$/stat > %s.tmp && mv %s.tmp %s\n"
            "printf '[ 10%%] copying\\n'\n"
            "while [ ! -e %s ]; do sleep 0.05; done\n"
        ) % (extra, self.backend_group, self.backend_group, self.backend_group, self.gate))

    def wait_for_backend(self):
        wait_until(lambda: os.path.exists(self.backend_group), 15, "the backend's start")
        with open(self.backend_group) as f:
            return int(f.read())

    def start(self, *args, stdin=subprocess.DEVNULL):
        """Starts the installer in the sandbox without waiting for it."""
        env = dict(os.environ, **ENGLISH)
        env.pop("CVN_WRAPPER_LIBREPO", None)
        proc = subprocess.Popen(self.sandbox.command([self.medium.program] + list(args)),
                                stdin=stdin, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                env=env)
        self.addCleanup(self.reap, proc)
        return proc

    def reap(self, proc):
        if proc.poll() is None:
            proc.kill()
        proc.communicate()

    def installer_pid(self):
        wait_until(lambda: len(pids_of(self.medium.program)) == 1, 10, "one running installer")
        return pids_of(self.medium.program)[0]

    def assertStoppedBy(self, sig, log):
        name = signal.Signals(sig).name
        self.assertRegex(log, r"Received %s \(%d\)\n" % (name, sig))
        self.assertIn("Exiting with code %d\n" % (128 + sig), log)
        self.assertEqual(CONSOLE, self.sandbox.printk())


class NoTerminal(SandboxTestCase, Fixture):
    """Without -i or -r the screens need a terminal; without one the run ends
    at once with 1, before anything is run or changed."""

    def setUp(self):
        super().setUp()
        self.medium.fake_all()

    def assertRefused(self, code, stderr):
        self.assertEqual(1, code)
        self.assertIn("-i", stderr)
        self.assertIn("-r", stderr)
        self.assertEqual([], self.medium.calls())
        self.assertEqual(CONSOLE, self.sandbox.printk())
        log = self.sandbox.log()
        self.assertIn("Exiting with code 1\n", log)
        self.assertNotIn("Unattended", log)

    def test_input_from_dev_null_or_a_file(self):
        result = self.install()
        self.assertRefused(result.returncode, result.stderr)
        self.assertIn("not a terminal", result.stderr)

    def test_input_from_a_pipe_that_stays_open(self):
        read_end, write_end = os.pipe()
        try:
            proc = self.start(stdin=read_end)
            _, err = proc.communicate(timeout=10)
        finally:
            os.close(read_end)
            os.close(write_end)
        self.assertRefused(proc.returncode, err.decode())

    def test_unattended_runs_need_no_terminal(self):
        self.assertEqual(0, self.install("-i").returncode)


class UnusableTerminalType(TerminalTestCase):
    """Standard input and output are a terminal, but TERM does not describe
    one that can show the screens."""

    def setUp(self):
        super().setUp()
        self.medium.fake_all()

    def test_unset_dumb_and_unknown_terminal_types(self):
        cases = [(["env", "-u", "TERM"], "the terminal type (TERM) is not set"),
                 (["env", "TERM=dumb"], "cannot show full screens: dumb"),
                 (["env", "TERM=no-such-terminal"], "unknown: no-such-terminal")]
        for prefix, reason in cases:
            with self.subTest(prefix=prefix):
                self.term.start(self.sandbox.command(prefix + [self.medium.program]))
                self.assertEqual(1, self.term.wait_exit())
                self.assertIn("-i installs or upgrades, -r removes", self.term.screen())
                self.assertEqual([], self.medium.calls())
                self.assertEqual(CONSOLE, self.sandbox.printk())
                log = self.sandbox.log()
                self.assertIn(reason, log)
                self.assertTrue(log.endswith("Exiting with code 1\n"))
                self.term.close()
                os.unlink(self.sandbox.host_path(DEFAULT_LOG))


class SignalsAtAScreen(TerminalTestCase, Fixture):
    """A stop signal while a screen waits for a key: the terminal gets its
    mode and cursor back, the console level is restored, the log names the
    signal and the exit status is 128 + its number."""

    def setUp(self):
        super().setUp()
        self.medium.fake_all()
        self.modes = os.path.join(self.tmp, "stty")

    def start_with_modes(self, *args):
        """Runs the installer between two readings of the terminal's mode;
        the pane stays alive afterwards, so that its cursor can be read."""
        script = ('stty -g > "$0.before"; "$@"; code=$?; stty -g > "$0.after"; '
                  'echo $code > "$0.code"; exec sleep 120')
        for name in (".before", ".after", ".code"):
            if os.path.exists(self.modes + name):
                os.unlink(self.modes + name)
        self.term.start(["sh", "-c", script, self.modes]
                        + self.sandbox.command([self.medium.program] + list(args)))

    def exit_code(self):
        wait_until(lambda: os.path.exists(self.modes + ".code"), 30, "the installer's end")
        with open(self.modes + ".code") as f:
            return int(f.read())

    def assertTerminalRestored(self):
        with open(self.modes + ".before") as before, open(self.modes + ".after") as after:
            self.assertEqual(before.read(), after.read())
        shown = self.term._tmux("display", "-p", "#{cursor_flag} #{alternate_on}").stdout.split()
        self.assertEqual(["1", "0"], shown)  # cursor visible, normal screen

    def test_each_stop_signal_at_the_welcome_screen(self):
        for sig in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT, signal.SIGQUIT):
            with self.subTest(signal=sig.name):
                self.start_with_modes()
                self.term.wait_for(WELCOME)
                self.assertEqual([3, 4, 1, 7], self.sandbox.printk())
                os.kill(self.installer_pid(), sig)
                self.assertEqual(128 + sig, self.exit_code())
                self.assertTerminalRestored()
                self.assertStoppedBy(sig, self.sandbox.log())
                self.assertIn("Installation stopped by signal: %s" % sig.name, self.term.screen())
                self.term.close()
                os.unlink(self.sandbox.host_path(DEFAULT_LOG))

    def test_sigterm_while_the_backend_draws_the_progress_bar(self):
        self.gated_backend()
        self.start_with_modes()
        self.term.wait_for(WELCOME)
        self.term.send("Enter")
        self.term.wait_for(" Accept ")
        self.term.send("BTab", "Enter")
        group = self.wait_for_backend()
        os.kill(self.installer_pid(), signal.SIGTERM)
        self.assertEqual(143, self.exit_code())
        self.assertTerminalRestored()
        self.assertStoppedBy(signal.SIGTERM, self.sandbox.log())
        self.assertEqual([], group_members(group))


class SignalsDuringABackendRun(SandboxTestCase, Fixture):
    """An unattended run stopped while the backend runs: the backend's whole
    process group gets the signal and is waited for."""

    def setUp(self):
        super().setUp()
        self.medium.fake_all()

    def test_each_stop_signal_reaches_the_backend(self):
        for sig in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT, signal.SIGQUIT):
            with self.subTest(signal=sig.name):
                if os.path.exists(self.tmp + "/backend.pgid"):
                    os.unlink(self.tmp + "/backend.pgid")
                self.gated_backend()
                proc = self.start("-i")
                group = self.wait_for_backend()
                os.kill(self.installer_pid(), sig)
                out, err = proc.communicate(timeout=15)
                self.assertEqual(128 + sig, proc.returncode)
                self.assertEqual([], group_members(group))
                log = self.sandbox.log()
                self.assertStoppedBy(sig, log)
                self.assertIn("Sent %s to the running command" % sig.name, log)
                self.assertIn("Installation stopped by signal: %s" % sig.name, err.decode())
                self.assertNotIn("Completed", out.decode())

    def test_a_backend_that_ignores_the_signal_is_killed_after_the_grace_time(self):
        self.gated_backend(extra="trap '' TERM\n")
        proc = self.start("-i")
        group = self.wait_for_backend()
        started = time.monotonic()
        os.kill(self.installer_pid(), signal.SIGTERM)
        proc.communicate(timeout=30)
        self.assertGreaterEqual(time.monotonic() - started, 9.5)
        self.assertEqual(143, proc.returncode)
        self.assertEqual([], group_members(group))
        self.assertIn("did not end within 10 seconds and was killed", self.sandbox.log())

    def test_an_undisturbed_run_ends_as_before(self):
        self.gated_backend()
        open(os.path.join(self.tmp, "gate"), "w").close()
        result = self.install("-i")
        self.assertEqual(0, result.returncode, result)
        self.assertNotIn("Received", self.sandbox.log())


class OneInstallerAtATime(SandboxTestCase, Fixture):
    """Runs in one sandbox share its lock directory, as runs on one host do."""

    def setUp(self):
        super().setUp()
        self.medium.fake_all()
        self.gated_backend()

    def test_a_second_installer_is_refused_while_the_first_runs(self):
        first = self.start("-i")
        self.wait_for_backend()
        calls = len(self.medium.calls())
        holder = self.installer_pid()

        second = self.install("-i")
        self.assertEqual(1, second.returncode)
        self.assertIn("Another installer is already running (process %d)" % holder,
                      second.stderr)
        self.assertEqual(calls, len(self.medium.calls()))  # no script, no backend

        open(self.gate, "w").close()
        first.communicate(timeout=30)
        self.assertEqual(0, first.returncode)
        self.assertEqual(0, self.install("-i").returncode)  # a later run proceeds
        self.assertEqual(os.listdir(os.path.join(self.sandbox.root, "run", "corvane-mc")),
                         ["install.lock"])

    def test_a_killed_holder_never_blocks_the_next_run(self):
        # The backend ignores the SIGTERM it gets when the installer dies, so
        # that it still runs while the next installer starts.
        self.gated_backend(extra="trap '' TERM\n")
        first = self.start("-i")
        group = self.wait_for_backend()
        self.addCleanup(os.killpg, group, signal.SIGKILL)
        os.kill(self.installer_pid(), signal.SIGKILL)
        first.wait(timeout=10)
        # The killed installer's backend still runs: it must not hold the lock.
        self.assertNotEqual([], group_members(group))
        self.medium.behave(Medium.BACKEND, call=2)
        self.assertEqual(0, self.install("-i").returncode)


class ALockNoUserCanSubvert(SandboxTestCase, Fixture):
    """The lock and the run's records live in /run/corvane-mc, a directory
    only root can change: no other user can redirect the installer's writes
    through it or hold the lock, and a place that others could have changed
    is refused with its path named."""

    def setUp(self):
        super().setUp()
        self.medium.fake_all()
        self.run_dir = os.path.join(self.sandbox.root, "run")
        self.state = os.path.join(self.run_dir, "corvane-mc")
        os.makedirs(self.run_dir, exist_ok=True)
        os.chmod(self.run_dir, 0o755)
        self.victim = os.path.join(self.tmp, "victim")
        with open(self.victim, "w") as f:
            f.write("root's own file\n")

    def test_a_user_can_neither_plant_nor_hold_anything(self):
        planted = self.sandbox.run(["sh", "-c", "mkdir /run/corvane-mc || ln -s %s /run/corvane-mc;"
                                    " exec 9>/run/corvane-mc.lock && flock 9 && echo held"
                                    % self.victim], user="nobody")
        self.assertNotEqual(0, planted.returncode)
        self.assertNotIn("held", planted.stdout)
        result = self.install("-i")
        self.assertEqual(0, result.returncode, result)
        st = os.stat(self.state)
        self.assertEqual((0, 0o700), (st.st_uid, st.st_mode & 0o777))
        self.assertEqual(["install.lock"], os.listdir(self.state))

    def test_an_unsafe_place_is_refused_and_nothing_is_written_through_it(self):
        nobody = 65534

        def link_dir():
            os.symlink(self.tmp, self.state)

        def users_dir():
            os.mkdir(self.state)
            os.chown(self.state, nobody, nobody)

        def open_dir():
            os.mkdir(self.state)
            os.chmod(self.state, 0o1777)

        def open_run():
            os.chmod(self.run_dir, 0o777)

        def linked_lock():
            os.mkdir(self.state, 0o700)
            os.symlink(self.victim, os.path.join(self.state, "install.lock"))

        cases = [(link_dir, "/run/corvane-mc", "it is a symbolic link"),
                 (users_dir, "/run/corvane-mc", "it is not owned by root"),
                 (open_dir, "/run/corvane-mc", "users other than root can write to it"),
                 (open_run, "/run", "users other than root can write to it"),
                 (linked_lock, "/run/corvane-mc/install.lock", "it is a symbolic link")]
        for make, where, reason in cases:
            with self.subTest(reason=reason, where=where):
                make()
                result = self.install("-i")
                self.assertEqual(1, result.returncode, result)
                self.assertIn("lock cannot be placed safely: %s: %s." % (where, reason),
                              result.stderr)
                self.assertEqual([], self.medium.calls())
                with open(self.victim) as f:
                    self.assertEqual("root's own file\n", f.read())
                self.assertIn("Exiting with code 1\n", self.sandbox.log())
                os.chmod(self.run_dir, 0o755)
                subprocess.run(["rm", "-rf", self.state], check=True)


class RecoveryAfterAKill(TerminalTestCase, Fixture):
    """A run killed with SIGKILL cannot put anything back; the next run
    finds the records it left: it puts the console level back and says in
    the log that the previous run ended without its exit entry.  Orderly
    ends leave no record."""

    def setUp(self):
        super().setUp()
        self.medium.fake_all()
        self.state = os.path.join(self.sandbox.root, "run", "corvane-mc")

    def records(self):
        return sorted(f for f in os.listdir(self.state) if f != "install.lock")

    def test_the_console_level_lowered_by_a_killed_run_is_put_back(self):
        self.start_install()
        self.term.wait_for(WELCOME)
        self.assertEqual([3, 4, 1, 7], self.sandbox.printk())
        pid = self.installer_pid()
        os.kill(pid, signal.SIGKILL)
        wait_until(lambda: not pids_of(self.medium.program), 10, "the installer's end")
        self.assertEqual([3, 4, 1, 7], self.sandbox.printk())
        self.assertEqual(["console-level", "run"], self.records())

        result = self.install("-i")  # an unattended run mends it as well
        self.assertEqual(0, result.returncode, result)
        self.assertEqual(CONSOLE, self.sandbox.printk())
        log = self.sandbox.log()
        self.assertIn("The previous run (process %d, started " % pid, log)
        self.assertIn("ended without its exit entry", log)
        self.assertIn("Console printk level put back to 4 4 1 7: process %d lowered it" % pid, log)
        self.assertEqual([], self.records())

        # The level is not taken for the original one by the next wizard.
        self.start_install()
        self.term.wait_for(WELCOME)
        self.term.send("Escape")
        self.term.wait_for("Cancel")

    def test_orderly_ends_leave_no_record(self):
        self.gated_backend()
        open(self.gate, "w").close()
        ends = [("complete", None, 0), ("an error", (Medium.BACKEND, 1), 1),
                ("a stopping check", (Medium.DISK, 2), 10)]
        for what, behaviour, code in ends:
            with self.subTest(end=what):
                if behaviour:
                    self.medium.behave(behaviour[0], code=behaviour[1])
                self.assertEqual(code, self.install("-i").returncode)
                self.assertEqual([], self.records())
        with self.subTest(end="a stop signal at a screen"):
            self.start_install()
            self.term.wait_for(WELCOME)
            os.kill(self.installer_pid(), signal.SIGTERM)
            self.assertEqual(143, self.term.wait_exit())
            self.assertEqual([], self.records())
            self.assertEqual(CONSOLE, self.sandbox.printk())
        self.assertNotIn("ended without its exit entry", self.sandbox.log())
        self.assertNotIn("put back to", self.sandbox.log())


class ClosedStandardStreams(SandboxTestCase):
    """Started with standard output and error closed, the installer writes
    its messages nowhere rather than into the first file it opens."""

    def test_messages_never_land_in_a_file_of_the_installer(self):
        self.medium.fake_all()
        self.medium.behave(Medium.DISK, out="Not enough disk space.\n", code=2)
        for redirection in ("<&- >&- 2>&-", ">&-", "2>&-"):
            with self.subTest(redirection=redirection):
                result = self.sandbox.run(["sh", "-c", '"$0" -i %s; echo "code $?"'
                                           % redirection, self.medium.program])
                self.assertIn("code 10", result.stdout)
                lock = os.path.join(self.sandbox.root, "run", "corvane-mc", "install.lock")
                with open(lock) as f:
                    self.assertRegex(f.read(), r"^\d+\n$")
                self.assertIn("Not enough disk space.", self.sandbox.log())


class ScriptsDoNotScribble(TerminalTestCase):
    """What the medium's scripts write to their error output goes to the log
    while the screens are up, and to standard error in unattended runs."""

    NOISE = "echo noise-from-pm-script >&2\n"

    def setUp(self):
        super().setUp()
        self.medium.fake_all()
        self.medium.behave(Medium.PM, script=self.NOISE)

    def test_interactive_run_keeps_the_screen_clean(self):
        self.start_install()
        self.term.wait_for(WELCOME)
        self.term.send("Enter")
        self.term.wait_for(" Accept ")
        self.term.send("BTab", "Enter")
        screen = self.term.wait_for("%s Installation Completed" % PRODUCT, timeout=20)
        self.assertNotIn("noise-from-pm-script", screen)
        self.assertIn("noise-from-pm-script\n", self.sandbox.log())
        self.term.send("Enter")
        self.assertEqual(0, self.term.wait_exit())

    def test_unattended_run_passes_it_through(self):
        result = self.install("-i")
        self.assertEqual(0, result.returncode, result)
        self.assertIn("noise-from-pm-script", result.stderr)


if __name__ == "__main__":
    unittest.main()
