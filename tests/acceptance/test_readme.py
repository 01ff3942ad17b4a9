"""Every zrctl command README.md shows, read from the README itself: the examples run as
written (the commands of one code block in order, in one private home, as a reader would type
them), and every synopsis line names a command that `zrctl --help` lists. The README's SDK and
gdbus lines run in test_sdk.py and test_window.py."""

import re
import unittest

import harness
import readme_commands
from harness import ZRCTL

# README examples that need simulated devices to remember their state from one zrctl run to
# the next, which they do not yet: (pattern over the block's commands, reason). Such a block is
# skipped with its reason instead of failing, and runs once the dependency has landed.
NEEDS_REMEMBERED_DEVICES = re.compile(
    r"--simulate\S* (?:lighting|keys|dpi|keylight|firekey) (?P<kind>keyboard|pad|headset)\b"
    r"[\s\S]*--simulate\S* (?:sync --from (?P=kind)|readback (?P=kind))")
REMEMBERED_DEVICES_REASON = (
    "needs simulated devices that keep their memory between zrctl runs (issue 22, item 17)")


# Commands that run until they are stopped; in running text they are mentioned, not shown.
UNTIL_STOPPED = {"serve", "watch", "music", "sync"}


def examples():
    found = []
    for c in readme_commands.read(harness.README):
        if c.program != "zrctl" or c.is_synopsis() or c.background:
            continue
        if c.block < 0 and UNTIL_STOPPED & set(c.words) and "--for" not in c.words:
            continue
        found.append(c)
    return found


def literal_words(command):
    """The words of a synopsis that are typed as they stand: command and subcommand names and
    options, without argument names, brackets and alternatives' bars."""
    words = []
    for word in re.split(r"[\s\[\]|]+", " ".join(command.words[1:])):
        word = word.rstrip(".…")
        if word and not re.fullmatch(r"[A-Z][A-Z0-9_]*|[0-9-]+", word):
            words.append(word)
    return words


class ReadmeZrctlTest(harness.HomeTest):

    def test_every_synopsis_names_a_command_of_the_help(self):
        help_text = harness.zrctl(self.home, "--help")
        self.assertEqual(help_text.returncode, 0, help_text.stderr)
        synopses = [c for c in readme_commands.read(harness.README)
                    if c.program == "zrctl" and c.is_synopsis()]
        self.assertGreater(len(synopses), 10, "the README's command lines were found")
        for command in synopses:
            words = literal_words(command)
            self.assertIn("zrctl " + words[0], help_text.stdout, command.text)
            for word in words[1:]:
                self.assertRegex(help_text.stdout, r"(?<![\w-])%s(?![\w-])" % re.escape(word),
                                 command.text)

    def test_examples_run_as_written(self):
        commands = examples()
        self.assertGreaterEqual(len(commands), 4, "the README's zrctl examples were found")
        blocks = {}
        for command in commands:
            # Inline examples stand alone; block examples run with the rest of their block.
            key = command.block if command.block >= 0 else ("inline", command.text)
            blocks.setdefault(key, []).append(command)
        for key, block in blocks.items():
            text = "\n".join(c.text for c in block)
            with self.subTest(block=text):
                if NEEDS_REMEMBERED_DEVICES.search(text):
                    self.skipTest(REMEMBERED_DEVICES_REASON)
                home = harness.Home()
                self.addCleanup(home.remove)
                for command in block:
                    result = harness.run([ZRCTL, *command.words[1:]], home, timeout=60)
                    self.assertEqual(result.returncode, 0,
                                     "%s\n%s%s" % (command.text, result.stdout, result.stderr))
                    self.assertTrue(result.stdout.strip(), command.text + ": no output")
                    self.check_effect(home, command, result.stdout)

    def check_effect(self, home, command, output):
        """What the examples the README explains must have done."""
        words = command.words
        if "lighting" in words and "--mode" in words:
            kind = words[words.index("lighting") + 1]
            mode = int(words[words.index("--mode") + 1])
            folder = {"keyboard": "keyboard", "mouse": "mouse", "pad": "MousePad",
                      "headset": "HD"}[kind]
            self.assertEqual(harness.light_info(home, folder)["SelectItem"], mode)
            self.assertIn("saved and written to the " + kind, output)
        if "sync" in words and "--from" in words:
            self.assertIn("from the " + words[words.index("--from") + 1], output)
            for kind in ("keyboard", "mouse", "pad", "headset"):
                self.assertRegex(output, r"%s: light mode \d+, saved, written" % kind)
        if words[1:] == ["--simulate", "list"]:
            for kind in ("keyboard", "mouse", "pad", "headset"):
                self.assertRegex(output, r"slot \d+\s+%s\s" % kind)
        if "info" in words and "--trace" in words:
            self.assertIn("device information:", output)


if __name__ == "__main__":
    unittest.main()
