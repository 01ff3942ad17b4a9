"""zrctl as a user runs it, one process per command, in a private home: what it prints, its
exit status and the files it leaves in the user data folder."""

import json
import os
import re
import subprocess

import harness
from harness import zrctl


def traced_requests(trace):
    """The 64-byte command packets of a --trace log (each follows a line "命令")."""
    lines = trace.splitlines()
    packets = []
    for i, line in enumerate(lines):
        if line.strip() == "命令":
            data = bytes(int(b, 16) for b in " ".join(lines[i + 1:i + 3]).split())
            packets.append(data)
    return packets


class ZrctlTest(harness.HomeTest):

    def test_lighting_is_written_to_the_keyboard_and_saved_in_the_selected_profile(self):
        result = zrctl(self.home, "--simulate=keyboard", "--trace", "lighting", "keyboard",
                       "--mode", "5", "--brightness", "3", "--speed", "1", "--multicolor", "0",
                       "--color", "ff0010")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("mode 5, brightness 3, speed 1", result.stdout)
        self.assertIn("saved and written to the keyboard", result.stdout)
        info = harness.light_info(self.home, "keyboard")
        self.assertEqual((info["SelectItem"], info["Light"], info["Speed"], info["MultiColor"]),
                         (5, 3, 1, 0))
        self.assertEqual((info["Red"], info["Green"], info["Blue"]), (255, 0, 16))
        # The packets the simulated keyboard received: begin configuration, the 26-byte settings
        # block written at offset 0 (mode 5, brightness 3, speed as 4 - 1, multicolour off, the
        # fixed wire colour 0,180,255, "ZZCCLedMode" 1), end configuration.
        requests = traced_requests(result.stderr)
        self.assertEqual([r[3] for r in requests], [0x01, 0x06, 0x02])
        write = requests[1]
        self.assertEqual((write[0], write[4], write[5], write[6]), (0x04, 26, 0, 0))
        self.assertEqual(list(write[8:8 + 26]),
                         [0, 5, 3, 3, 0, 0, 0, 180, 255] + [0] * 9 + [1] + [0] * 7)

    def test_keys_painted_in_the_custom_mode_keep_the_other_keys_colours(self):
        mode = zrctl(self.home, "--simulate=keyboard", "lighting", "keyboard", "--mode", "21",
                     "--brightness", "1")
        self.assertEqual(mode.returncode, 0, mode.stderr)
        for args in (("3", "4", "--color", "ff0000"), ("4", "--color", "000000")):
            result = zrctl(self.home, "--simulate=keyboard", "--trace", "keylight", "keyboard",
                           "set", *args)
            self.assertEqual(result.returncode, 0, result.stderr)
            self.assertIn("saved and written to the keyboard", result.stdout)
            # The per-key light map went to the keyboard (write indexed data).
            self.assertIn(0x0B, [r[3] for r in traced_requests(result.stderr)])
        colours = harness.selected_profile(self.home, "keyboard")["Device"][0][
            "CustomLightMode"]["LightColorInfo"][0]
        self.assertEqual(colours[3], {"Red": 255, "Green": 0, "Blue": 0, "Alpha": 255})
        # Black puts a key out, as a key never lit is stored.
        self.assertEqual(colours[4], {"Red": 0, "Green": 0, "Blue": 0, "Alpha": 0})
        # The keys not painted keep the default profile's colour at any brightness.
        self.assertEqual(colours[5], {"Red": 255, "Green": 255, "Blue": 255, "Alpha": 255})
        shown = zrctl(self.home, "--simulate=keyboard", "keylight", "keyboard", "show")
        self.assertIn("\n3  ff0000\n", shown.stdout)
        self.assertNotIn("\n4  ", shown.stdout)

    def test_profiles_are_created_renamed_and_selected_in_the_list_file(self):
        home = self.home
        self.assertEqual(zrctl(home, "profile", "create", "mouse").returncode, 0)
        self.assertEqual(zrctl(home, "profile", "select", "mouse", "2").returncode, 0)
        renamed = zrctl(home, "profile", "rename", "mouse", "Evening")
        self.assertEqual(renamed.returncode, 0, renamed.stderr)
        listing = zrctl(home, "profile", "list", "mouse")
        self.assertEqual(listing.returncode, 0, listing.stderr)
        self.assertRegex(listing.stdout, r"\*.*Evening")
        self.assertEqual(zrctl(home, "profile", "select", "mouse", "1").returncode, 0)
        with open(os.path.join(home.user_folder("mouse"), "ProfileList.ini"),
                  encoding="utf-8") as f:
            stored = json.load(f)
        self.assertEqual([p["profilename"] for p in stored["profilelist"]],
                         ["profile1", "Evening"])
        self.assertEqual(stored["profileselect"], 0)
        for entry in stored["profilelist"]:
            path = os.path.join(home.user_folder("mouse"), entry["profileUUID"] + ".Json")
            self.assertEqual(os.stat(path).st_mode & 0o777, 0o600)

    def test_macros_and_their_events_live_in_their_files(self):
        home = self.home
        self.assertEqual(zrctl(home, "macro", "add", "keyboard").returncode, 0)
        for event in (("down", "key", "A", "20"), ("up", "key", "A")):
            done = zrctl(home, "macro-events", "keyboard", "1", "add", *event)
            self.assertEqual(done.returncode, 0, done.stderr)
        events = zrctl(home, "macro-events", "keyboard", "1")
        self.assertEqual(events.returncode, 0, events.stderr)
        self.assertEqual(len(events.stdout.strip().splitlines()), 2, events.stdout)
        names = zrctl(home, "macro", "list", "keyboard")
        self.assertIn("macro_1", names.stdout)
        macro_files = [n for n in os.listdir(home.user_folder("keyboard")) if n.endswith(".mac")]
        self.assertEqual(len(macro_files), 1)

    def test_rules_run_switches_profiles_while_a_program_runs_and_back_after(self):
        home = self.home
        self.assertEqual(zrctl(home, "profile", "create", "keyboard").returncode, 0)
        added = zrctl(home, "rules", "add", "name", "zrkart", "keyboard=profile2")
        self.assertEqual(added.returncode, 0, added.stderr)
        log_path = os.path.join(home.root, "rules-run.log")
        with open(log_path, "w") as log:
            runner = harness.Background([harness.ZRCTL, "--simulate=keyboard", "rules", "run"],
                                        home.env, cwd=home.root, stdout=log,
                                        stderr=subprocess.STDOUT)
        self.addCleanup(runner.stop)

        def log_text():
            with open(log_path, encoding="utf-8") as f:
                return f.read()
        harness.wait_until(lambda: "following 1 rule" in log_text(), "rules run to start")
        # A second runner is refused while this one acts.
        second = zrctl(home, "--simulate=keyboard", "rules", "run", "--for", "1")
        self.assertEqual(second.returncode, 1)
        self.assertIn("already followed by zrctl rules run (pid", second.stderr)

        game = harness.start_program_named(home, "zrkart")
        self.addCleanup(game.stop)
        harness.wait_until(lambda: harness.selected_index(home, "keyboard") == 1,
                           "the rule's profile to be selected", seconds=10)
        game.stop()
        harness.wait_until(lambda: harness.selected_index(home, "keyboard") == 0,
                           "the previous profile to come back", seconds=10)
        runner.stop()
        self.assertEqual(runner.process.returncode, 0, log_text())
        self.assertIn('keyboard: "profile2" for zrkart', log_text())
        self.assertIn('keyboard: "profile1" again (zrkart ended)', log_text())

    def test_failures_say_why_and_exit_non_zero(self):
        missing = zrctl(self.home, "--simulate=pad", "lighting", "keyboard", "--mode", "5")
        self.assertEqual(missing.returncode, 1)
        self.assertIn("no keyboard is attached", missing.stderr)
        self.assertIsNone(harness.light_info(self.home, "keyboard"))  # nothing half-written
        bad_spec = zrctl(self.home, "--simulate=toaster", "list")
        self.assertEqual(bad_spec.returncode, 2)
        self.assertIn("--simulate", bad_spec.stderr)
        unknown = zrctl(self.home, "frobnicate")
        self.assertNotEqual(unknown.returncode, 0)
        self.assertTrue(unknown.stderr.strip())

    def test_the_headset_equaliser_on_the_host_needs_a_pipewire_server(self):
        for name in ("PIPEWIRE_RUNTIME_DIR", "PIPEWIRE_REMOTE"):
            self.home.env.pop(name, None)  # only the home's own (empty) runtime folder
        shown = zrctl(self.home, "eq", "headset", "show")
        self.assertEqual(shown.returncode, 1)
        self.assertIn("no PipeWire sound server runs here", shown.stderr)
        run = zrctl(self.home, "--simulate=headset", "audio", "run", "--for", "1")
        self.assertEqual(run.returncode, 1, run.stdout)
        self.assertIn("the equaliser is stored only", run.stderr)
        wrong = zrctl(self.home, "eq", "headset", "band", "11", "3")
        self.assertEqual(wrong.returncode, 2)
        self.assertIn("B is a band from 1 (31 Hz) to 10 (16 kHz)", wrong.stderr)

    def test_the_microphone_switches_are_stored_in_the_headset_profile(self):
        for name in ("PIPEWIRE_RUNTIME_DIR", "PIPEWIRE_REMOTE"):
            self.home.env.pop(name, None)  # only the home's own (empty) runtime folder
        switched = zrctl(self.home, "--simulate=headset", "mic", "headset", "noise", "on")
        self.assertEqual(switched.returncode, 0, switched.stderr)
        self.assertIn("noise suppression: on\necho cancellation: off", switched.stdout)
        self.assertIn("stored only (no PipeWire sound server runs here)", switched.stdout)
        stages = harness.selected_profile(self.home, "HD")["Device"][0]["SystemSetStages"]
        self.assertEqual(stages["NoiseSuppression"], 1)
        self.assertNotIn("EchoCancellation", stages)  # written only when switched
        shown = zrctl(self.home, "--simulate=headset", "mic", "headset", "show")
        self.assertEqual(shown.returncode, 0, shown.stderr)
        self.assertIn("noise suppression: on", shown.stdout)
        wrong = zrctl(self.home, "--simulate=headset", "mic", "headset", "echo", "maybe")
        self.assertEqual(wrong.returncode, 2)
        self.assertIn("expected show, noise on|off or echo on|off", wrong.stderr)

    def test_the_receiver_connection_and_power_status(self):
        listing = zrctl(self.home, "--simulate=mouse@receiver:level=15:charging", "list")
        self.assertEqual(listing.returncode, 0, listing.stderr)
        self.assertRegex(listing.stdout, r"mouse@receiver")
        power = zrctl(self.home, "--simulate=mouse@receiver:level=15:charging", "power", "mouse")
        self.assertEqual(power.returncode, 0, power.stderr)
        self.assertTrue(re.search(r"15", power.stdout), power.stdout)


if __name__ == "__main__":
    import unittest
    unittest.main()
