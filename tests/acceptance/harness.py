"""What the acceptance tests share: the built programs, a private home for each test (its own
XDG folders), an X server and a session bus of its own, waits with a generous bound, and the
programs started as a user starts them.

The programs come from the environment CTest gives (ZR_KEYBOARD, ZRCTL, ZR_README,
ZR_ACCEPTANCE_WORK); nothing here reads or writes the user's own folders or buses.
"""

import os
import shutil
import signal
import socket
import subprocess
import tempfile
import time
import unittest

ZR_KEYBOARD = os.environ.get("ZR_KEYBOARD", "")
ZRCTL = os.environ.get("ZRCTL", "")
README = os.environ.get("ZR_README", "")
WORK = os.environ.get("ZR_ACCEPTANCE_WORK", tempfile.gettempdir())

# Every wait ends as soon as its condition holds; the bound only stops a broken run.
WAIT_SECONDS = 90  # a loaded two-core machine can take long to map the first window


def wait_until(condition, what, seconds=WAIT_SECONDS):
    """Polls condition until it returns something true; fails the test after seconds."""
    deadline = time.monotonic() + seconds
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError("timed out after %d s waiting for %s" % (seconds, what))
        time.sleep(0.05)


def missing_tools(*names):
    return [n for n in names if shutil.which(n) is None]


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Home:
    """A user of their own: HOME and the XDG folders in a scratch folder."""

    def __init__(self):
        os.makedirs(WORK, exist_ok=True)
        self.root = tempfile.mkdtemp(prefix="home-", dir=WORK)
        self.data = os.path.join(self.root, "data")
        self.config = os.path.join(self.root, "config")
        self.runtime = os.path.join(self.root, "run")
        for folder in (self.data, self.config, self.runtime):
            os.makedirs(folder, mode=0o700)
        self.env = dict(os.environ)
        for name in ("DBUS_SESSION_BUS_ADDRESS", "DISPLAY", "WAYLAND_DISPLAY", "ZR_TRACE"):
            self.env.pop(name, None)
        self.env.update({
            "HOME": self.root,
            "XDG_DATA_HOME": self.data,
            "XDG_CONFIG_HOME": self.config,
            "XDG_RUNTIME_DIR": self.runtime,
            "XDG_CACHE_HOME": os.path.join(self.root, "cache"),
            "LC_ALL": "C.UTF-8",
            # No bus of the machine's: a test that wants one starts its own.
            "DBUS_SYSTEM_BUS_ADDRESS": "unix:path=" + os.path.join(self.root, "no-system-bus"),
        })

    def user_folder(self, kind):
        return os.path.join(self.data, "ZR Keyboard", kind)

    def remove(self):
        shutil.rmtree(self.root, ignore_errors=True)


def run(args, home, timeout=60, **kwargs):
    """Runs a program to its end in home's environment; the CompletedProcess."""
    return subprocess.run(args, env=home.env, cwd=home.root, capture_output=True, text=True,
                          timeout=timeout, **kwargs)


def zrctl(home, *args, timeout=60):
    return run([ZRCTL, *args], home, timeout=timeout)


class Background:
    """A program running beside the test, ended (and reaped) by stop()."""

    def __init__(self, args, env, cwd=None, **kwargs):
        self.args = args
        self.process = subprocess.Popen(args, env=env, cwd=cwd, **kwargs)

    def running(self):
        return self.process.poll() is None

    def stop(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        for stream in (self.process.stdout, self.process.stderr):
            if stream is not None:
                stream.close()


def start_xvfb(home):
    """An X server on a free display; sets DISPLAY in home's environment."""
    read_end, write_end = os.pipe()
    server = Background(["Xvfb", "-displayfd", str(write_end), "-nolisten", "tcp",
                         "-screen", "0", "1280x1024x24"], home.env, pass_fds=(write_end,),
                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    # Xvfb writes the display number once it accepts clients.
    with os.fdopen(read_end) as pipe:
        number = pipe.readline().strip()
    if not number:
        server.stop()
        raise AssertionError("Xvfb did not start")
    home.env["DISPLAY"] = ":" + number
    return server


def start_session_bus(home):
    """A private session bus; sets DBUS_SESSION_BUS_ADDRESS in home's environment."""
    bus = Background(["dbus-daemon", "--session", "--nofork", "--print-address=1"], home.env,
                     stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    address = bus.process.stdout.readline().strip()
    if not address:
        bus.stop()
        raise AssertionError("dbus-daemon did not start")
    home.env["DBUS_SESSION_BUS_ADDRESS"] = address
    return bus


class HomeTest(unittest.TestCase):
    """A test with its own home, removed afterwards."""

    def setUp(self):
        for program in (ZRCTL, ZR_KEYBOARD):
            if not program or not os.access(program, os.X_OK):
                self.fail("the built programs are not given (run through CTest): %r" % program)
        self.home = Home()
        self.addCleanup(self.home.remove)


def selected_profile(home, kind):
    """The selected profile document of a kind's user folder (None while there is none)."""
    import json
    folder = home.user_folder(kind)
    try:
        with open(os.path.join(folder, "ProfileList.ini"), encoding="utf-8") as f:
            listing = json.load(f)
        entry = listing["profilelist"][listing["profileselect"]]
        with open(os.path.join(folder, entry["profileUUID"] + ".Json"), encoding="utf-8") as f:
            return json.load(f)
    except (OSError, ValueError, KeyError, IndexError):
        return None


def light_info(home, kind):
    """The LightInfo record of a kind's selected profile, or None."""
    document = selected_profile(home, kind)
    try:
        return document["Device"][0]["LightInfo"]
    except (TypeError, KeyError, IndexError):
        return None


def selected_index(home, kind):
    """The position of the selected profile in a kind's list file (None while unreadable)."""
    import json
    try:
        with open(os.path.join(home.user_folder(kind), "ProfileList.ini"), encoding="utf-8") as f:
            return json.load(f)["profileselect"]
    except (OSError, ValueError, KeyError):
        return None


def start_program_named(home, name):
    """A long sleep started under the given name (a link of that name in home); stop() ends it."""
    sleep = shutil.which("sleep")
    link = os.path.join(home.root, name)
    if not os.path.lexists(link):
        os.symlink(sleep, link)
    return Background([link, "600"], home.env, cwd=home.root)
