"""Test harness for the installer's black-box and terminal tests.

Everything a test changes stays in a temporary directory:

- `Medium` builds a throwaway installation medium: the built program in
  bin/install, and either the real sample medium's files or fake scripts and a
  fake backend that record how they were called (`Medium.calls`).
- `Sandbox` runs a command in a private mount namespace (scripts/sandbox-run)
  where /usr and /etc are overlaid, and /var/log and /proc/sys/kernel/printk
  are replaced by per-test files, so no test changes the host.
- `Terminal` drives an interactive run in a real terminal: a tmux server of
  its own at a fixed size, send-keys, capture-pane, bounded waits, and the
  screen in every failure message.

The build directory comes from CVN_BUILD_DIR (set by CTest), else ../build.
"""

import atexit
import itertools
import os
import re
import shlex
import shutil
import subprocess
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE_DIR = os.path.dirname(HERE)
BUILD_DIR = os.environ.get("CVN_BUILD_DIR", os.path.join(SOURCE_DIR, "build"))
PROGRAM = os.path.join(BUILD_DIR, "bin", "install")
SAMPLE_MEDIUM = os.path.join(BUILD_DIR, "medium")
SANDBOX_RUN = os.path.join(SOURCE_DIR, "scripts", "sandbox-run")
TOOLS_DIR = os.path.join(BUILD_DIR, "tools")

DIST_DIR = os.path.join(BUILD_DIR, "dist")
DIST_SCRIPT = os.path.join(SOURCE_DIR, "scripts", "dist.sh")

INSTALLED_MANIFEST = "/usr/share/corvane-management-console/Manifest"
DEFAULT_LOG = "/var/log/corvane-mc-install.log"

# The language of a run unless a test chooses one: the English texts,
# whatever the caller's environment says (empty variables count as unset).
ENGLISH = {"LANG": "C.UTF-8", "LC_ALL": "", "LC_MESSAGES": "", "LANGUAGE": ""}

# A log entry's stamp: 2012-03-05T14:07:09+0100 and ": ".
STAMP = r"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d{4}: "


def flatten(text):
    """`text` as words: window frames, scroll bars and line breaks become
    blanks and runs of blanks one blank, so wrapped texts can be matched."""
    out = []
    for ch in text:
        code = ord(ch)
        if 0x2190 <= code <= 0x21FF or 0x2500 <= code <= 0x25FF:
            ch = " "
        out.append(ch)
    return " ".join("".join(out).split())


def tool(name):
    """Path of a program built from tools/."""
    return os.path.join(TOOLS_DIR, name)


class TempDirTestCase(unittest.TestCase):
    """A test case with a fresh temporary directory in self.tmp."""

    def setUp(self):
        super().setUp()
        self.tmp = tempfile.mkdtemp(prefix="cvn-test-")
        self.addCleanup(shutil.rmtree, self.tmp, True)


# ---------------------------------------------------------------------------
# The library as another installer meets it: installed into a prefix

_installed_prefix = None


def installed_package():
    """Installs the library (cmake --install of the build) into a temporary
    prefix, once per test process; returns the prefix.  Clients are built
    against that tree only, never against the build tree."""
    global _installed_prefix
    if _installed_prefix is None:
        prefix = tempfile.mkdtemp(prefix="cvn-prefix-")
        atexit.register(shutil.rmtree, prefix, True)
        subprocess.run(["cmake", "--install", BUILD_DIR, "--prefix", prefix], check=True,
                       capture_output=True, timeout=120)
        _installed_prefix = prefix
    return _installed_prefix


def package_env(prefix=None):
    """The environment in which pkg-config finds the installed package."""
    prefix = prefix or installed_package()
    env = dict(os.environ)
    env["PKG_CONFIG_PATH"] = os.path.join(prefix, "lib", "pkgconfig")
    return env


