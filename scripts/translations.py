#!/usr/bin/env python3
"""Keeps the window's translation files complete.

  translations.py fill-en                 English translation = the recorded English text
  translations.py missing [zh_CN]         ids shown without a translation
  translations.py set zh_CN ID TEXT ...   sets translations (pairs of ID TEXT)
  translations.py union OURS THEIRS OUT   a .ts with every message of both (ours wins)

Run the zr_lupdate target first so every id the code uses is in the files.
"""
import html
import re
import sys
from pathlib import Path

FOLDER = Path(__file__).resolve().parent.parent / "src/shell/translations"
MESSAGE = re.compile(r'    <message id="([^"]*)">\n(.*?)    </message>\n', re.S)


def path(lang):
    return FOLDER / f"zr_{lang}.ts"


def messages(text):
    return {m.group(1): m.group(0) for m in MESSAGE.finditer(text)}


def with_translation(block, translation):
    body = html.escape(translation, quote=False)
    return re.sub(r"<translation[^>]*>.*?</translation>|<translation[^>]*/>",
                  lambda _: f"<translation>{body}</translation>", block, count=1, flags=re.S)


def rewrite(lang, change):
    p = path(lang)
    text = p.read_text(encoding="utf-8")
    p.write_text(MESSAGE.sub(lambda m: change(m.group(1), m.group(0)), text), encoding="utf-8")


def source_of(block):
    m = re.search(r"<source>(.*?)</source>", block, re.S)
    return html.unescape(m.group(1)) if m else None


def fill_en():
    def change(_id, block):
        if 'type="unfinished"' in block or "type='unfinished'" in block:
            src = source_of(block)
            if src is not None:
                return with_translation(block, src)
        return block
    rewrite("en", change)


def missing(lang):
    text = path(lang).read_text(encoding="utf-8")
    for ident, block in messages(text).items():
        if 'type="unfinished"' in block or "type=\"vanished\"" in block:
            print(f"{ident}\t{source_of(block) or ''}")


def set_texts(lang, pairs):
    wanted = dict(zip(pairs[0::2], pairs[1::2]))
    rewrite(lang, lambda ident, block: with_translation(block, wanted[ident]) if ident in wanted else block)
    known = messages(path(lang).read_text(encoding="utf-8"))
    for ident in wanted:
        if ident not in known:
            print(f"not in {lang}: {ident} (run the zr_lupdate target first)", file=sys.stderr)


def union(ours, theirs, out):
    a = Path(ours).read_text(encoding="utf-8")
    b = Path(theirs).read_text(encoding="utf-8")
    mine = messages(a)
    extra = [block for ident, block in messages(b).items() if ident not in mine]
    end = a.rindex("</context>")
    Path(out).write_text(a[:end] + "".join(extra) + a[end:], encoding="utf-8")


def main(argv):
    if not argv:
        print(__doc__)
        return 2
    cmd = argv[0]
    if cmd == "fill-en":
        fill_en()
    elif cmd == "missing":
        missing(argv[1] if len(argv) > 1 else "zh_CN")
    elif cmd == "set" and len(argv) >= 4 and len(argv) % 2 == 0:
        set_texts(argv[1], argv[2:])
    elif cmd == "union" and len(argv) == 4:
        union(*argv[1:])
    else:
        print(__doc__)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
