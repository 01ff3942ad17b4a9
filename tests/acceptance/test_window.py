"""zr-keyboard --demo as a user starts it: under an X server of its own, on a private session
bus, with private XDG folders. Checked from outside only: the bus name and the answers of its
methods, the lighting-control announcement, the window mapped on the X server, the files
written, and the README's gdbus lines."""

import os
import re
import struct
import subprocess
import unittest

import harness
import readme_commands
from harness import ZR_KEYBOARD, wait_until

SERVICE = "org.zrkeyboard.ZrKeyboard"
PATH = "/org/zrkeyboard/ZrKeyboard"

TOOLS = ("Xvfb", "dbus-daemon", "dbus-monitor", "gdbus", "xwininfo")


def gdbus_call(home, method, *args):
    return harness.run(["gdbus", "call", "--session", "--dest", SERVICE, "--object-path", PATH,
                        "--method", SERVICE + "." + method, *map(str, args)], home, timeout=30)


def name_owned(home):
    result = harness.run(["gdbus", "call", "--session", "--dest", "org.freedesktop.DBus",
                          "--object-path", "/org/freedesktop/DBus", "--method",
                          "org.freedesktop.DBus.NameHasOwner", SERVICE], home, timeout=30)
    return result.returncode == 0 and "true" in result.stdout


def bytes_of(gvariant_text):
    """The bytes of gdbus's printed answer of type ay: ([byte 0x02, 0x00, ...],) or (b'..',)."""
    numbers = re.findall(r"0x([0-9a-fA-F]{2})", gvariant_text)
    if numbers:
        return bytes(int(n, 16) for n in numbers)
    literal = re.search(r"b'((?:[^'\\]|\\.)*)'", gvariant_text)
    if literal:
        return literal.group(1).encode("latin-1").decode("unicode_escape").encode("latin-1")
    return b""


def window_viewable(home, title="ZR Keyboard"):
    """Whether a top-level window of that title is mapped (Qt also names a hidden helper
    window after the program, so each window of the title is asked)."""
    tree = harness.run(["xwininfo", "-root", "-tree"], home, timeout=30)
    for window_id in re.findall(r'^\s*(0x[0-9a-f]+) "%s"' % re.escape(title), tree.stdout, re.M):
        info = harness.run(["xwininfo", "-id", window_id], home, timeout=30)
        if "IsViewable" in info.stdout:
            return True
    return False