def build_client(source, output_dir=None, std="c11"):
    """Compiles the C program `source` (a path, or a name under
    tests/clients/) as another installer would:
    cc client.c $(pkg-config --cflags --libs --static cvninst).  Returns the
    program's path; fails with the compiler's messages."""
    if not os.path.isabs(source):
        source = os.path.join(HERE, "clients", source)
    prefix = installed_package()
    if output_dir is None:
        output_dir = os.path.join(prefix, "clients")
    os.makedirs(output_dir, exist_ok=True)
    program = os.path.join(output_dir, os.path.splitext(os.path.basename(source))[0])
    env = package_env(prefix)
    flags = subprocess.run(["pkg-config", "--cflags", "--libs", "--static", "cvninst"], env=env,
                           check=True, capture_output=True, text=True).stdout.split()
    proc = subprocess.run(["cc", "-std=" + std, "-Wall", "-Wextra", "-Werror", "-o", program,
                           source] + flags, env=env, capture_output=True, text=True, timeout=120)
    if proc.returncode != 0:
        raise AssertionError("building %s against the installed library failed:\n%s%s"
                             % (source, proc.stdout, proc.stderr))
    return program


# ---------------------------------------------------------------------------
# The release files

def dist_file(suffix):
    """The file of the build's dist/ (the dist target's output) whose name
    ends in `suffix`: ".run", ".tar.gz" or "SHA256SUMS"."""
    found = sorted(f for f in os.listdir(DIST_DIR) if f.endswith(suffix))
    if len(found) != 1:
        raise AssertionError("%s holds %r, not one file ending in %s (cmake --build %s --target dist)"
                             % (DIST_DIR, found, suffix, BUILD_DIR))
    return os.path.join(DIST_DIR, found[0])


def pack(medium_dir, out_dir):
    """Packs the medium in `medium_dir` as a release does (scripts/dist.sh)
    into `out_dir`; returns the path of the .run archive."""
    proc = subprocess.run(["sh", DIST_SCRIPT, "--arch", "x86_64", medium_dir, out_dir],
                          capture_output=True, text=True, timeout=120)
    if proc.returncode != 0:
        raise AssertionError("packing %s failed:\n%s%s" % (medium_dir, proc.stdout, proc.stderr))
    return proc.stdout.splitlines()[-1]


def packed_variant(root, version=None, **files):
    """The sample medium copied to root/medium, at another `version` (its
    Manifest and payload) and with `files` ({relative path: script})
    replaced, packed into root/dist; returns the .run archive's path."""
    medium = Medium(os.path.join(root, "medium")).copy_sample()
    if version is not None:
        with open(medium.path("Manifest")) as f:
            manifest = f.read()
        medium.write("Manifest", re.sub(r"(?m)^version .*$", "version " + version, manifest))
        medium.write("payload/share/VERSION", version + "\n")
    for relative, content in files.items():
        medium.write(relative, content, 0o755)
    return pack(medium.root, os.path.join(root, "dist"))


def damaged(run_file, out, how="flipped"):
    """A copy of `run_file` at `out` with its payload damaged: a byte flipped
    near the end, or the last kilobyte cut off (an interrupted download)."""
    with open(run_file, "rb") as f:
        data = bytearray(f.read())
    if how == "flipped":
        data[-1000] ^= 0xFF
    else:
        del data[-1024:]
    with open(out, "wb") as f:
        f.write(data)
    return out


# A disk-space check that finds too little room, as the medium's script
# reports it.
DISK_MESSAGE = ("Not enough disk space for /usr/bin (file system mounted on /usr): "
                "2048 KB needed, 12 KB free.")
FULL_DISK = "#!/bin/sh\necho %r\nexit 2\n" % DISK_MESSAGE


def tree(root):
    """The files under `root` as {relative path: (bytes, executable)}, with
    directories as {relative path/: None}."""
    found = {}
    for top, dirs, files in os.walk(root):
        rel_top = os.path.relpath(top, root)
        for d in dirs:
            found[os.path.normpath(os.path.join(rel_top, d)) + "/"] = None
        for f in files:
            path = os.path.join(top, f)
            with open(path, "rb") as fh:
                found[os.path.normpath(os.path.join(rel_top, f))] = (
                    fh.read(), bool(os.stat(path).st_mode & 0o111))
    return found


