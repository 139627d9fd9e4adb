"""The Ansible role deploy/ansible/roles/corvane_mc, played with
ansible-playbook against the local host inside the sandbox, with the real
sample medium's archive: what it changes, what it leaves alone, how it
fails, and that it passes ansible-lint."""

import json
import os
import re
import shutil
import signal
import subprocess
import time
import unittest

from harness import (DEFAULT_LOG, DISK_MESSAGE, ENGLISH, FULL_DISK, INSTALLED_MANIFEST, SOURCE_DIR,
                     Medium, Sandbox, TempDirTestCase, damaged, dist_file, packed_variant)

ANSIBLE_DIR = os.path.join(SOURCE_DIR, "deploy", "ansible")
ROLES_DIR = os.path.join(ANSIBLE_DIR, "roles")
ANSIBLE_PLAYBOOK = shutil.which("ansible-playbook") or "ansible-playbook"

PLAYBOOK = """\
- name: Corvane Management Console on this host
  hosts: localhost
  connection: local
  gather_facts: false
  roles:
    - corvane_mc
"""

RECAP = re.compile(r"^localhost\s*: ok=(\d+)\s+changed=(\d+)\s+unreachable=(\d+)\s+failed=(\d+)",
                   re.M)
FATAL = re.compile(r"^fatal: \[localhost\]: FAILED! => (\{.*\})$", re.M)

class Play:
    """One run of ansible-playbook: its exit code, its output, the recap's
    counts and the message of the task that failed."""

    def __init__(self, proc):
        self.returncode = proc.returncode
        self.output = proc.stdout + proc.stderr
        recap = RECAP.search(self.output)
        self.ok, self.changed, self.unreachable, self.failed = (
            [int(n) for n in recap.groups()] if recap else [None] * 4)
        fatal = FATAL.search(self.output)
        self.message = json.loads(fatal.group(1)).get("msg", "") if fatal else None

    def __repr__(self):
        return "Play(code=%r)\n%s" % (self.returncode, self.output)


