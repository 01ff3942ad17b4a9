"""zrctl serve with SDK clients: a scripted client over a socket (sdk_client.py), and the
README's snippets for the Node and Python client packages, run as written apart from the port
(a free one instead of 6742, so a server already running on this machine is no obstacle)."""

import os
import re
import subprocess
import unittest

import harness
import readme_commands
import sdk_client
from harness import ZRCTL, wait_until

KEYBOARD = 5


class ServeTest(harness.HomeTest):

    def start_serve(self, *args):
        self.port = harness.free_port()
        self.serve_out = os.path.join(self.home.root, "serve.out")
        with open(self.serve_out, "w") as out:
            self.serve = harness.Background([ZRCTL, *args, "--port", str(self.port)],
                                            self.home.env, cwd=self.home.root, stdout=out,
                                            stderr=subprocess.STDOUT)
        self.addCleanup(self.serve.stop)
        wait_until(lambda: "serving" in self.output() or not self.serve.running(),
                   "zrctl serve to listen")
        self.assertTrue(self.serve.running(), self.output())

    def output(self):
        with open(self.serve_out, encoding="utf-8", errors="replace") as f:
            return f.read()

    def connect_and_list(self):
        client = sdk_client.connect_when_up(self.port)
        self.addCleanup(client.close)
        controllers = client.controllers()
        self.assertEqual(sorted((c["type"], c["name"]) for c in controllers),
                         [(5, "ZR Keyboard"), (6, "ZR Mouse"), (7, "ZR Mouse Pad"),
                          (8, "ZR Headset")])
        for c in controllers:
            self.assertIn("Direct", c["modes"], c["name"])
            self.assertEqual(len(c["leds"]), len(c["colours"]), c["name"])
        index = next(i for i, c in enumerate(controllers) if c["type"] == KEYBOARD)
        self.assertEqual(len(controllers[index]["leds"]), 112)
        return client, index

    def test_a_client_lists_the_devices_and_takes_the_keyboards_leds(self):
        self.start_serve("--simulate", "serve")
        self.assertIn("serving 4 devices on 127.0.0.1:%d" % self.port, self.output())
        client, index = self.connect_and_list()
        client.set_custom_mode(index)
        client.update_leds(index, [(255, 0, 80)] * 112)
        self.assertEqual(client.count(), 4)  # a round trip: the commands above were read
        wait_until(lambda: "client in control: acceptance" in self.output(),
                   "the server to say which client drives the lighting")
        # Once the client is gone every device goes back to its profile's lighting.
        client.close()
        wait_until(lambda: "no client in control; devices back to their profiles"
                   in self.output(), "the devices back on their profiles")
        self.serve.stop()
        self.assertEqual(self.serve.process.returncode, 0, self.output())
        self.assertIn("server stopped", self.output())

    def test_the_controller_data_shows_what_the_client_set(self):
        self.start_serve("--simulate", "serve")
        client, index = self.connect_and_list()
        client.set_custom_mode(index)
        client.update_leds(index, [(255, 0, 80)] * 112)
        wait_until(lambda: set(client.controller(index)["colours"]) == {(255, 0, 80)},
                   "the keyboard to report the client's colours")
        now = client.controller(index)
        self.assertEqual(now["modes"][now["active_mode"]], "Direct")

    def test_a_second_server_is_refused_while_one_runs(self):
        self.start_serve("--simulate", "serve")
        second = harness.zrctl(self.home, "--simulate", "serve", "--port",
                               str(harness.free_port()), "--for", "1")
        self.assertNotEqual(second.returncode, 0, second.stdout)
        self.assertTrue(second.stderr.strip(), "the refusal says why")


def readme_sdk_block():
    """The README's block that starts the server in the background, and its other commands."""
    commands = readme_commands.read(harness.README)
    serve = next((c for c in commands if c.program == "zrctl" and c.background
                  and "serve" in c.words), None)
    if serve is None:
        return None, []
    return serve, [c for c in commands if c.block == serve.block and c is not serve]