# ---------------------------------------------------------------------------
# Fake programs that record their calls

# One call of a fake program leaves a directory calls/NNNN with the argument
# vector (argv0 included, NUL-separated), the working directory and the
# environment (NUL-separated).  What the program prints and its exit code come
# from behaviour/<name>/<k>.out and <k>.code for its k-th call (counted from
# 1); past the last k given, the last one applies again.  A .sh file of the
# same number, if present, is run (sourced) instead of printing.
_FAKE_TEMPLATE = r"""#!/bin/sh
calls=%(calls)s
beh=%(behaviour)s/%(name)s
mkdir -p "$calls"
n=$(ls "$calls" | wc -l)
rec="$calls/$(printf %%04d "$n")"
mkdir "$rec"
printf '%%s\0' %(name)s "$@" > "$rec/argv"
pwd > "$rec/cwd"
env -0 > "$rec/env"
k=$(ls "$calls" | while read -r c; do [ "$(head -c %(namelen)d "$calls/$c/argv")" = %(name)s ] && echo x; done | wc -l)
while [ "$k" -gt 1 ] && [ ! -e "$beh/$k.code" ] && [ ! -e "$beh/$k.sh" ]; do k=$((k - 1)); done
if [ -f "$beh/$k.sh" ]; then . "$beh/$k.sh"; fi
if [ -f "$beh/$k.out" ]; then cat "$beh/$k.out"; fi
code=0
if [ -f "$beh/$k.code" ]; then code=$(cat "$beh/$k.code"); fi
exit "$code"
"""


class Call:
    """One recorded call of a fake program."""

    def __init__(self, path):
        with open(os.path.join(path, "argv"), "rb") as f:
            parts = f.read().split(b"\0")[:-1]
        self.name = parts[0].decode()
        self.args = [p.decode("utf-8", "replace") for p in parts[1:]]
        with open(os.path.join(path, "cwd")) as f:
            self.cwd = f.read().rstrip("\n")
        with open(os.path.join(path, "env"), "rb") as f:
            entries = f.read().split(b"\0")[:-1]
        self.env = dict(e.decode("utf-8", "replace").split("=", 1) for e in entries if b"=" in e)

    def __repr__(self):
        return "Call(%s %s)" % (self.name, " ".join(self.args))