class DemoWindow:
    """Xvfb, a session bus, a monitor of the program's signals and zr-keyboard --demo."""

    def __init__(self, home, extra_args=(), bus=True):
        self.home = home
        self.started = []
        self.started.append(harness.start_xvfb(home))
        self.monitor_log = os.path.join(home.root, "signals.log")
        if bus:
            self.started.append(harness.start_session_bus(home))
            # Listening before the program starts, so its announcement at start is seen.
            monitor_out = open(self.monitor_log, "w")
            monitor = harness.Background(
                ["dbus-monitor", "--session",
                 "type='signal',interface='%s',member='LightControlNotice'" % SERVICE],
                home.env, stdout=monitor_out, stderr=subprocess.DEVNULL)
            monitor_out.close()
            self.started.append(monitor)
            wait_until(lambda: os.path.getsize(self.monitor_log) > 0, "dbus-monitor to listen")
        else:
            home.env["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=" + os.path.join(home.root, "nobus")
        self.stderr_path = os.path.join(home.root, "zr-keyboard.stderr")
        with open(self.stderr_path, "w") as err:
            self.program = harness.Background([ZR_KEYBOARD, "--demo", *extra_args], home.env,
                                              cwd=home.root, stdout=subprocess.DEVNULL,
                                              stderr=err)
        self.started.append(self.program)

    def notices(self):
        with open(self.monitor_log, encoding="utf-8", errors="replace") as f:
            text = f.read()
        # Each signal is a header line followed by its argument line "   int32 N".
        return [int(n) for n in re.findall(r"member=LightControlNotice\s*\n\s*int32 (-?\d+)",
                                           text)]

    def stderr(self):
        with open(self.stderr_path, encoding="utf-8", errors="replace") as f:
            return f.read()

    def stop(self):
        for process in reversed(self.started):
            process.stop()


@unittest.skipIf(harness.missing_tools(*TOOLS),
                 "needs %s (scripts/setup.sh installs them)" % ", ".join(TOOLS))
class DemoWindowTest(harness.HomeTest):

    def setUp(self):
        super().setUp()
        self.demo = DemoWindow(self.home)
        self.addCleanup(self.demo.stop)
        wait_until(lambda: name_owned(self.home) or not self.demo.program.running(),
                   "the bus name " + SERVICE)
        self.assertTrue(self.demo.program.running(), self.demo.stderr())

    def test_rules_are_followed_by_the_window_and_zrctl_run_is_refused(self):
        home = self.home
        self.assertEqual(harness.zrctl(home, "profile", "create", "keyboard").returncode, 0)
        # Written while the window runs: it reads the rule file when it changes.
        added = harness.zrctl(home, "rules", "add", "name", "zrkart", "keyboard=profile2")
        self.assertEqual(added.returncode, 0, added.stderr)
        refused = harness.zrctl(home, "rules", "run", "--for", "1")
        self.assertEqual(refused.returncode, 1)
        self.assertIn("already followed by the window (pid", refused.stderr)

        game = harness.start_program_named(home, "zrkart")
        self.addCleanup(game.stop)
        wait_until(lambda: harness.selected_index(home, "keyboard") == 1,
                   "the rule's profile to be selected", seconds=10)
        game.stop()
        wait_until(lambda: harness.selected_index(home, "keyboard") == 0,
                   "the previous profile to come back", seconds=10)

    def test_device_table_over_the_bus(self):
        # The README's example, word for word.
        result = harness.run(["gdbus", "call", "--session", "--dest", SERVICE, "--object-path",
                              PATH, "--method", SERVICE + ".DeviceTable"], self.home)
        self.assertEqual(result.returncode, 0, result.stderr)
        block = bytes_of(result.stdout)
        self.assertEqual(len(block), 1024, result.stdout[:200])
        words = struct.unpack("<256i", block)
        # Version 2.3.0.2, four device pages: mouse, keyboard, mouse pad, headset (the demo's
        # mouse and pad IDs come from the simulator's table extension).
        self.assertEqual(list(words[:5]), [2, 3, 0, 2, 4])
        self.assertEqual(list(words[5:17]), [0x294B, 0x2101, 2, 0x294B, 0x2004, 1,
                                             0x294B, 0x2201, 3, 0x0C76, 0x1630, 7])
        self.assertEqual(set(words[17:]), {0})

    def test_methods_answer_and_bad_arguments_are_refused(self):
        for method, args in (("Activate", ()), ("SetLightControl", (0,)),
                             ("SetLightControl", (1,)), ("UpdateProgress", (2, 40)),
                             ("GameEvent", ("Game_Death", 3, 12))):
            result = gdbus_call(self.home, method, *args)
            self.assertEqual((result.returncode, result.stdout.strip()), (0, "()"),
                             "%s%r: %s" % (method, args, result.stderr))
        for method, args in (("SetLightControl", (2,)), ("GameEvent", ("Game_Over", 0, 1))):
            result = gdbus_call(self.home, method, *args)
            self.assertNotEqual(result.returncode, 0, method)
            self.assertIn("org.freedesktop.DBus.Error.InvalidArgs", result.stderr)
        self.assertTrue(self.demo.program.running(), self.demo.stderr())

    def test_lighting_control_is_announced_once_at_start_and_not_echoed(self):
        wait_until(lambda: self.demo.notices(), "LightControlNotice at start")
        self.assertEqual(self.demo.notices(), [1])
        # Another program taking the lighting is not answered with an announcement.
        self.assertEqual(gdbus_call(self.home, "SetLightControl", 0).returncode, 0)
        self.assertEqual(gdbus_call(self.home, "SetLightControl", 1).returncode, 0)
        self.assertEqual(self.demo.notices(), [1])

    def test_window_is_mapped_and_files_are_written(self):
        wait_until(lambda: window_viewable(self.home), "the window to be mapped")
        for kind in ("keyboard", "mouse", "MousePad", "HD"):
            wait_until(lambda: harness.light_info(self.home, kind) is not None,
                       "the selected %s profile in the private data folder" % kind)
        # Private: folders 0700, files 0600.
        folder = self.home.user_folder("keyboard")
        self.assertEqual(os.stat(folder).st_mode & 0o777, 0o700)
        self.assertEqual(os.stat(os.path.join(folder, "ProfileList.ini")).st_mode & 0o777, 0o600)

    def test_a_second_start_raises_the_first_and_exits(self):
        wait_until(lambda: window_viewable(self.home), "the window to be mapped")
        second = harness.run([ZR_KEYBOARD, "--demo"], self.home, timeout=30)
        self.assertEqual(second.returncode, 0, second.stderr)
        self.assertTrue(self.demo.program.running())

    def test_help_while_a_copy_runs_is_answered_by_the_new_start(self):
        wait_until(lambda: window_viewable(self.home), "the window to be mapped")
        result = harness.run([ZR_KEYBOARD, "--help"], self.home, timeout=30)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertTrue(result.stdout.startswith("usage: zr-keyboard"), result.stdout)
        self.assertTrue(self.demo.program.running())

    def test_readme_gdbus_examples(self):
        commands = [c for c in readme_commands.read(harness.README) if c.program == "gdbus"]
        self.assertGreaterEqual(len(commands), 2, "the README's gdbus examples")
        wait_until(lambda: window_viewable(self.home), "the window to be mapped")
        for command in commands:
            result = harness.run(command.words, self.home, timeout=30)
            self.assertEqual(result.returncode, 0, "%s\n%s" % (command.text, result.stderr))
        # The game event of the README (Game_Start, phase 0, mode 12) reaches the device shown
        # first, whose profile keeps the mode for its five seconds.
        if any("GameEvent" in c.text and "Game_Start 0 12" in c.text for c in commands):
            wait_until(lambda: any((harness.light_info(self.home, kind) or {}).get("SelectItem")
                                   == 12 for kind in ("keyboard", "mouse", "MousePad", "HD")),
                       "light mode 12 in the current device's profile")


@unittest.skipIf(harness.missing_tools("Xvfb", "xwininfo"),
                 "needs Xvfb and xwininfo (scripts/setup.sh installs them)")
class WithoutASessionBusTest(harness.HomeTest):

    def test_the_window_runs_and_says_once_that_the_service_is_off(self):
        demo = DemoWindow(self.home, bus=False)
        self.addCleanup(demo.stop)
        wait_until(lambda: window_viewable(self.home) or not demo.program.running(),
                   "the window to be mapped")
        self.assertTrue(demo.program.running(), demo.stderr())
        lines = [l for l in demo.stderr().splitlines() if SERVICE in l]
        self.assertEqual(len(lines), 1, demo.stderr())
        self.assertIn("is off", lines[0])


class CommandLineTest(harness.HomeTest):
    """--help, --version and a wrong option, answered before the toolkit starts: without a
    display and with no platform chosen, as in a terminal without a desktop."""

    def run_alone(self, *args):
        self.home.env.pop("QT_QPA_PLATFORM", None)
        return harness.run([ZR_KEYBOARD, *args], self.home, timeout=30)

    def test_help_and_version_need_no_display(self):
        for option in ("--help", "-h"):
            result = self.run_alone(option)
            self.assertEqual(result.returncode, 0, result.stderr)
            self.assertTrue(result.stdout.startswith("usage: zr-keyboard"), result.stdout)
            self.assertIn("--demo", result.stdout)
            self.assertEqual(result.stderr, "")
        version = self.run_alone("--version")
        self.assertEqual(version.returncode, 0, version.stderr)
        self.assertRegex(version.stdout, r"^zr-keyboard \d+\.\d+")

    def test_a_wrong_option_is_refused_with_a_hint(self):
        for args, reason in ((["--colour"], 'unknown argument "--colour"'),
                             (["--demo=toaster"], "--demo"),
                             (["-platform", "offscreen", "--nope"], '"--nope"')):
            result = self.run_alone(*args)
            self.assertEqual(result.returncode, 2, result.stderr)
            self.assertEqual(result.stdout, "")
            lines = result.stderr.splitlines()
            self.assertEqual(len(lines), 2, result.stderr)
            self.assertIn(reason, lines[0])
            self.assertIn("zr-keyboard --help", lines[1])


if __name__ == "__main__":
    unittest.main()
