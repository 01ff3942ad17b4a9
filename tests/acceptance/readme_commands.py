"""The commands README.md shows, read from README.md itself so that an edit of the README is
tested at once.

A command is a line of an indented or fenced code block that starts with one of the programs
below (with its continuation lines: a trailing backslash, or an open quote), or an inline code
span that is a whole command (`zrctl --simulate ...`, `python3 -c "..."`, `pip install ...`).

Each command is either an example (runnable as written) or a synopsis (it names its arguments:
KIND, [--for SECONDS], list|show|...). Examples carry the README section and block they stand in,
so that the commands of one block can be run in order, as a reader would.
"""

import re
import shlex
from dataclasses import dataclass

PROGRAMS = ("zrctl", "gdbus", "node", "npm", "python3", "pip")


@dataclass
class Command:
    text: str          # as written, continuation lines joined
    section: str       # the "## ..." heading above it
    block: int         # the code block's number in the README (inline spans: -1)
    words: list        # shlex split, comments dropped

    @property
    def program(self):
        return self.words[0] if self.words else ""

    @property
    def background(self):
        return self.words[-1:] == ["&"]

    def is_synopsis(self):
        if self.program != "zrctl":
            return False
        for word in self.words[1:]:
            if any(mark in word for mark in ("[", "]", "|", "...", "…")):
                return True
            # An argument name: upper case letters and digits, e.g. KIND, N, RRGGBB, 0-4 aside.
            if re.fullmatch(r"[A-Z][A-Z0-9_]*", word):
                return True
        return False


def _complete(text):
    try:
        shlex.split(text, comments=True)
        return not text.rstrip().endswith("\\")
    except ValueError:
        return False


def _words(text):
    return shlex.split(text.replace("\\\n", " "), comments=True)


def _code_blocks(lines):
    """(first line index, end line index, [lines]) of every indented or fenced block."""
    blocks = []
    i = 0
    while i < len(lines):
        line = lines[i]
        if line.lstrip().startswith("```"):
            fence_indent = len(line) - len(line.lstrip())
            start = i
            body = []
            i += 1
            while i < len(lines) and not lines[i].lstrip().startswith("```"):
                body.append(lines[i][fence_indent:])
                i += 1
            i += 1
            blocks.append((start, i, body))
            continue
        # An indented block follows a blank line; list items' continuation lines are not code.
        if line.startswith("    ") and line.strip() and (i == 0 or not lines[i - 1].strip()):
            start = i
            body = []
            while i < len(lines) and (lines[i].startswith("    ") or not lines[i].strip()):
                body.append(lines[i])
                i += 1
            indent = min(len(l) - len(l.lstrip()) for l in body if l.strip())
            blocks.append((start, i, [l[indent:] for l in body]))
            continue
        i += 1
    return blocks


def _commands_in(body, section, number):
    commands = []
    i = 0
    while i < len(body):
        line = body[i]
        first = line.split(" ", 1)[0]
        if first not in PROGRAMS:
            i += 1
            continue
        text = line.rstrip()
        while not _complete(text) and i + 1 < len(body):
            i += 1
            text += "\n" + body[i].rstrip()
        i += 1
        # A synopsis line may end in a plain-words explanation after two or more spaces.
        if first == "zrctl":
            text = re.split(r"\s{2,}(?=[a-z(])", text, maxsplit=1)[0]
        try:
            words = _words(text)
        except ValueError:
            words = text.split()
        commands.append(Command(text, section, number, words))
    return commands


def _section_of(lines, index):
    for j in range(index, -1, -1):
        if lines[j].startswith("## "):
            return lines[j][3:].strip()
    return ""


INLINE = re.compile(r"`((?:zrctl --simulate|python3 -c|pip install) [^`]+)`")


def read(path):
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    commands = []
    in_block = set()
    for number, (start, end, body) in enumerate(_code_blocks(lines)):
        in_block.update(range(start, end))
        commands += _commands_in(body, _section_of(lines, start), number)
    for index, line in enumerate(lines):
        if index in in_block:
            continue
        for match in INLINE.finditer(line):
            text = match.group(1)
            try:
                words = _words(text)
            except ValueError:
                continue
            commands.append(Command(text, _section_of(lines, index), -1, words))
    return commands