class Medium:
    """A throwaway installation medium in `root`.

    Medium(root) copies the built program to root/bin/install.  Then either
    copy_sample() brings the real sample medium's files, or fake(...) puts
    recording fakes in place of the backend and the scripts.
    """

    BACKEND = "installer-cli"
    PM = "installer/pm.sh"
    SELINUX = "installer/check_selinux.sh"
    DISK = "installer/check_disk_space.sh"

    def __init__(self, root, program=PROGRAM):
        self.root = root
        self.calls_dir = os.path.join(root, ".calls")
        self.behaviour_dir = os.path.join(root, ".behaviour")
        os.makedirs(os.path.join(root, "bin"), exist_ok=True)
        os.makedirs(os.path.join(root, "installer"), exist_ok=True)
        os.makedirs(os.path.join(root, "resources"), exist_ok=True)
        self.program = os.path.join(root, "bin", "install")
        shutil.copy2(program, self.program)

    def path(self, relative):
        return os.path.join(self.root, relative)

    def copy_sample(self):
        """Copies every file of the built sample medium except its program."""
        for entry in os.listdir(SAMPLE_MEDIUM):
            if entry == "bin":
                continue
            src = os.path.join(SAMPLE_MEDIUM, entry)
            dst = self.path(entry)
            if os.path.isdir(src):
                shutil.copytree(src, dst, symlinks=True, dirs_exist_ok=True)
            else:
                shutil.copy2(src, dst)
        return self

    def write(self, relative, content, mode=0o644):
        path = self.path(relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write(content)
        os.chmod(path, mode)
        return path

    def _fake_script(self, name):
        return _FAKE_TEMPLATE % {
            "calls": shlex.quote(self.calls_dir),
            "behaviour": shlex.quote(self.behaviour_dir),
            "name": shlex.quote(name),
            "namelen": len(name.encode()),
        }

    def fake(self, relative):
        """Puts a recording fake program at `relative` (exit 0, no output)."""
        return self.write(relative, self._fake_script(os.path.basename(relative)), 0o755)

    def fake_host(self, sandbox, path):
        """Puts a recording fake program at the absolute `path` (under an
        overlaid directory such as /usr or /etc) as `sandbox` shows the host:
        it exists only inside the sandbox.  Its calls are recorded with this
        medium's, and behave(path, ...) sets what it does."""
        real = sandbox.put(path, self._fake_script(os.path.basename(path)))
        os.chmod(real, 0o755)
        return real

    def fake_all(self, license_text="Sample license.\n", manifest="name=sample\n"):
        """A medium of fakes: backend, the three scripts, LICENSE and Manifest."""
        for relative in (self.BACKEND, self.PM, self.SELINUX, self.DISK):
            self.fake(relative)
        self.behave(self.SELINUX, code=1)  # no SELinux unless a test says so
        if license_text is not None:
            self.write("LICENSE", license_text)
        if manifest is not None:
            self.write("Manifest", manifest)
        return self

    def behave(self, relative, out=None, code=0, call=1, script=None):
        """What the fake at `relative` does on its `call`-th call (and later
        ones, until a later call is given): print `out`, run the shell
        `script` (sourced), exit with `code`."""
        d = os.path.join(self.behaviour_dir, os.path.basename(relative))
        os.makedirs(d, exist_ok=True)
        with open(os.path.join(d, "%d.code" % call), "w") as f:
            f.write("%d\n" % code)
        if out is not None:
            with open(os.path.join(d, "%d.out" % call), "w") as f:
                f.write(out)
        if script is not None:
            with open(os.path.join(d, "%d.sh" % call), "w") as f:
                f.write(script)

    def calls(self, name=None):
        """The recorded calls in order, optionally only those of `name`."""
        if not os.path.isdir(self.calls_dir):
            return []
        found = [Call(os.path.join(self.calls_dir, c)) for c in sorted(os.listdir(self.calls_dir))]
        return [c for c in found if name is None or c.name == os.path.basename(name)]


# ---------------------------------------------------------------------------
# The sandbox


class Result:
    def __init__(self, returncode, stdout, stderr):
        self.returncode = returncode
        self.stdout = stdout
        self.stderr = stderr

    def __repr__(self):
        return "Result(code=%r, stdout=%r, stderr=%r)" % (self.returncode, self.stdout, self.stderr)


class Sandbox:
    """Private view of the host for one test, kept in `root`.

    Overlaid directories (default /usr and /etc) keep the host's content
    visible while every change lands in root/upper/<path>; /var/log is
    root/varlog; /proc/sys/kernel/printk is the file root/printk; /run is
    root/run, shared by every run in this sandbox (the installer's lock and
    records are in root/run/corvane-mc).
    """

    def __init__(self, root, overlays=("/usr", "/etc"), printk="4 4 1 7"):
        self.root = root
        os.makedirs(os.path.join(root, "varlog"), exist_ok=True)
        with open(os.path.join(root, "overlays"), "w") as f:
            f.write("".join(p + "\n" for p in overlays))
        self.set_printk(printk)

    # -- the replaced host paths
    def set_printk(self, text):
        with open(os.path.join(self.root, "printk"), "w") as f:
            f.write(text + "\n")

    def printk(self):
        """The fake printk setting as four integers."""
        with open(os.path.join(self.root, "printk")) as f:
            return [int(v) for v in f.read().split()]

    def host_path(self, path):
        """Where a change under an overlaid path or /var/log lands."""
        if path == "/var/log" or path.startswith("/var/log/"):
            return os.path.join(self.root, "varlog", path[len("/var/log/"):])
        return os.path.join(self.root, "upper", path.lstrip("/"))

    def exists(self, path):
        """Whether `path` exists as the sandboxed host sees it (changes only)."""
        return os.path.lexists(self.host_path(path))

    def put(self, path, content):
        """Creates a file as the sandboxed host will see it."""
        real = self.host_path(path)
        os.makedirs(os.path.dirname(real), exist_ok=True)
        with open(real, "w") as f:
            f.write(content)
        return real

    def log(self, path=DEFAULT_LOG):
        """The text of a log file written in the sandbox ("" when absent)."""
        real = self.host_path(path) if path.startswith("/var/log/") else path
        try:
            with open(real, encoding="utf-8", errors="replace") as f:
                return f.read()
        except FileNotFoundError:
            return ""

    # -- running commands
    def command(self, argv, user=None):
        """The argument vector that runs `argv` in the sandbox, optionally as
        another user (a name or uid, through setpriv)."""
        inner = list(argv)
        if user is not None:
            inner = ["setpriv", "--reuid=%s" % user, "--regid=%s" % user, "--clear-groups",
                     "--"] + inner
        return [SANDBOX_RUN, self.root] + inner

    def run(self, argv, user=None, env=None, timeout=60, stdin=subprocess.DEVNULL, cwd=None):
        """Runs `argv` in the sandbox and waits for it; returns a Result."""
        full_env = dict(os.environ)
        full_env.pop("CVN_WRAPPER_LIBREPO", None)
        full_env.update(ENGLISH)
        if env:
            full_env.update(env)
        proc = subprocess.run(self.command(argv, user), stdin=stdin, capture_output=True,
                              timeout=timeout, env=full_env, cwd=cwd)
        return Result(proc.returncode, proc.stdout.decode("utf-8", "replace"),
                      proc.stderr.decode("utf-8", "replace"))


class SandboxTestCase(TempDirTestCase):
    """A test case with a sandbox (self.sandbox) and a medium of fakes
    (self.medium) in its temporary directory."""

    overlays = ("/usr", "/etc")

    def setUp(self):
        super().setUp()
        self.sandbox = Sandbox(os.path.join(self.tmp, "sandbox"), overlays=self.overlays)
        self.medium = Medium(os.path.join(self.tmp, "medium"))

    def install(self, *args, **kwargs):
        """Runs the medium's program with `args` in the sandbox."""
        return self.sandbox.run([self.medium.program] + list(args), **kwargs)


# ---------------------------------------------------------------------------
# A real terminal


# Numbers the tmux servers of a test run, so that no two share a socket.
_tmux_servers = itertools.count(1)


class Terminal:
    """A tmux server of its own with one pane of a fixed size.

    start() runs a command in the pane; the pane stays after the command ends
    so that its last screen and exit status can be read.  Each start has a
    server of its own on a socket of its own: a server told to end by
    close() may still hold its socket for a moment, and a new session
    started on that socket then fails with "server exited unexpectedly".
    """

    def __init__(self, workdir, cols=80, rows=25):
        self.workdir = workdir
        self.socket = os.path.join(workdir, "tmux-%d.sock" % next(_tmux_servers))
        self.sockets = []  # of the servers started and not yet ended
        self.config = os.path.join(workdir, "tmux.conf")
        self.status_file = os.path.join(workdir, "tmux.status")
        self.cols = cols
        self.rows = rows
        self.started = False

    def _tmux(self, *args, check=True):
        return subprocess.run(["tmux", "-S", self.socket] + list(args), capture_output=True,
                              text=True, check=check, timeout=30)

    def start(self, argv, env=None):
        """Starts `argv` in a new pane of cols x rows."""
        env_args = []
        for key, value in {"TERM": "screen", **ENGLISH, **(env or {})}.items():
            env_args += ["-e", "%s=%s" % (key, value)]
        # tmux does not always report a dead pane's status, so the command's
        # shell writes it to a file.
        if os.path.exists(self.status_file):
            os.unlink(self.status_file)
        wrapped = ["sh", "-c", '"$@"; echo $? > %s' % shlex.quote(self.status_file), "sh"]
        command = " ".join(shlex.quote(a) for a in wrapped + list(argv))
        # Set before the command starts, so that a command that ends at once
        # still leaves its pane, screen and exit status behind.
        with open(self.config, "w") as f:
            f.write("set -g remain-on-exit on\nset -g status off\nset -g escape-time 0\n"
                    "set -g default-terminal screen\n")
        if self.sockets:
            self.socket = os.path.join(self.workdir, "tmux-%d.sock" % next(_tmux_servers))
        self.sockets.append(self.socket)
        self._tmux("-f", self.config, "new-session", "-d", "-x", str(self.cols), "-y",
                   str(self.rows), *env_args, command)
        self.started = True

    def close(self):
        for socket in self.sockets:
            subprocess.run(["tmux", "-S", socket, "kill-server"], capture_output=True,
                           timeout=30)
        self.sockets = []
        self.started = False

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    # -- reading the screen
    def screen(self):
        """The pane's text, one string with a line per row."""
        return self._tmux("capture-pane", "-p").stdout

    def screen_with_attributes(self):
        """The pane's text with its escape sequences (colours show the focus)."""
        return self._tmux("capture-pane", "-p", "-e").stdout

    def exit_status(self):
        """The command's exit status once it ended, else None."""
        try:
            with open(self.status_file) as f:
                status = f.read().strip()
        except FileNotFoundError:
            return None
        return int(status) if status.isdigit() else None

    # -- waiting
    def wait_for(self, text, timeout=10.0):
        """Waits until `text` is on the screen, also wrapped over several
        rows of a window (see flatten); returns the screen.  Fails with the
        screen when it does not appear within `timeout` seconds."""
        deadline = time.monotonic() + timeout
        while True:
            screen = self.screen()
            if text in screen or flatten(text) in flatten(screen):
                return screen
            if time.monotonic() > deadline:
                raise AssertionError("%r not on the screen after %.1fs; screen:\n%s"
                                     % (text, timeout, screen))
            time.sleep(0.05)

    def wait_gone(self, text, timeout=10.0):
        """Waits until `text` is no longer on the screen; returns the screen."""
        deadline = time.monotonic() + timeout
        while True:
            screen = self.screen()
            if text not in screen and flatten(text) not in flatten(screen):
                return screen
            if time.monotonic() > deadline:
                raise AssertionError("%r still on the screen after %.1fs; screen:\n%s"
                                     % (text, timeout, screen))
            time.sleep(0.05)

    def wait_exit(self, timeout=15.0):
        """Waits for the command to end; returns its exit status."""
        deadline = time.monotonic() + timeout
        while True:
            status = self.exit_status()
            if status is not None:
                return status
            if time.monotonic() > deadline:
                raise AssertionError("the program did not end within %.1fs; screen:\n%s"
                                     % (timeout, self.screen()))
            time.sleep(0.05)

    # -- typing
    def send(self, *keys):
        """Sends tmux key names (Enter, Tab, Escape, F12, Down, Space, ...)."""
        self._tmux("send-keys", *keys)

    def type(self, text):
        self._tmux("send-keys", "-l", text)

    def resize(self, cols, rows):
        """Resizes the pane, as a user resizes the terminal's window."""
        self._tmux("resize-window", "-x", str(cols), "-y", str(rows))


class TerminalTestCase(SandboxTestCase):
    """A sandbox test case with a terminal of `cols` x `rows` in self.term."""

    cols = 80
    rows = 25

    def setUp(self):
        super().setUp()
        self.term = Terminal(self.tmp, self.cols, self.rows)
        self.addCleanup(self.term.close)

    def start_install(self, *args, env=None):
        """Starts the medium's program with `args` in the sandbox, in the terminal."""
        self.term.start(self.sandbox.command([self.medium.program] + list(args)), env=env)