class AnsibleRole(TempDirTestCase):
    def setUp(self):
        super().setUp()
        self.sandbox = Sandbox(os.path.join(self.tmp, "sandbox"))
        self.work_dir = os.path.join(self.tmp, "work")
        self.home = os.path.join(self.tmp, "home")
        # The controller's temporary files (TMPDIR of ansible-playbook).
        self.controller_tmp = os.path.join(self.tmp, "controller-tmp")
        for d in (self.work_dir, self.home, self.controller_tmp):
            os.makedirs(d)
        self.playbook = os.path.join(self.tmp, "play.yml")
        with open(self.playbook, "w") as f:
            f.write(PLAYBOOK)
        self.config = os.path.join(self.tmp, "ansible.cfg")
        open(self.config, "w").close()

    def variant(self, name, version=None, **files):
        return packed_variant(os.path.join(self.tmp, name), version, **files)

    def play_command(self, run_file, state="present", check=False, **extra):
        """The command line and environment of ansible-playbook playing the
        role on the sandboxed local host; `extra` become role variables
        (corvane_mc_NAME)."""
        variables = {"corvane_mc_run_file": run_file, "corvane_mc_state": state,
                     "corvane_mc_work_dir": self.work_dir}
        variables.update(("corvane_mc_" + k, v) for k, v in extra.items())
        argv = [ANSIBLE_PLAYBOOK, "-i", "localhost,", self.playbook,
                "-e", json.dumps(variables)]
        if check:
            argv.append("--check")
        env = dict(os.environ, **ENGLISH)
        env.update({
            "HOME": self.home,
            "TMPDIR": self.controller_tmp,
            "ANSIBLE_CONFIG": self.config,
            "ANSIBLE_ROLES_PATH": ROLES_DIR,
            "ANSIBLE_LOCAL_TEMP": os.path.join(self.home, "local-tmp"),
            "ANSIBLE_REMOTE_TEMP": os.path.join(self.home, "remote-tmp"),
            "ANSIBLE_PYTHON_INTERPRETER": "/usr/bin/python3",
            "ANSIBLE_NOCOLOR": "1",
            "ANSIBLE_RETRY_FILES_ENABLED": "0",
        })
        return self.sandbox.command(argv), env

    def assertNothingLeft(self):
        self.assertEqual([], os.listdir(self.work_dir), "the copied archive was left")
        self.assertEqual([], os.listdir(self.controller_tmp), "left on the controller")

    def play(self, run_file, state="present", check=False, **extra):
        """Plays the role; see play_command."""
        argv, env = self.play_command(run_file, state, check, **extra)
        proc = subprocess.run(argv, env=env, cwd=self.tmp, stdin=subprocess.DEVNULL,
                              capture_output=True, text=True, timeout=300)
        play = Play(proc)
        self.assertNothingLeft()
        return play

    def installed_manifest(self):
        path = self.sandbox.host_path(INSTALLED_MANIFEST)
        if not os.path.exists(path):
            return None
        with open(path) as f:
            return f.read()

    def runs(self):
        """How many times the installer has started on the host."""
        return self.sandbox.log().count("Installer started.")

    def assertPlayed(self, play, changed):
        self.assertEqual(0, play.returncode, play)
        self.assertEqual(0, play.failed, play)
        if changed:
            self.assertGreater(play.changed, 0, play)
        else:
            self.assertEqual(0, play.changed, play)

    def test_install_again_upgrade_remove_again(self):
        sample = dist_file(".run")
        newer = self.variant("newer", version="5.0.13300.700000")
        # The upgrade goes on past errors (-f); the removal logs elsewhere.
        forced = {"force": True}
        other_log = {"log_path": "/var/log/cmc-fleet.log"}
        steps = [
            # (what, archive, state, variables, changed, installed version after,
            #  installer runs in the default log)
            ("install", sample, "present", {}, True, "5.0.13253.694417", 1),
            ("the same again", sample, "present", forced, False, "5.0.13253.694417", 1),
            ("upgrade", newer, "present", forced, True, "5.0.13300.700000", 2),
            ("remove", newer, "absent", other_log, True, None, 2),
            ("remove again", newer, "absent", other_log, False, None, 2),
        ]
        for what, run_file, state, variables, changed, version, runs in steps:
            with self.subTest(what):
                play = self.play(run_file, state, **variables)
                self.assertPlayed(play, changed)
                manifest = self.installed_manifest()
                if version is None:
                    self.assertIsNone(manifest)
                else:
                    self.assertIn("\nversion %s\n" % version, manifest)
                self.assertEqual(runs, self.runs(), "installer runs")
        log = self.sandbox.log()
        self.assertIn("installer-cli: installation with manifest Manifest", log)
        backend_runs = re.findall(r"exec_with_progress: \./installer-cli .*", log)
        self.assertEqual([False, True, True], ["--force" in r for r in backend_runs])
        removal = self.sandbox.log(other_log["log_path"])
        self.assertEqual(1, removal.count("Installer started."))
        self.assertIn("installer-cli: removal with manifest " + INSTALLED_MANIFEST, removal)

    def test_check_mode_reports_and_changes_nothing(self):
        sample = dist_file(".run")
        newer = self.variant("newer", version="5.0.13300.700000")
        # A path relative to where ansible-playbook runs, as typed in a shell.
        play = self.play(os.path.relpath(sample, self.tmp), check=True)
        self.assertPlayed(play, changed=True)
        self.assertIn("would install", play.output)
        self.assertIsNone(self.installed_manifest())
        self.assertEqual("", self.sandbox.log())

        self.assertPlayed(self.play(sample), changed=True)
        before = self.installed_manifest()
        cases = [
            # (archive, state, what it would do, or None for nothing)
            (sample, "present", None),
            (newer, "present", "would upgrade"),
            (sample, "absent", "would remove"),
        ]
        for run_file, state, would in cases:
            with self.subTest(state=state, would=would):
                play = self.play(run_file, state, check=True)
                self.assertPlayed(play, changed=would is not None)
                if would:
                    self.assertIn(would, play.output)
                self.assertEqual(before, self.installed_manifest())
                self.assertEqual(1, self.runs())

    def test_a_failed_run_fails_the_play_with_the_installers_reason(self):
        cases = [
            # (what, files of the medium, texts of the failure's message)
            ("disk-space check", {Medium.DISK: FULL_DISK},
             ["(exit code 10)", DISK_MESSAGE]),
            ("backend error", {Medium.BACKEND: "#!/bin/sh\nexit 1\n"},
             ["(exit code 1)", "Error during configuration Corvane Management Console",
              "Last lines of %s:" % DEFAULT_LOG, "Exiting with code 1"]),
            ("usage error", {"bin/install": "#!/bin/sh\necho 'install: bad argument -x' >&2\n"
                                            "exit 2\n"},
             ["Usage error (exit code 2)", "install: bad argument -x"]),
            ("signal", {"bin/install": "#!/bin/sh\nkill -TERM $$\n"},
             ["stopped by signal 15 (exit code 143)"]),
            # The archive's own code, passed on here by a stand-in installer.
            ("no directory where programs can run",
             {"bin/install": "#!/bin/sh\necho 'Cannot run the installer: /tmp: noexec' >&2\n"
                             "exit 3\n"},
             ["(exit code 3)", "/tmp: noexec", "Set corvane_mc_work_dir to a directory"]),
        ]
        for what, files, texts in cases:
            with self.subTest(what):
                play = self.play(self.variant(what.replace(" ", "-"), **files))
                self.assertNotEqual(0, play.returncode, play)
                self.assertEqual(1, play.failed, play)
                self.assertIsNotNone(play.message, play)
                for text in texts:
                    self.assertIn(text, play.message)
                self.assertIsNone(self.installed_manifest())

    def test_a_damaged_archive_stops_the_play_before_the_host(self):
        play = self.play(damaged(dist_file(".run"), os.path.join(self.tmp, "damaged.run")))
        self.assertNotEqual(0, play.returncode, play)
        self.assertIn("damaged.run on the controller is damaged or unreadable: "
                      "Error in SHA256 checksums", play.message or "", play)
        self.assertEqual("", self.sandbox.log())

    def test_variables_are_checked_before_anything_else(self):
        sample = dist_file(".run")
        cases = [
            # (what, variables, text of the failure, or None: the play goes on)
            ("state", {"state": "installed"}, "corvane_mc_state must be present or absent"),
            ("not a boolean", {"force": "yes_please"}, "corvane_mc_force must be true or false"),
            ("a number for a boolean", {"force": 1}, "corvane_mc_force must be true or false"),
            ("no archive", {"run_file": ""}, "corvane_mc_run_file must name the .run archive"),
            ("relative work directory", {"work_dir": "var/cache"},
             "corvane_mc_work_dir must be an absolute path"),
            ("$ in the work directory", {"work_dir": "/var/$HOME"},
             "corvane_mc_work_dir must be an absolute path on the hosts without $"),
            ("newline in the log's path", {"log_path": "/var/log/cmc\n.log"},
             "corvane_mc_log_path must be an absolute path"),
            ("relative log path", {"log_path": "cmc.log"},
             "corvane_mc_log_path must be an absolute path"),
            ("log lines", {"log_lines": "many"}, "corvane_mc_log_lines must be a number"),
            ("yes as -e corvane_mc_force=yes gives it", {"force": "yes"}, None),
            ("a YAML boolean", {"force": False}, None),
        ]
        for what, variables, failure in cases:
            with self.subTest(what):
                variables = dict(variables)
                run_file = variables.pop("run_file", sample)
                play = self.play(run_file, check=failure is None, **variables)
                if failure is None:
                    self.assertPlayed(play, changed=True)
                    continue
                self.assertNotEqual(0, play.returncode, play)
                self.assertIn(failure, play.message or "", play)
                tasks = re.findall(r"^TASK \[corvane_mc : (.*?)\]", play.output, re.M)
                self.assertTrue(tasks and all(t.startswith("Check ") for t in tasks),
                                "tasks ran before the checks ended: %r" % tasks)
        self.assertEqual("", self.sandbox.log())

    def test_paths_are_taken_as_they_are(self):
        """A $ in the archive's path (on the controller and as copied) and
        in the log's path is a $, not the value of a variable."""
        run_file = os.path.join(self.tmp, "releases $HOME", "corvane-mc-$HOME-${USER}.run")
        os.makedirs(os.path.dirname(run_file))
        shutil.copy(dist_file(".run"), run_file)
        log_path = "/var/log/cmc-$HOME.log"
        self.assertPlayed(self.play(run_file, log_path=log_path), changed=True)
        self.assertIsNotNone(self.installed_manifest())
        self.assertEqual(1, self.sandbox.log(log_path).count("Installer started."))

    def test_an_interrupted_play_removes_the_copied_archive(self):
        """Ctrl-C in the terminal of ansible-playbook while the installer
        runs: the installer stops, and the work directory on the host goes."""
        started = os.path.join(self.tmp, "backend-started")
        run_file = self.variant("slow-backend", **{
            Medium.BACKEND: "#!/bin/sh\ntouch %s\nexec sleep 60\n" % started})
        argv, env = self.play_command(run_file)
        proc = subprocess.Popen(argv, env=env, cwd=self.tmp, stdin=subprocess.DEVNULL,
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                start_new_session=True)
        try:
            deadline = time.monotonic() + 120
            while not os.path.exists(started) and proc.poll() is None:
                self.assertLess(time.monotonic(), deadline, "the backend did not start")
                time.sleep(0.05)
            self.assertIsNone(proc.poll(), "the play ended before the backend started")
            os.killpg(proc.pid, signal.SIGINT)
            output, _ = proc.communicate(timeout=60)
        finally:
            if proc.poll() is None:
                os.killpg(proc.pid, signal.SIGKILL)
                proc.wait()
        self.assertNotEqual(0, proc.returncode, output)
        self.assertIn("Exiting with code 130", self.sandbox.log())
        self.assertNothingLeft()

    def test_role_and_example_pass_the_checks(self):
        env = dict(os.environ, HOME=self.home, ANSIBLE_CONFIG=self.config,
                   ANSIBLE_ROLES_PATH=ROLES_DIR, **ENGLISH)
        proc = subprocess.run([ANSIBLE_PLAYBOOK, "--syntax-check", "-i", "example-inventory.ini",
                               "example-playbook.yml"], cwd=ANSIBLE_DIR, env=env,
                              capture_output=True, text=True, timeout=120)
        self.assertEqual(0, proc.returncode, proc.stdout + proc.stderr)
        lint = shutil.which("ansible-lint")
        if lint is None:
            self.skipTest("ansible-lint is not installed")
        proc = subprocess.run([lint, "--offline", "--nocolor", "example-playbook.yml",
                               "roles/corvane_mc"], cwd=ANSIBLE_DIR, env=env,
                              capture_output=True, text=True, timeout=300)
        self.assertEqual(0, proc.returncode, proc.stdout + proc.stderr)


if __name__ == "__main__":
    unittest.main()