def with_port(text, port):
    return text.replace("6742", str(port))


class ReadmeSdkSnippetsTest(harness.HomeTest):
    """The README's "try it without hardware" lines for the SDK server."""

    def setUp(self):
        super().setUp()
        self.serve_command, self.others = readme_sdk_block()
        self.assertIsNotNone(self.serve_command, "the README shows `zrctl --simulate serve &`")
        self.port = harness.free_port()
        words = [w for w in self.serve_command.words if w != "&"]
        self.assertEqual(words[0], "zrctl")
        self.server = harness.Background([ZRCTL, *words[1:], "--port", str(self.port)],
                                         self.home.env, cwd=self.home.root,
                                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(self.server.stop)
        sdk_client.connect_when_up(self.port).close()

    def test_node_client_snippet(self):
        install = next((c for c in self.others if c.program == "npm"), None)
        snippet = next((c for c in self.others if c.program == "node"), None)
        self.assertIsNotNone(install, "the README's npm install line")
        self.assertIsNotNone(snippet, "the README's node snippet")
        # The package is installed once per build tree, as the README's line does it.
        modules = os.path.join(harness.WORK, "node")
        if not os.path.exists(os.path.join(modules, "node_modules", "openrgb-sdk")):
            if harness.missing_tools("node", "npm"):
                self.skipTest("node and npm are not installed (scripts/setup.sh installs them)")
            os.makedirs(modules, exist_ok=True)
            done = subprocess.run(install.words + ["--no-audit", "--no-fund"], cwd=modules,
                                  capture_output=True, text=True, timeout=180)
            if done.returncode != 0:
                self.skipTest("npm could not install the client (is the registry reachable?): "
                              + done.stderr[-300:])
        env = dict(self.home.env, NODE_PATH=os.path.join(modules, "node_modules"))
        words = [with_port(w, self.port) for w in snippet.words]
        result = subprocess.run(words, env=env, cwd=self.home.root, capture_output=True,
                                text=True, timeout=60)
        self.assertEqual(result.returncode, 0, result.stderr)
        # It prints one line per device: its index and name.
        listed = re.findall(r"^(\d+) (.+)$", result.stdout, re.M)
        self.assertEqual([index for index, _ in listed], ["0", "1", "2", "3"], result.stdout)
        self.assertEqual(sorted(name for _, name in listed),
                         ["ZR Headset", "ZR Keyboard", "ZR Mouse", "ZR Mouse Pad"])

    def test_python_client_snippet(self):
        install = next((c for c in readme_commands.read(harness.README)
                        if c.program == "pip"), None)
        snippet = next((c for c in readme_commands.read(harness.README)
                        if c.program == "python3" and "openrgb" in c.text), None)
        self.assertIsNotNone(install, "the README's pip install line")
        self.assertIsNotNone(snippet, "the README's python snippet")
        target = os.path.join(harness.WORK, "python")
        if not os.path.exists(os.path.join(target, "openrgb")):
            done = subprocess.run(["python3", "-m", "pip", "install", "--quiet",
                                   "--disable-pip-version-check", "--target", target,
                                   *install.words[2:]], capture_output=True, text=True,
                                  timeout=180)
            if done.returncode != 0:
                self.skipTest("pip could not install the client (is the index reachable?): "
                              + done.stderr[-300:])
        env = dict(self.home.env, PYTHONPATH=target)
        # The client's default port is 6742; the test's server listens on its own.
        code = snippet.words[2].replace("OpenRGBClient()", "OpenRGBClient(port=%d)" % self.port)
        result = subprocess.run(["python3", "-c", code], env=env, cwd=self.home.root,
                                capture_output=True, text=True, timeout=60)
        self.assertEqual(result.returncode, 0, result.stderr)
        for name in ("ZR Keyboard", "ZR Mouse", "ZR Mouse Pad", "ZR Headset"):
            self.assertIn(name, result.stdout)


if __name__ == "__main__":
    unittest.main()
